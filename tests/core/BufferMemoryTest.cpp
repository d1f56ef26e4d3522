#include "core/BufferMemory.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

using namespace orvel;

namespace {

void fill(void* block, size_t bytes, uint8_t seed)
{
    auto* at = static_cast<uint8_t*>(block);
    for (size_t i = 0; i < bytes; ++i)
        at[i] = uint8_t(seed + i * 7);
}

size_t firstDifference(const void* block, size_t bytes, uint8_t seed)
{
    const auto* at = static_cast<const uint8_t*>(block);
    for (size_t i = 0; i < bytes; ++i)
        if (at[i] != uint8_t(seed + i * 7))
            return i;
    return bytes;
}

} // namespace

// Every way a buffer grows or shrinks, within the heap, within pages of its own and between
// the two, keeps the bytes both sizes hold and gives a block the whole new size can use.
TEST(BufferMemory, ResizingKeepsTheBytesBothSizesHold)
{
    const size_t small = 1000;
    const size_t large = ownPagesFrom + 123;
    struct Case {
        size_t from;
        size_t to;
    } cases[] = {
        { small, small * 3 },
        { small, large },
        { large, large * 5 },
        { large, large + 1 },
        { large * 5, large },
        { large, small },
        { ownPagesFrom - 1, ownPagesFrom },
    };
    for (const Case& each : cases) {
        void* block = allocateBufferBytes(each.from);
        ASSERT_NE(block, nullptr);
        fill(block, each.from, 3);
        void* resized = resizeBufferBytes(block, each.from, each.to);
        ASSERT_NE(resized, nullptr) << each.from << " to " << each.to;
        size_t kept = std::min(each.from, each.to);
        EXPECT_EQ(firstDifference(resized, kept, 3), kept) << each.from << " to " << each.to;
        fill(resized, each.to, 9);
        EXPECT_EQ(firstDifference(resized, each.to, 9), each.to);
        freeBufferBytes(resized, each.to);
    }
    EXPECT_EQ(resizeBufferBytes(nullptr, 0, 0), nullptr);
    EXPECT_EQ(allocateBufferBytes(0), nullptr);
}

#if !defined(__SANITIZE_ADDRESS__)
// A large buffer's pages go back to the system as it goes, not into a heap.
TEST(BufferMemory, ALargeBufferGivesItsPagesBack)
{
    void* block = allocateBufferBytes(ownPagesFrom * 2);
    ASSERT_NE(block, nullptr);
    fill(block, ownPagesFrom * 2, 1);
    freeBufferBytes(block, ownPagesFrom * 2);
    errno = 0;
    EXPECT_EQ(msync(block, size_t(sysconf(_SC_PAGESIZE)), MS_ASYNC), -1);
    EXPECT_EQ(errno, ENOMEM);
}
#endif
