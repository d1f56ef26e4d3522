// The working area's workspaces: switching, editing, managing, and what a restart keeps.

#include "e2e/support/MainWindow.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace e2e;

namespace {

using Tabs = std::vector<std::vector<std::string>>;

// The working area's zones: the tab views that show tabs (a panel may hold a tabless one of
// its own, as the Groups panel does for its list and tree).
std::vector<json> tabViewsOf(const json& views)
{
    return MainWindow::findViews(views, [](const json& view) {
        if (view["class"] != "TabView")
            return false;
        for (const json& child : view["children"]) {
            // One child with this id prefix is enough to make the view a zone. The order in which
            // the tree gives the zones is kept.
            if (child["id"].get<std::string>().starts_with("__TabView_Button_"))
                return true;
        }
        return false;
    });
}

// Each tab view of the working area, in tree order, by the titles of its tabs in tab order.
Tabs tabsOf(const json& views)
{
    Tabs all;
    for (const json& tabView : tabViewsOf(views)) {
        std::vector<std::pair<int, std::string>> tabs;
        for (const json& child : tabView["children"]) {
            if (child["id"].get<std::string>().starts_with("__TabView_Button_"))
                tabs.emplace_back(child["tag"].get<int>(), child["caption"].get<std::string>());
        }
        // Pairs sort by tag first, so the result does not depend on the order of the children: (1,
        // "Info") before (0, "Player") still gives Player, Info.
        std::sort(tabs.begin(), tabs.end());
        std::vector<std::string> titles;
        for (const auto& [tag, title] : tabs)
            titles.push_back(title);
        all.push_back(titles);
    }
    return all;
}

// The tab view whose tabs have these titles.
json tabViewWith(const json& views, const std::vector<std::string>& titles)
{
    // Both lists come from the same `views` through tabViewsOf, so one index serves both. When two
    // zones hold the same titles, the first in tree order is answered.
    Tabs tabs = tabsOf(views);
    std::vector<json> tabViews = tabViewsOf(views);
    for (size_t index = 0; index < tabs.size(); ++index) {
        if (tabs[index] == titles)
            return tabViews[index];
    }
    throw ProgramFailure("no tab view with those tabs in " + views.dump().substr(0, 2000));
}

// Throws when nothing matches, so callers can go straight to ["frame"]. When several views share
// the class and tag, the first one found is taken.
json childTagged(const json& view, const std::string& className, int tag)
{
    auto found = MainWindow::findViews(
        view, [&](const json& child) { return child["class"] == className && child["tag"] == tag; });
    if (found.empty())
        throw ProgramFailure(
            "no " + className + " tagged " + std::to_string(tag) + " in " + view.dump().substr(0, 1000));
    return found[0];
}

// Compared exactly: a zone out of tree order or a tab out of tab order counts as a difference, not
// just a missing title.
const Tabs standardTabs {
    { "Player", "Info", "Find", "Metadata", "Keywords" }, { "Clips" }, { "Catalogs" }, { "Groups" } };

} // namespace

TEST(Workspaces, CtrlTwoSwitchesToMetadataAndCtrlOneBack)
{
    ProgramHome home;
    ProgramUnderTest program(home);
    program.start();
    MainWindow window(program);
    EXPECT_EQ(tabsOf(window.views()), standardTabs);

    window.key("2", { "ctrl" });
    // The workspace's name and its tab views are waited for separately, since the name alone does
    // not show that the views have been rearranged.
    window.waitForWorkspace("Metadata");
    const Tabs metadataTabs { { "Metadata", "Keywords", "Find" }, { "Clips" }, { "Groups" } };
    program.waitUntil([&] { return tabsOf(window.views()) == metadataTabs; }, "the Metadata arrangement");
    window.key("1", { "ctrl" });
    window.waitForWorkspace("Standard");
    program.waitUntil([&] { return tabsOf(window.views()) == standardTabs; }, "the Standard arrangement");
}

TEST(Workspaces, AnEditedArrangementComesBackAtTheNextStart)
{
    // The home is declared outside the block below so that it outlives the first program. The
    // second one starts on the same home and finds what the first left there.
    ProgramHome home;
    Tabs edited;
    {
        ProgramUnderTest program(home);
        program.start();
        MainWindow window(program);
        window.chooseMenuItem("View", "Edit Workspace");
        // Clips split into two, one above the other; the Player panel moved into the new one.
        program.waitUntil(
            [&] {
                // Until a view with this tag exists, the childTagged call below would throw at
                // once instead of waiting.
                auto isSplitButton = [](const json& view) { return view["tag"] == -1; };
                return !MainWindow::findViews(window.views(), isSplitButton).empty();
            },
            "the tab views' edit buttons");
        window.click(childTagged(tabViewWith(window.views(), { "Clips" }), "Button", -1)["frame"]);
        // The split turns four zones into five. The new one has the single tab "Empty", by which
        // the next step finds it.
        program.waitUntil([&] { return tabsOf(window.views()).size() == 5; }, "the split");
        window.click(childTagged(tabViewWith(window.views(), { "Empty" }), "PopupButton", 0)["frame"]);
        json popup;
        program.waitUntil(
            [&] {
                // Read afresh at each poll, so that after the wait `popup` holds the opened state,
                // from which the item's frame is taken for the click.
                popup = childTagged(tabViewWith(window.views(), { "Empty" }), "PopupButton", 0);
                return popup["open"].get<bool>();
            },
            "the zone pop-up to open");
        window.click(MainWindow::itemNamed(popup, "Player")["frame"]);
        // The panel moves rather than being copied: "Empty" takes its old place as first tab of
        // the first zone, and the split zone below Clips now reads "Player".
        edited = { { "Empty", "Info", "Find", "Metadata", "Keywords" }, { "Clips" }, { "Player" }, { "Catalogs" },
            { "Groups" } };
        program.waitUntil([&] { return tabsOf(window.views()) == edited; }, "the Player panel to move");
        window.chooseMenuItem("View", "Edit Workspace");
        window.key("q", { "ctrl" });
        // Waiting for the exit keeps two programs from running on one home. ASSERT ends the test
        // here on a failed exit, as the second start would then prove nothing.
        ASSERT_EQ(program.waitForExit(), 0);
    }
    ProgramUnderTest program(home);
    program.start();
    MainWindow window(program);
    // The edit belongs to the Standard workspace itself; no new workspace is made for it.
    EXPECT_EQ(window.workspace()["current"], "Standard");
    EXPECT_EQ(tabsOf(window.views()), edited);
}

TEST(Workspaces, AWorkspaceAddedAndNamedInManageWorkspacesComesBackAtTheNextStart)
{
    ProgramHome home;
    {
        ProgramUnderTest program(home);
        program.start();
        MainWindow window(program);
        window.chooseMenuItem("View", "Manage Workspaces...");
        // The answer that satisfied the wait is kept, so the search for the editor in it below
        // cannot come back empty.
        json editor = program.waitForQuery(
            { { "command", "views" }, { "window", window.index() } },
            [](const json& views) {
                return !MainWindow::findViews(views, [](const json& view) {
                    return view["class"] == "WorkspaceEditView" && view["visible"];
                }).empty();
            },
            "the workspace editor");
        auto isEditor = [](const json& view) { return view["class"] == "WorkspaceEditView"; };
        editor = MainWindow::findViews(editor, isEditor)[0];
        window.click(childTagged(editor, "Button", -100)["frame"]);
        // A new home has three workspaces, so four names mean that the click has added one.
        program.waitForQuery(
            { { "command", "workspace" } }, [](const json& workspace) { return workspace["names"].size() == 4; },
            "the added workspace");
        // The new row's name is open for typing.
        auto isNameField = [](const json& view) {
            // Views without a "text" entry read as empty here and do not match.
            return view["class"] == "TextField" && view["visible"] && view.value("text", "") == "Untitled";
        };
        program.waitUntil([&] { return !MainWindow::findViews(window.views(), isNameField).empty(); },
            "the new workspace's name field");
        // Nothing is selected or deleted first. The wait below asks for exactly "Review", so it
        // holds only if the typing replaced "Untitled".
        program.ask({ { "command", "type" }, { "window", window.index() }, { "text", "Review" } });
        window.key("Return");
        // Index 3 is the fourth place: an added workspace goes after the three that were there.
        program.waitForQuery({ { "command", "workspace" } },
            [](const json& workspace) { return workspace["names"][3] == "Review"; }, "the workspace's new name");
        // The View menu follows at once.
        EXPECT_EQ(MainWindow::itemNamed(MainWindow::menuNamed(window.menus(), "View"), "Review")["id"], 2000003);
        window.key("q", { "ctrl" });
        ASSERT_EQ(program.waitForExit(), 0);
    }
    ProgramUnderTest program(home);
    program.start();
    MainWindow window(program);
    // The whole list is compared, so the order of the names must survive the restart too.
    EXPECT_EQ(window.workspace()["names"], json({ "Standard", "Metadata", "Player", "Review" }));
    // The View menu lists it, with Ctrl+4.
    json item = MainWindow::itemNamed(MainWindow::menuNamed(window.menus(), "View"), "Review");
    EXPECT_EQ(item["id"], 2000003);
    EXPECT_EQ(item["key"], "4");
}
