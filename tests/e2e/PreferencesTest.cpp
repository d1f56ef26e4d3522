// The preferences window's folder choices, made in the desktop's file panel.

#include "e2e/support/MainWindow.h"

#include <gtest/gtest.h>

using namespace e2e;

namespace {

// The first match in the order findViews gives. An absent id throws ProgramFailure naming it, so
// callers read fields of the result without a null check.
json viewWithID(const json& views, const std::string& id)
{
    auto found = MainWindow::findViews(views, [&](const json& view) { return view["id"] == id; });
    if (found.empty())
        throw ProgramFailure("no view \"" + id + "\"");
    return found[0];
}

} // namespace

TEST(Preferences, TheCatalogueFolderChosenInThePanelIsShownAndUsedFromTheNextStart)
{
    // Declared outside the block below because both runs share it: the folder chosen in the first
    // run reaches the second only through what is kept in this home.
    ProgramHome home;
    std::filesystem::path elsewhere = home.path() / "Elsewhere";
    std::filesystem::create_directories(elsewhere);
    {
        ProgramUnderTest program(home);
        program.start();
        MainWindow window(program);
        window.chooseMenuItem("Quillframe", "Preferences...");
        // The wait hands back the view tree that met its condition, so the click below takes the
        // tab's frame from that same tree.
        json databases = program.waitForQuery({ { "command", "views" }, { "window", window.index() } },
            [](const json& views) {
                return !MainWindow::findViews(views, [](const json& view) {
                    return view["class"] == "Button" && view.value("caption", "") == "Databases" && view["visible"];
                }).empty();
            },
            "the preferences' Databases tab");
        window.click(MainWindow::findViews(databases, [](const json& view) {
            return view.value("caption", "") == "Databases";
        })[0]["frame"]);
        json choose = program.waitForQuery({ { "command", "views" }, { "window", window.index() } },
            [](const json& views) { return viewWithID(views, "setNewLocationCatalog")["visible"].get<bool>(); },
            "the Databases pane");
        // The panel's answer waits for it; the panel itself never shows.
        program.ask({ { "command", "answerPanel" }, { "paths", { elsewhere.string() } } });
        window.click(viewWithID(choose, "setNewLocationCatalog")["frame"]);
        program.waitForQuery({ { "command", "views" }, { "window", window.index() } },
            [&](const json& views) { return viewWithID(views, "catalogLocation")["text"] == elsewhere.string(); },
            "the chosen folder in the field");
        // One panel shown and answered with no answer left over means the click opened a single
        // panel, which used up the queued folder.
        json panels = program.ask("panels");
        ASSERT_EQ(panels["shown"].size(), 1u);
        EXPECT_TRUE(panels["shown"][0]["answered"]);
        EXPECT_EQ(panels["queued"], 0);
        // The first run must have exited before the second starts on the same home.
        window.key("q", { "ctrl" });
        ASSERT_EQ(program.waitForExit(), 0);
    }
    ProgramUnderTest program(home);
    program.start();
    MainWindow window(program);
    json catalogues = window.catalogues();
    ASSERT_EQ(catalogues.size(), 1u);
    // The catalogue's own path lies one level below the chosen folder, so its parent is compared:
    // Elsewhere/X would give Elsewhere.
    EXPECT_EQ(std::filesystem::path(catalogues[0]["path"].get<std::string>()).parent_path(), elsewhere);
}
