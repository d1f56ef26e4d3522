/*
 * Checks the mapping from core count to helper threads, then how limitSoftwareRendererThreads
 * publishes it through the LP_NUM_THREADS environment variable.
 */
#include "platform/linux/SoftwareRendererThreads.h"
#include "platform/linux/SystemInfo.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <string>

using namespace orvel;

namespace {

TEST(SoftwareRendererThreadsTest, HelpersFollowTheCoresUpToTheCap)
{
    struct Case {
        int cores;
        int helpers;
    };
    // No cores still gives one helper; 3 gives 3, while 15 and 256 both end at the cap.
    const Case cases[] = { { 0, 1 }, { 1, 1 }, { 3, 3 }, { softwareRendererThreadCap, softwareRendererThreadCap },
        { 15, softwareRendererThreadCap }, { 256, softwareRendererThreadCap } };
    for (const Case& c : cases)
        EXPECT_EQ(softwareRendererThreads(c.cores), c.helpers) << c.cores << " cores";
}

TEST(SoftwareRendererThreadsTest, TheUsersChoiceStaysAndOtherwiseTheCapApplies)
{
    setenv("LP_NUM_THREADS", "7", 1);
    limitSoftwareRendererThreads();
    EXPECT_STREQ(getenv("LP_NUM_THREADS"), "7");

    // With the variable gone, the expected value is computed from this machine's processor count,
    // so the test holds on any host.
    unsetenv("LP_NUM_THREADS");
    limitSoftwareRendererThreads();
    ASSERT_NE(getenv("LP_NUM_THREADS"), nullptr);
    EXPECT_EQ(std::string(getenv("LP_NUM_THREADS")), std::to_string(softwareRendererThreads(sysNProcessors())));
}

} // namespace
