// Starting the program and ending it.

#include "e2e/support/ProgramUnderTest.h"

#include <gtest/gtest.h>

#include <csignal>

using namespace e2e;

TEST(Start, StartsAndStopsCleanlyOnSIGTERM)
{
    ProgramHome home;
    ProgramUnderTest program(home);
    program.start();
    // Both clocks run.
    program.waitForQuery(
        { { "command", "hello" } },
        [](const json& hello) { return hello["mainTicks"] > 2 && hello["renderTicks"] > 2; }, "both clocks");
    EXPECT_TRUE(std::filesystem::exists(home.runningMarker()));

    program.sendSignal(SIGTERM);
    EXPECT_EQ(program.waitForExit(), 0) << program.output();
    EXPECT_FALSE(std::filesystem::exists(home.runningMarker())) << "the run did not end properly";
    EXPECT_NE(ProgramHome::readFile(home.preferencesFile()).find("UpdateServerAddress"), std::string::npos)
        << "the settings were not kept";
}
