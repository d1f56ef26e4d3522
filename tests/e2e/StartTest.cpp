// Starting the program and ending it.

#include "e2e/support/MainWindow.h"
#include "e2e/support/RealPointer.h"
#include "e2e/support/TestPicture.h"

#include <gtest/gtest.h>

#include <csignal>

using namespace e2e;

namespace {

std::vector<std::string> titlesOf(const json& menus)
{
    std::vector<std::string> titles;
    for (const json& menu : menus)
        titles.push_back(menu["title"]);
    return titles;
}

} // namespace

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

TEST(Start, ShowsTheMainWindowWithItsMenusStandardWorkspaceAndCleanCatalogue)
{
    ProgramHome home;
    ProgramUnderTest program(home);
    program.start();
    MainWindow window(program, 20s);

    EXPECT_EQ(titlesOf(window.menus()),
        (std::vector<std::string> { "Quillframe", "File", "Edit", "Group", "Clip", "View", "Window", "Help" }));
    EXPECT_EQ(window.workspace()["current"], "Standard");
    EXPECT_EQ(window.workspace()["names"], json({ "Standard", "Metadata", "Player" }));
    // The first start makes the catalogue folder's first catalogue and loads it.
    json catalogues = program.waitForQuery({ { "command", "catalogues" } },
        [](const json& all) { return all.size() == 1 && all[0]["state"] == "loaded"; }, "the loaded catalogue");
    EXPECT_FALSE(catalogues[0]["dirty"]);
    EXPECT_TRUE(catalogues[0]["current"]);
    // The splash has gone.
    for (const json& other : program.ask("windows")) {
        if (other["index"] != window.index()) {
            EXPECT_FALSE(other["visible"]) << other.dump();
        }
    }

    window.key("q", { "ctrl" });
    EXPECT_EQ(program.waitForExit(), 0);
    EXPECT_FALSE(std::filesystem::exists(home.runningMarker()));
}

TEST(Start, TheWindowFrameAndWorkspaceComeBackAtTheNextStart)
{
    ProgramHome home;
    json frame;
    {
        ProgramUnderTest program(home);
        program.start();
        MainWindow window(program);
        // The resize grip, in the lower right corner, made smaller by a drag.
        json before = window.description()["frame"];
        int right = before["x"].get<int>() + before["width"].get<int>() - 3;
        int bottom = before["y"].get<int>() + before["height"].get<int>() - 3;
        RealPointer(program).drag(right, bottom, right - 300, bottom - 200);
        // The grip followed the pointer all the way.
        program.waitForQuery({ { "command", "windows" } },
            [&](const json& windows) {
                frame = windows[size_t(window.index())]["frame"];
                return frame["width"] == before["width"].get<int>() - 300
                    && frame["height"] == before["height"].get<int>() - 200;
            },
            "the window to follow the grip");
        window.key("2", { "ctrl" });
        window.waitForWorkspace("Metadata");
        window.key("q", { "ctrl" });
        ASSERT_EQ(program.waitForExit(), 0);
    }
    ProgramUnderTest program(home);
    program.start();
    MainWindow window(program);
    EXPECT_EQ(window.description()["frame"], frame);
    EXPECT_EQ(window.workspace()["current"], "Metadata");
}

// A second run on the same data folder would take the first's live journals for a crashed
// run's and replay them: it says the program is running and goes, and the first is untouched.
// The claim goes with the first run, however it ends.
TEST(Start, ASecondRunOnTheSameDataLeavesTheFirstAloneUntilItEnds)
{
    ProgramHome home;
    makeTestPicture(home.path() / "first.png");
    ProgramUnderTest first(home);
    first.start();
    MainWindow window(first, 20s);
    window.waitForCurrentCatalogue();
    first.ask({ { "command", "importFiles" }, { "paths", { (home.path() / "first.png").string() } } });
    first.waitUntil([&] { return first.ask("catalogues")[0]["items"] == 1; }, "the import");

    auto markerWritten = std::filesystem::last_write_time(home.runningMarker());
    ProgramUnderTest second(home);
    second.environment = { "ORVEL_CONTROL_SOCKET=" + (home.path() / "second.socket").string() };
    second.logName = "second.log";
    second.launch();
    second.waitUntil([&] { return second.output().find("is already running") != std::string::npos; },
        "the second run to say the program is running");
    // Its notice waits for the user; an ending by signal is as good as its answer here.
    second.sendSignal(SIGTERM);
    int ended = second.waitForExit();
    EXPECT_TRUE(ended == 1 || ended == 128 + SIGTERM) << ended;
    EXPECT_EQ(std::filesystem::last_write_time(home.runningMarker()), markerWritten) << "the second run went on starting";

    json catalogue = first.ask("catalogues")[0];
    EXPECT_EQ(catalogue["items"], 1);
    EXPECT_TRUE(catalogue["dirty"]);
    EXPECT_TRUE(std::filesystem::exists(home.runningMarker()));

    first.sendSignal(SIGKILL);
    first.waitForExit();
    ProgramUnderTest next(home);
    next.start();
    MainWindow(next, 20s).waitForCurrentCatalogue();
}
