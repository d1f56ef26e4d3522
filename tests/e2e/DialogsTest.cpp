// Every dialog the menus open, with items selected, at the window's first size (zoomed to the
// screen) and at 1280 x 800: each control it shows lies inside its content and the dialog
// inside the window, so that every button and field can be reached.

#include "e2e/support/BrowserPanels.h"
#include "e2e/support/MainWindow.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>

using namespace e2e;

namespace {

// One walk over the menus, run once per window size. It compares the dialogs shown before and
// after each command, measures the new ones from the JSON that the program reports, and closes
// them before it chooses the next item. Misplaced controls and dialogs that will not close are
// recorded without stopping the walk, so one run can report several.
constexpr const char* contentID = "__FloatingView_ContentView";

// Items that leave the program (a browser, another program) rather than open a dialog.
const std::set<std::string> leavesTheProgram { "Open with Default Application...", "Documentation...",
    "Tessaly Forum...", "Online Video Tutorials..." };

// Edges instead of origin and size: a frame at x 40 with width 100 has left 40 and right 140.
struct Box {
    double left, top, right, bottom;
};

Box boxOf(const json& frame)
{
    double x = frame["x"], y = frame["y"];
    return { x, y, x + frame["width"].get<double>(), y + frame["height"].get<double>() };
}

bool inside(const Box& inner, const Box& outer)
{
    // Tolerates rounding of half a unit: against an outer right edge of 300, an inner one of 300.5
    // passes and 301 fails.
    constexpr double slack = 0.5;
    return inner.left >= outer.left - slack && inner.top >= outer.top - slack && inner.right <= outer.right + slack
        && inner.bottom <= outer.bottom + slack;
}

// The id is preferred to the caption; the class and frame follow, so a failure message still
// places a view that has neither.
std::string nameOf(const json& view)
{
    std::string name = view.value("id", std::string());
    if (name.empty())
        name = view.value("caption", std::string());
    return name + " (" + view["class"].get<std::string>() + " " + view["frame"].dump() + ")";
}

std::vector<json> shownDialogs(MainWindow& window) { return MainWindow::shownDialogs(window.views()); }

// Looks at direct children only and gives a null value when none carries the id.
json contentOf(const json& dialog)
{
    for (const json& child : dialog["children"]) {
        if (child["id"] == contentID)
            return child;
    }
    return json();
}

// The shown views below `view` that lie outside `bounds`; a scroll view's content is its own.
void collectOutside(const json& view, const Box& bounds, std::vector<std::string>& outside)
{
    for (const json& child : view.value("children", json::array())) {
        // A hidden view is skipped with everything below it.
        if (!child["visible"])
            continue;
        Box box = boxOf(child["frame"]);
        // A view without width or height covers nothing and is not reported, but its children are
        // still checked, against the same bounds.
        if (box.right > box.left && box.bottom > box.top && !inside(box, bounds))
            outside.push_back(nameOf(child));
        // The scroll view's own frame was checked above; only its descendants are left out, as
        // they may extend past what is visible.
        if (child["class"].get<std::string>().find("Scroll") == std::string::npos)
            collectOutside(child, bounds, outside);
    }
}

// Tells dialogs apart between two readings of the views. One that moves or changes size gets a new
// identity.
std::string identityOf(const json& dialog) { return dialog.value("caption", std::string()) + dialog["frame"].dump(); }

class Dialogs : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        // Written before the test body starts the program. The rectangle holds edges, not a size:
        // 1320 - 40 = 1280 wide and 840 - 40 = 800 high.
        if (GetParam()) {
            // A window of 1280 x 800 kept from an earlier run.
            std::ofstream(home.preferencesFile()) << R"(<?xml version="1.0" encoding="UTF-8"?>
<OrvelStruct version="1.0">
<dictionary>
	<key>UpdateServerAddress</key><string></string>
	<key>CrashServerAddress</key><string></string>
	<key>windowRect</key><list><double>40</double><double>40</double><double>1320</double><double>840</double></list>
</dictionary>
</OrvelStruct>
)";
        }
        makePictureFolder(home.path() / "Pictures", { "a.png", "b.png", "c.png" });
    }

    // Closes the dialog as a user does: ESCAPE, else its close icon or its Cancel or Close
    // button.
    void closeDialog(MainWindow& window, ProgramUnderTest& program, const json& dialog)
    {
        std::string identity = identityOf(dialog);
        // Reads the views afresh at each call, since the dialog passed in is a snapshot.
        auto stillShown = [&] {
            for (const json& shown : shownDialogs(window)) {
                if (identityOf(shown) == identity)
                    return true;
            }
            return false;
        };
        window.key("Escape");
        program.waitForTicks(3);
        if (!stillShown())
            return;
        // These are tried in the order found until the dialog goes, so an OK button may be pressed
        // too.
        auto closers = MainWindow::findViews(dialog, [](const json& view) {
            std::string caption = view.value("caption", std::string());
            return view["visible"]
                && (view["id"] == "__FloatingView_CloseButton" || caption == "Cancel" || caption == "Close"
                    || caption == "OK" || caption == "Ok" || view["id"] == "cancel");
        });
        for (const json& closer : closers) {
            window.click(closer["frame"]);
            program.waitForTicks(3);
            if (!stillShown())
                return;
        }
        ADD_FAILURE() << "the dialog " << identity << " could not be closed";
    }

    // A member of the fixture, so it outlives the program, which is local to the test body.
    ProgramHome home;
};

TEST_P(Dialogs, EveryDialogOfTheMenusShowsItsControlsInsideItsFrame)
{
    ProgramUnderTest program(home);
    program.start();
    MainWindow window(program);
    window.waitForCurrentCatalogue();
    window.waitUntilDrawn();
    BrowserPanels panels(program, window);
    panels.dropFolder(home.path() / "Pictures", 0);
    panels.clickNamed("a");
    window.key("a", { "ctrl" });

    json rootFrame = window.views()["frame"];
    Box windowBox = boxOf(rootFrame);
    // The zoomed size depends on the screen; only the stored one is known, and this confirms that
    // the program took it up.
    if (GetParam()) {
        EXPECT_EQ(rootFrame["width"], 1280);
        EXPECT_EQ(rootFrame["height"], 800);
    }

    std::set<std::string> opened;
    for (const json& menu : window.menus(true)) {
        std::string title = menu["title"];
        for (const json& item : menu["items"]) {
            std::string name = item.value("title", std::string());
            if (!item.value("enabled", false) || !name.ends_with("...") || leavesTheProgram.count(name))
                continue;
            // A dialog that an earlier item left open is not counted again for this one.
            std::set<std::string> before;
            for (const json& dialog : shownDialogs(window))
                before.insert(identityOf(dialog));
            window.chooseMenuItem(title, name);
            program.waitForTicks(10);
            window.waitUntilDrawn();
            for (const json& dialog : shownDialogs(window)) {
                if (before.count(identityOf(dialog)))
                    continue;
                // Recorded whether or not the checks below pass; an item that opens no dialog in
                // this window is passed over.
                opened.insert(name);
                json content = contentOf(dialog);
                Box contentBox = boxOf(content["frame"]);
                EXPECT_TRUE(inside(boxOf(dialog["frame"]), windowBox))
                    << name << ": the dialog " << nameOf(dialog) << " leaves the window " << rootFrame.dump();
                std::vector<std::string> outside;
                collectOutside(content, contentBox, outside);
                for (const std::string& control : outside)
                    ADD_FAILURE() << name << ": " << control << " lies outside the content " << content["frame"].dump();
                closeDialog(window, program, dialog);
            }
        }
    }
    std::string seen;
    for (const std::string& name : opened)
        seen += " \"" + name + "\"";
    RecordProperty("dialogs", seen);
    // Guards against an empty pass: an item that is disabled or has another title would be skipped
    // above without a failure.
    for (const char* expected : { "Convert/Transform File(s)...", "Rename File(s)...", "Slideshow...",
             "Manage Workspaces...", "Preferences..." })
        EXPECT_TRUE(opened.count(expected)) << expected << " opened no dialog";
}

INSTANTIATE_TEST_SUITE_P(WindowSizes, Dialogs, ::testing::Values(false, true),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "At1280x800" : "Zoomed"; });

} // namespace
