#include "media/HeapTrimSchedule.h"

#include <gtest/gtest.h>

using namespace orvel;

namespace {

constexpr int64_t MB = 1 << 20;

} // namespace

// After a hand-back at time 100 with 50 MB free: whether the next is due, by the time since it
// and what the heaps hold free then.
TEST(HeapTrimScheduleTest, AHandBackIsDueForMuchFreedSoonOrForLittleOnceWorkSettled)
{
    struct Case {
        const char* what;
        double seconds;
        int64_t freedMB;
        bool due;
    };
    const Case cases[] = {
        { "a burst, within the second", 0.5, 200, false },
        { "a burst, after the second", 1.5, 83, true },
        { "less than a burst, soon", 5.0, 80, false },
        { "what a wind-down frees, soon", 9.0, 60, false },
        { "what a wind-down frees, settled", 10.5, 60, true },
        { "next to nothing, settled", 30.0, 53, false },
        { "nothing freed, settled", 30.0, 50, false },
    };
    for (const Case& c : cases) {
        HeapTrimSchedule schedule;
        schedule.trimmed(100.0, 50 * MB);
        EXPECT_EQ(schedule.due(100.0 + c.seconds, c.freedMB * MB), c.due) << c.what;
    }
}

// Free memory that the heaps took again is not freed anew: growth counts from the lowest seen.
TEST(HeapTrimScheduleTest, GrowthCountsFromWhatTheHeapsReused)
{
    HeapTrimSchedule schedule;
    schedule.trimmed(100.0, 50 * MB);
    EXPECT_FALSE(schedule.due(102.0, 10 * MB));
    EXPECT_TRUE(schedule.due(103.0, 45 * MB));
    schedule.trimmed(103.0, 45 * MB);
    EXPECT_FALSE(schedule.due(104.0, 76 * MB));
    EXPECT_TRUE(schedule.due(113.5, 50 * MB));
}
