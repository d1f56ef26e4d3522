#include "platform/linux/FreedMemory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace orvel;

namespace {

long long residentBytes()
{
    long long pages = 0;
    long long resident = 0;
    std::ifstream statm("/proc/self/statm");
    statm >> pages >> resident;
    return resident * sysconf(_SC_PAGESIZE);
}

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
    long long before = 0;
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
        before = residentBytes();
    });
    worker.join();
    returnFreedMemoryToSystem();
    long long given = before - residentBytes();
    EXPECT_GT(given, 40LL << 20) << "of 64 MB freed, " << (given >> 20) << " MB went back";
    for (char* block : survivors) {
        EXPECT_EQ(block[0], 1) << "a block still held lost its bytes";
        std::free(block);
    }
}

} // namespace
