/*
 * Compares the counts, sizes and screen frames the platform layer reports with what the scheduler
 * and SDL say directly. The tests share no fixture, only the state of the process, so the affinity
 * test puts the old mask back before its last check.
 */
#include "platform/linux/SystemInfo.h"

#include <SDL2/SDL.h>
#include <cstring>
#include <gtest/gtest.h>
#include <sched.h>
#include <vector>

using namespace orvel;

namespace {

TEST(SystemInfoTest, ProcessorsAreThoseThisProcessMayUse)
{
    cpu_set_t all;
    ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
    int first = 0;
    // The mask need not hold processor 0: with only 2 and 3 allowed, first ends at 2.
    while (!CPU_ISSET(first, &all))
        ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    EXPECT_EQ(sysNProcessors(), 1);
    sched_setaffinity(0, sizeof all, &all);
    EXPECT_EQ(sysNProcessors(), CPU_COUNT(&all));
}

TEST(SystemInfoTest, TheProcessMemoryIsItsResidentSet)
{
    int64_t before = processVirtualMemory();
    ASSERT_GT(before, 0);
    // 64 MB touched: the resident set grows by about that much. A virtual size would also
    // be far above physical memory on some systems; the resident set never is.
    std::vector<char> block(64 << 20);
    memset(block.data(), 1, block.size());
    int64_t after = processVirtualMemory();
    // Around the 64 MB block the bounds leave 16 MB below and 64 MB above for other changes.
    EXPECT_GE(after - before, int64_t(48) << 20);
    EXPECT_LT(after - before, int64_t(128) << 20);
    EXPECT_EQ(block[block.size() / 2], 1);
}

TEST(SystemInfoTest, PhysicalMemoryIsCappedForTheMemoryBudget)
{
    int64_t memory = physicalMemorySize();
    EXPECT_GT(memory, 0);
    EXPECT_LE(memory, 2426531839LL);
    EXPECT_FALSE(sysHasTopMenuBar());
}

TEST(SystemInfoTest, ScreensAreReportedUpwardsFromTheBottomOfTheFirst)
{
    std::vector<ScreenInfo> screens { ScreenInfo {} };
    // Without video the list must come back empty, although it went in with one entry.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        FindScreens(screens);
        EXPECT_TRUE(screens.empty());
        GTEST_SKIP() << "no display";
    }
    FindScreens(screens);
    ASSERT_GE(screens.size(), 1u);
    SDL_Rect bounds;
    SDL_GetDisplayBounds(0, &bounds);
    const Rectangle& frame = screens[0].frame;
    // The left edge keeps SDL's x, while top is 0 whatever bounds.y is.
    EXPECT_EQ(frame.left, float(bounds.x));
    EXPECT_EQ(frame.top, 0.0f);
    EXPECT_EQ(frame.right - frame.left, float(bounds.w));
    EXPECT_EQ(frame.bottom - frame.top, float(bounds.h));
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

} // namespace
