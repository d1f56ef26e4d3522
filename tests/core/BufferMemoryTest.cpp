#include "core/BufferMemory.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <sys/mman.h>
#include <unistd.h>

using namespace orvel;

// Buffers on both sides of the size from which they take pages of their own: each can be
// written and read whole, and none is given for nothing.
TEST(BufferMemory, BuffersOfEverySizeHoldTheirBytes)
{
    for (size_t bytes : { size_t(1), size_t(1000), ownPagesFrom - 1, ownPagesFrom, ownPagesFrom * 5 + 123 }) {
        auto* block = static_cast<uint8_t*>(allocateBufferBytes(bytes));
        ASSERT_NE(block, nullptr) << bytes;
        std::memset(block, 0x5A, bytes);
        EXPECT_EQ(block[0], 0x5A);
        EXPECT_EQ(block[bytes - 1], 0x5A);
        freeBufferBytes(block, bytes);
    }
    EXPECT_EQ(allocateBufferBytes(0), nullptr);
    freeBufferBytes(nullptr, ownPagesFrom);
}

#if !defined(__SANITIZE_ADDRESS__)
// A large buffer's pages go back to the system as it goes, not into a heap.
TEST(BufferMemory, ALargeBufferGivesItsPagesBack)
{
    void* block = allocateBufferBytes(ownPagesFrom * 2);
    ASSERT_NE(block, nullptr);
    std::memset(block, 1, ownPagesFrom * 2);
    freeBufferBytes(block, ownPagesFrom * 2);
    errno = 0;
    EXPECT_EQ(msync(block, size_t(sysconf(_SC_PAGESIZE)), MS_ASYNC), -1);
    EXPECT_EQ(errno, ENOMEM);
}
#endif
