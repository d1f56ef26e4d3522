#include "platform/linux/FreedMemory.h"
#include "platform/linux/SystemInfo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

using namespace orvel;

namespace {

// A worker's loads freed on its thread, in blocks below the mapping threshold with a few
// survivors among them, as a decode's rows and buffers leave its thread's heap: the heap keeps
// the pages until they are handed back.
TEST(FreedMemory, WhatAWorkerFreedGoesBackToTheSystem)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers bring their own allocator, whose pages the C library does not hold";
#endif
    constexpr size_t blockBytes = 32 << 10;
    constexpr int blockCount = 2048;
    std::vector<char*> survivors;
    int64_t before = 0;
    std::thread worker([&] {
        std::vector<char*> blocks;
        for (int i = 0; i < blockCount; ++i) {
            blocks.push_back(static_cast<char*>(std::malloc(blockBytes)));
            std::memset(blocks.back(), 1, blockBytes);
        }
        for (int i = 0; i < blockCount; ++i) {
            if (i % 64 == 63)
                survivors.push_back(blocks[size_t(i)]);
            else
                std::free(blocks[size_t(i)]);
        }
        before = processVirtualMemory();
    });
    worker.join();
    returnFreedMemoryToSystem();
    int64_t given = before - processVirtualMemory();
    EXPECT_GT(given, int64_t(40) << 20) << "of 64 MB freed, " << (given >> 20) << " MB went back";
    for (char* block : survivors) {
        EXPECT_EQ(block[0], 1) << "a block still held lost its bytes";
        std::free(block);
    }
}

} // namespace
