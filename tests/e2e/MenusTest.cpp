// The menu bar as a user opens it, and the application menu's windows.

#include "e2e/support/MainWindow.h"

#include <gtest/gtest.h>

#include <map>

using namespace e2e;

namespace {

struct ExpectedItem {
    const char* menu;
    int id;
    bool enabled;
    bool checked;
};

// The items the application and the views answer for, right after a first start: no
// catalogue change, nothing to undo, no selection, tooltips on. The browser controller's
// commands (its ranges of ids) are its own scenarios'.
const ExpectedItem applicationItems[] = {
    { "Quillframe", -2, true, false }, // About
    { "Quillframe", -3, true, false }, // Preferences...
    { "Quillframe", -12, false, false }, // Check for Update...: no update server is set
    { "Quillframe", -1, true, false }, // Quit
    { "File", -4, false, false }, // Save Catalog: nothing changed
    { "File", -13, false, false }, // Save All Catalogs
    { "File", -6, true, false }, // Delay Import, off
    { "Edit", -108, false, false }, // Undo: nothing to undo
    { "Edit", -109, false, false }, // Redo
    // The edit commands belong to views holding a selection: none has one.
    { "Edit", -101, false, false },
    { "Edit", -100, false, false },
    { "Edit", -102, false, false },
    { "Edit", -105, false, false },
    { "Edit", -106, false, false },
    { "Edit", -103, false, false },
    { "Edit", -104, false, false },
    { "Edit", -107, false, false },
    { "Clip", -244, true, false }, // Autoplay, off
    { "View", 2000000, true, false }, // Standard: enabled, never checked
    { "View", 2000001, true, false }, // Metadata
    { "View", 2000002, true, false }, // Player
    { "View", -242, true, false }, // Edit Workspace, not editing
    { "View", -243, true, false }, // Manage Workspaces...
    { "Window", -300, true, false }, // Minimize: there is a front window
    { "Window", -301, true, false }, // Zoom
    { "Window", -305, true, false }, // Thesaurus...
    { "Help", -304, true, false }, // Documentation...: the user guide
    { "Help", -302, false, false }, // Forum: no maker's site is set
    { "Help", -410, false, false }, // Online Video Tutorials...
    { "Help", -303, true, true }, // Tooltips Enabled, on
};

bool holdsVisible(const json& tree, const std::function<bool(const json&)>& accepts)
{
    return !MainWindow::findViews(tree, [&](const json& view) { return view["visible"] && accepts(view); }).empty();
}

} // namespace

TEST(Menus, EachItemIsEnabledAsItsOwnerAnswersWithNoCatalogueChange)
{
    ProgramHome home;
    ProgramUnderTest program(home);
    program.start();
    MainWindow window(program);

    // Each menu as it shows when opened with the pointer: validated then.
    std::map<std::pair<std::string, int>, json> shown;
    for (const json& menu : window.menus()) {
        std::string title = menu["title"];
        json opened = window.openMenu(title);
        for (const json& item : opened["items"]) {
            if (!item.value("separator", false))
                shown[{ title, item["id"].get<int>() }] = item;
        }
        window.closeMenu(title);
    }
    for (const ExpectedItem& expected : applicationItems) {
        auto found = shown.find({ expected.menu, expected.id });
        if (found == shown.end()) {
            ADD_FAILURE() << "no item " << expected.id << " in the menu " << expected.menu;
            continue;
        }
        const json& item = found->second;
        EXPECT_EQ(item["enabled"], expected.enabled) << expected.menu << " > " << item["title"];
        EXPECT_EQ(item["checked"], expected.checked) << expected.menu << " > " << item["title"];
    }
}

TEST(Menus, AboutAndPreferencesOpenFromTheApplicationMenuAndClose)
{
    ProgramHome home;
    ProgramUnderTest program(home);
    program.start();
    MainWindow window(program);
    json views = { { "command", "views" }, { "window", window.index() } };
    auto isAbout = [](const json& view) { return view["class"] == "AboutBox"; };
    auto isPreferences = [](const json& view) { return view.value("caption", "") == "Quillframe Preferences"; };
    auto closeButtonOf = [](const json& panel) {
        return MainWindow::findViews(panel, [](const json& view) { return view["id"] == "__FloatingView_CloseButton"; })
            .at(0)["frame"];
    };

    window.chooseMenuItem("Quillframe", "About Quillframe");
    json tree = program.waitForQuery(
        views, [&](const json& tree) { return holdsVisible(tree, isAbout); }, "the about window");
    window.click(closeButtonOf(MainWindow::findViews(tree, isAbout).at(0)));
    program.waitForQuery(
        views, [&](const json& tree) { return !holdsVisible(tree, isAbout); }, "the about window to close");

    window.chooseMenuItem("Quillframe", "Preferences...");
    tree = program.waitForQuery(
        views, [&](const json& tree) { return holdsVisible(tree, isPreferences); }, "the preferences window");
    window.click(closeButtonOf(MainWindow::findViews(tree, isPreferences).at(0)));
    program.waitForQuery(
        views, [&](const json& tree) { return !holdsVisible(tree, isPreferences); }, "the preferences to close");

    // The program still answers its menus, and quits through them.
    window.chooseMenuItem("Quillframe", "Quit Quillframe");
    EXPECT_EQ(program.waitForExit(), 0);
}

// From the keyboard alone: F10 or Alt opens the bar, the arrows walk it round, Return chooses
// and Escape closes; Window > Thesaurus... shows the thesaurus window.
TEST(Menus, TheKeyboardOpensTheBarWalksItAndChoosesTheThesaurusWindow)
{
    ProgramHome home;
    ProgramUnderTest program(home);
    program.start();
    MainWindow window(program);
    auto openTitle = [&]() -> std::string {
        for (const json& menu : window.menus(false)) {
            if (menu["open"].get<bool>())
                return menu["title"];
        }
        return "";
    };
    auto waitForOpen = [&](const std::string& title) {
        program.waitUntil([&] { return openTitle() == title; }, "the open menu to be \"" + title + "\"");
    };

    window.key("F10");
    waitForOpen("Quillframe");
    window.key("Right");
    waitForOpen("File");
    window.key("Escape");
    waitForOpen("");
    window.key("Left Alt");
    waitForOpen("Quillframe");
    // Round the bar to the left: Help, then Window; up from its first item to its last.
    window.key("Left");
    window.key("Left");
    waitForOpen("Window");
    window.key("Up");
    window.key("Return");
    waitForOpen("");
    json views = { { "command", "views" }, { "window", window.index() } };
    program.waitForQuery(
        views,
        [&](const json& tree) {
            return holdsVisible(tree, [](const json& view) { return view["class"] == "MBThesaurusFloatingView"; });
        },
        "the thesaurus window");
}
