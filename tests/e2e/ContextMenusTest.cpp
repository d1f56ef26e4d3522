// The contextual menus of the grid and of the Groups panel, opened with a real right click:
// their items and which of them are enabled, as the menus show them.

#include "e2e/support/BrowserPanels.h"
#include "e2e/support/RealPointer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <sstream>

using namespace e2e;

namespace {

using MenuLines = std::vector<std::string>;

// One line an item: "id title +" when enabled, "-" at the end when not; "--" a separator.
MenuLines linesOf(const json& menu)
{
    MenuLines lines;
    for (const json& item : menu["items"]) {
        if (item.value("separator", false))
            lines.push_back("--");
        else
            lines.push_back(std::to_string(item["id"].get<int>()) + " " + item["title"].get<std::string>()
                + (item["enabled"] ? " +" : " -"));
    }
    return lines;
}

MenuLines parsed(const char* text)
{
    MenuLines lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty())
            lines.push_back(line);
    }
    return lines;
}

// The menu with those lines changed: an entry maps a line to its replacement, or to "" to drop it.
MenuLines edited(MenuLines lines, const std::vector<std::pair<std::string, std::string>>& changes)
{
    for (const auto& [from, to] : changes) {
        auto at = std::find(lines.begin(), lines.end(), from);
        if (at == lines.end())
            throw ProgramFailure("no line \"" + from + "\" to change");
        if (to.empty())
            lines.erase(at);
        else
            *at = to;
    }
    return lines;
}

// A grid cell's menu when the press left one item of several selected; no application is in
// the open-with list.
const char* const gridCellMenu = R"(
-208 Open With Default Application +
-209 Reveal File +
-228 Find Similar Files... +
--
-101 Cut +
-100 Copy +
-105 Remove From Group(s) +
-227 Remove From Catalog +
--
-103 Select All +
-104 Deselect All +
--
-207 Update Clips +
--
-200 New Group With Selection +
--
-202 Copy File(s)... +
-230 Move File(s)... +
-249 Convert/Transform File(s)... +
-204 Rename File(s)... +
-231 Search Missing File(s)... +
-239 Move To Trash +
--
-210 <*> +
-211 <**> +
-212 <***> +
-213 <****> +
-214 <*****> +
-235 No Rate +
--
-233 Reject +
-236 Do Not Reject +
--
-215 Rotate 90 Clockwise +
-216 Rotate 90 Counterclockwise +
-217 Rotate 180 +
-218 Horizontal Symmetry +
-219 Vertical Symmetry +
-232 Default Orientation +
--
-229 Slideshow... +
)";

// The menu of the only row of a Groups level, with nothing to paste.
const char* const groupRowMenu = R"(
-200 New Sub-Group +
-206 Flatten Sub-Groups +
--
-101 Cut +
-100 Copy +
-102 Paste -
-105 Delete +
-237 Delete Group And Remove Content From Catalog +
--
-103 Select All -
-104 Deselect All +
--
-207 Update Clips +
--
-106 Rename +
--
-201 Import Files... +
-205 Import Files and Hierarchy... +
--
-202 Copy File(s) to... +
-203 Copy Files and Hierarchy to... +
-249 Convert/Transform File(s)... +
-204 Rename File(s)... +
-231 Search Missing File(s)... +
--
-229 Slideshow... +
)";

// Below the Groups panel's rows, with nothing to paste.
const char* const groupsSpaceMenu = R"(
-200 New Group +
--
-102 Paste -
--
-103 Select All +
-104 Deselect All -
--
-201 Import Files... +
-205 Import Files and Hierarchy... +
)";

class ContextMenus : public ::testing::Test {
protected:
    void SetUp() override
    {
        makePictureFolder(home.path() / "Trip", { "a.png", "b.png", "c.png", "Later/d.png" });
        program.start();
        window.emplace(program);
        window->waitForCurrentCatalogue();
        panels.emplace(program, *window);
        panels->dropFolder(home.path() / "Trip", 2);
        program.waitUntil([&] { return panels->gridNames().size() == 4; }, "the catalogue's items in the grid");
    }

    // A real right click there (window coordinates), and the menu it opened.
    MenuLines rightClickMenu(double x, double y)
    {
        json frame = window->description()["frame"];
        pointer.click(int(x + frame["x"].get<double>()), int(y + frame["y"].get<double>()), 3);
        json menu;
        program.waitUntil([&] { return !(menu = window->openContextualMenu()).is_null(); }, "a contextual menu");
        MenuLines lines = linesOf(menu);
        // Closed by a click elsewhere: on the empty end of the menu bar.
        json bar = MainWindow::findViews(window->views(), [](const json& view) {
            return view["class"] == "MenuBar";
        })[0]["frame"];
        pointer.click(int(bar["x"].get<double>() + bar["width"].get<double>() - 20 + frame["x"].get<double>()),
            int(MainWindow::centreY(bar) + frame["y"].get<double>()));
        program.waitUntil([&] { return window->openContextualMenu().is_null(); }, "the contextual menu to close");
        return lines;
    }
    MenuLines rightClickMenu(const json& rectangle)
    {
        return rightClickMenu(MainWindow::centreX(rectangle), MainWindow::centreY(rectangle));
    }

    // Where neither a row nor a cell of the list lies: above the lower right corner of the
    // scroll view that holds it.
    json emptySpaceOf(const json& list)
    {
        json corner = list["frame"];
        auto holders = MainWindow::findViews(window->views(), [&](const json& view) {
            const json& frame = view["frame"];
            std::string kind = view["class"];
            return (kind == "ScrollView" || kind == "MBPreviewScrollView") && frame["x"] <= corner["x"]
                && frame["y"] <= corner["y"] && frame["x"].get<double>() + frame["width"].get<double>() > corner["x"]
                && frame["y"].get<double>() + frame["height"].get<double>() > corner["y"];
        });
        if (holders.empty())
            throw ProgramFailure("no scroll view holds " + list.dump());
        json frame = holders.back()["frame"];
        return { { "x", frame["x"].get<double>() + frame["width"].get<double>() - 40 },
            { "y", frame["y"].get<double>() + frame["height"].get<double>() - 40 }, { "width", 1 }, { "height", 1 } };
    }

    size_t selectedIn(const json& list) { return list.is_null() ? 0 : list["selected"].size(); }

    ProgramHome home;
    ProgramUnderTest program { home };
    std::optional<MainWindow> window;
    std::optional<BrowserPanels> panels;
    RealPointer pointer { program };
};

TEST_F(ContextMenus, TheGridsCellAndSpaceMenusFollowTheSelection)
{
    EXPECT_EQ(rightClickMenu(panels->waitForCell("a")), parsed(gridCellMenu));
    program.waitUntil([&] { return selectedIn(panels->grid()) == 1; }, "the right press to select the cell");

    // Every item selected: the one-item commands leave the menu, Select All has nothing to add.
    panels->clickNamed("a");
    window->key("a", { "ctrl" });
    program.waitUntil([&] { return selectedIn(panels->grid()) == 4; }, "every item selected");
    MenuLines everyItem = edited(parsed(gridCellMenu),
        { { "-209 Reveal File +", "" }, { "-228 Find Similar Files... +", "" },
            { "-103 Select All +", "-103 Select All -" } });
    EXPECT_EQ(rightClickMenu(panels->waitForCell("b")), everyItem);
    EXPECT_EQ(rightClickMenu(emptySpaceOf(panels->grid())),
        (MenuLines { "-103 Select All -", "-104 Deselect All +" }));
    EXPECT_EQ(selectedIn(panels->grid()), 4u);
}

TEST_F(ContextMenus, TheGroupsRowAndSpaceMenusFollowTheSelectionAndTheClipboard)
{
    EXPECT_EQ(rightClickMenu(emptySpaceOf(panels->listShowing("Trip"))), parsed(groupsSpaceMenu));
    EXPECT_EQ(rightClickMenu(panels->waitForCell("Trip")), parsed(groupRowMenu));

    // Items copied in the grid can be pasted into groups; two rows selected take the
    // one-group commands away.
    panels->clickNamed("a");
    window->key("c", { "ctrl" });
    panels->enterGroup("Trip");
    panels->clickNamed("Later");
    panels->clickNamed("Content of Trip", { "shift" });
    program.waitUntil([&] { return selectedIn(panels->listShowing("Later")) == 2; }, "both rows of Trip selected");
    MenuLines twoRows = parsed(R"(
-101 Cut +
-100 Copy +
-102 Paste +
-105 Delete +
-237 Delete Group And Remove Content From Catalog +
--
-103 Select All -
-104 Deselect All +
--
-207 Update Clips +
--
-202 Copy File(s) to... +
-203 Copy Files and Hierarchy to... +
-231 Search Missing File(s)... +
--
-229 Slideshow... +
)");
    EXPECT_EQ(rightClickMenu(panels->waitForCell("Later")), twoRows);
    EXPECT_EQ(rightClickMenu(emptySpaceOf(panels->listShowing("Later"))),
        edited(parsed(groupsSpaceMenu),
            { { "-102 Paste -", "-102 Paste +" }, { "-103 Select All +", "-103 Select All -" },
                { "-104 Deselect All -", "-104 Deselect All +" } }));
}

} // namespace
