#include "support/FreedOnAThread.h"

#include "platform/linux/FreedMemory.h"
#include "platform/linux/SystemInfo.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using namespace orvel;

namespace {

// A worker's loads freed on its thread go back once handed back, and the blocks still held
// keep their bytes.
TEST(FreedMemory, WhatAWorkerFreedGoesBackToTheSystem)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizers bring their own allocator, whose pages the C library does not hold";
#endif
    std::vector<char*> survivors;
    int64_t before = test::freeOnAThread(survivors);
    returnFreedMemoryToSystem();
    int64_t given = before - processVirtualMemory();
    EXPECT_GT(given, int64_t(40) << 20) << "of 64 MB freed, " << (given >> 20) << " MB went back";
    for (char* block : survivors) {
        EXPECT_EQ(block[0], 1) << "a block still held lost its bytes";
        std::free(block);
    }
}

} // namespace
