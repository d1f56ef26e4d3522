// A folder mirrored by "New Directory Group...": its pictures show in the grid, each one
// deleted from the folder, at whatever pace, leaves the grid and the catalogue, and the mirror
// takes no new group, no dropped file and no pasted clip, saying why.

#include "e2e/support/BrowserPanels.h"
#include "e2e/support/KeptScreenshot.h"
#include "e2e/support/MainWindow.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>

using namespace e2e;
namespace fs = std::filesystem;

namespace {

class MirroredFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = home.path() / "Mirror";
        makePictureFolder(folder, names);
        program.start();
        window.emplace(program);
        window->waitForCurrentCatalogue();
        panels.emplace(program, *window);
        program.ask({ { "command", "answerPanel" }, { "paths", { folder.string() } } });
        window->chooseMenuItem("Group", "New Directory Group...");
        program.waitUntil([&] { return itemsOfMirror() == int(names.size()); }, "the mirror of the folder's pictures");
        panels->enterGroup("Mirror");
        program.waitUntil([&] { return panels->gridNames().size() == names.size(); }, "the pictures in the grid");
    }

    // The notice that tells why the mirror takes nothing.
    void waitForTheReason()
    {
        const std::string reason = "A folder's mirror follows its folder on disk: it takes no groups or files.";
        program.waitUntil(
            [&] {
                auto shown = MainWindow::findViews(window->views(),
                    [&](const json& view) { return view["visible"] && view.value("caption", "") == reason; });
                return !shown.empty();
            },
            "the reason of the refusal");
        window->waitUntilDrawn();
    }

    int itemsOfMirror()
    {
        json mirror = BrowserPanels::subgroupNamed(panels->groups(), "Mirror");
        return mirror.is_null() ? -1 : mirror["items"].get<int>();
    }

    const std::vector<std::string> names { "a.png", "b.png", "c.png", "d.png", "e.png" };
    ProgramHome home;
    fs::path folder;
    ProgramUnderTest program { home };
    std::optional<MainWindow> window;
    std::optional<BrowserPanels> panels;
};

} // namespace

TEST_F(MirroredFolder, EachFileDeletedFromTheFolderLeavesTheGridAndTheCatalogue)
{
    // Shorter than the watcher's pass, about one pass, and about as long as the time a missing
    // file is given to come back.
    const std::chrono::milliseconds pauses[] { 0ms, 30ms, 150ms, 1200ms, 2100ms };
    for (size_t index = 0; index < names.size(); ++index) {
        fs::remove(folder / names[index]);
        std::this_thread::sleep_for(pauses[index]);
    }
    program.waitUntil([&] { return itemsOfMirror() == 0 && panels->gridNames().empty(); },
        "every deleted picture gone from the mirror and the grid", 20s);
    EXPECT_EQ(panels->currentCatalogue()["items"], 0);
}

TEST_F(MirroredFolder, NewGroupIsDisabledInTheMirrorAndAFileDroppedIntoItIsRefusedWithTheReason)
{
    json groupMenu = window->openMenu("Group");
    EXPECT_FALSE(MainWindow::itemNamed(groupMenu, "New Group")["enabled"].get<bool>());
    window->closeMenu("Group");
    json button = MainWindow::findViews(window->views(), [](const json& view) {
        return view["visible"] && view.value("caption", "") == "New Group";
    });
    ASSERT_EQ(button.size(), 1u);
    EXPECT_FALSE(button[0]["enabled"].get<bool>());

    fs::path outside = home.path() / "Elsewhere";
    makePictureFolder(outside, { "x.png" });
    json bar = panels->groupsPathBar()["frame"];
    program.ask({ { "command", "drop" }, { "window", window->index() }, { "paths", { (outside / "x.png").string() } },
        { "x", int(MainWindow::centreX(bar)) }, { "y", bar["y"].get<int>() + 80 } });
    waitForTheReason();
    EXPECT_EQ(itemsOfMirror(), int(names.size()));
    EXPECT_EQ(panels->currentCatalogue()["items"], int(names.size()));
    EXPECT_EQ(BrowserPanels::subgroupNamed(panels->groups(), "Mirror")["subgroups"].size(), 0u);
}

TEST_F(MirroredFolder, PasteIntoTheMirrorIsRefusedWithTheReason)
{
    // A clip copied in the grid, pasted with the Groups list of the mirror holding the keys.
    panels->clickNamed("a");
    window->key("c", { "ctrl" });
    json bar = panels->groupsPathBar()["frame"];
    window->click(MainWindow::centreX(bar), bar["y"].get<double>() + 80);
    window->key("v", { "ctrl" });
    waitForTheReason();
    keepScreenshot("paste-into-mirror");
    EXPECT_EQ(itemsOfMirror(), int(names.size()));
    EXPECT_EQ(panels->currentCatalogue()["items"], int(names.size()));
    EXPECT_EQ(BrowserPanels::subgroupNamed(panels->groups(), "Mirror")["subgroups"].size(), 0u);
}
