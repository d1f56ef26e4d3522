// Starting the program and ending it.

#include "e2e/support/MainWindow.h"
#include "e2e/support/RealPointer.h"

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
