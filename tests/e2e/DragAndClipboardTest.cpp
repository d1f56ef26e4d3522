// Items dragged with the real pointer onto a group and onto a catalogue, copied and pasted
// into another group, and dragged out to another program's window that takes their file URI.

#include "e2e/support/BrowserPanels.h"
#include "e2e/support/RealPointer.h"
#include "e2e/support/VirtualDisplay.h"
#include "platform/XdndTestPeers.h"

#include <future>
#include <optional>

using namespace e2e;

namespace {

class DragAndClipboard : public ::testing::Test {
protected:
    void SetUp() override
    {
        trip = home.path() / "Trip";
        makePictureFolder(trip, { "a.png", "b.png", "c.png", "Later/d.png" });
        program.start();
        window.emplace(program);
        window->waitForCurrentCatalogue();
        panels.emplace(program, *window);
        panels->dropFolder(trip, 2);
        panels->enterGroup("Trip");
        panels->clickNamed("Content of Trip");
        program.waitUntil([&] { return panels->gridNames() == std::vector<std::string> { "a", "b", "c" }; },
            "the items of Content of Trip in the grid");
    }

    // The number of items of Trip's subgroup.
    json itemsOf(const std::string& subgroup)
    {
        return BrowserPanels::subgroupNamed(BrowserPanels::subgroupNamed(panels->groups(), "Trip"), subgroup)["items"];
    }
    void selectAAndB()
    {
        panels->clickNamed("a");
        panels->clickNamed("b", { "ctrl" });
        program.waitUntil([&] { return panels->grid()["selected"].size() == 2; }, "a and b selected");
    }
    // The centre of a row or cell of the window, on the screen.
    std::pair<int, int> onScreen(const json& rectangle)
    {
        json frame = window->description()["frame"];
        return { int(MainWindow::centreX(rectangle) + frame["x"].get<double>()),
            int(MainWindow::centreY(rectangle) + frame["y"].get<double>()) };
    }
    void dragWithThePointer(const std::string& from, const std::string& to)
    {
        auto [fromX, fromY] = onScreen(panels->waitForCell(from));
        auto [toX, toY] = onScreen(panels->waitForCell(to));
        pointer.drag(fromX, fromY, toX, toY, 10);
    }
    void makeCatalogue(const std::string& name)
    {
        window->chooseMenuItem("File", "New Catalog");
        program.waitUntil([&] { return panels->currentCatalogue()["name"] == "Untitled"; }, "the new catalogue");
        program.ask({ { "command", "type" }, { "window", window->index() }, { "text", name } });
        window->key("Return");
        program.waitUntil([&] { return panels->currentCatalogue()["name"] == name; }, "the catalogue renamed");
    }

    ProgramHome home;
    std::filesystem::path trip;
    ProgramUnderTest program { home };
    std::optional<MainWindow> window;
    std::optional<BrowserPanels> panels;
    RealPointer pointer { program };
};

TEST_F(DragAndClipboard, TwoItemsDraggedOntoAnotherGroupMoveIntoIt)
{
    selectAAndB();
    dragWithThePointer("a", "Later");
    program.waitUntil([&] { return itemsOf("Later") == 3 && itemsOf("Content of Trip") == 1; },
        "a and b moved into Later");
    EXPECT_EQ(panels->currentCatalogue()["items"], 4);
}

TEST_F(DragAndClipboard, TwoItemsDraggedOntoACatalogueRowGoIntoThatCatalogue)
{
    makeCatalogue("Second");
    panels->clickNamed("Main Catalog");
    program.waitUntil([&] { return panels->currentCatalogue()["name"] == "Main Catalog"; }, "Main Catalog current");
    panels->enterGroup("Trip");
    panels->clickNamed("Content of Trip");
    program.waitUntil([&] { return panels->gridNames().size() == 3; }, "the items of Content of Trip in the grid");
    selectAAndB();
    dragWithThePointer("a", "Second");
    // The catalogue dropped on becomes the current one and holds copies of the two.
    program.waitUntil(
        [&] {
            json current = panels->currentCatalogue();
            return current["name"] == "Second" && current["items"] == 2 && panels->groups()["items"] == 2;
        },
        "a and b in Second");
    EXPECT_EQ(panels->gridNames(), (std::vector<std::string> { "a", "b" }));
    // Moved out of their group, still in their catalogue.
    panels->clickNamed("Main Catalog");
    program.waitUntil([&] { return panels->currentCatalogue()["name"] == "Main Catalog"; }, "Main Catalog current");
    EXPECT_EQ(itemsOf("Content of Trip"), 1);
    EXPECT_EQ(panels->currentCatalogue()["items"], 4);
}

TEST_F(DragAndClipboard, CopiedItemsArePastedIntoAnotherGroup)
{
    selectAAndB();
    window->key("c", { "ctrl" });
    panels->clickNamed("Later");
    program.waitUntil([&] { return panels->gridNames() == std::vector<std::string> { "d" }; }, "the item of Later");
    window->key("v", { "ctrl" });
    program.waitUntil([&] { return itemsOf("Later") == 3; }, "a and b pasted into Later");
    EXPECT_EQ(itemsOf("Content of Trip"), 3);
    EXPECT_EQ(panels->currentCatalogue()["items"], 4);
    program.waitUntil([&] { return panels->gridNames() == std::vector<std::string> { "a", "b", "d" }; },
        "the pasted items in the grid");
}

TEST_F(DragAndClipboard, AnItemDraggedOutReachesAnotherProgramAsItsFileURI)
{
    // The window made narrower with its grip, so that another program's window lies beside it.
    json before = window->description()["frame"];
    int right = before["x"].get<int>() + before["width"].get<int>() - 3;
    int bottom = before["y"].get<int>() + before["height"].get<int>() - 3;
    pointer.drag(right, bottom, right - 400, bottom);
    program.waitUntil([&] { return window->description()["frame"]["width"] == before["width"].get<int>() - 400; },
        "the window to follow the grip");
    window->waitUntilDrawn();
    int targetX = right - 400 + 100;
    orvel::test::DropTarget target(true, targetX, 300, "text/uri-list", VirtualDisplay::shared().name().c_str());
    ASSERT_NE(target.display, nullptr);
    auto served = std::async(std::launch::async, [&] { return target.serveDrag(); });

    auto [fromX, fromY] = onScreen(panels->waitForCell("a"));
    pointer.press(fromX, fromY);
    pointer.moveTo(targetX + 100, 375, 10);
    auto deadline = std::chrono::steady_clock::now() + 10s;
    // Released once the target has seen where the drag is.
    while (!target.positionSeen && std::chrono::steady_clock::now() < deadline)
        served.wait_for(10ms);
    pointer.release();
    EXPECT_TRUE(served.get());
    EXPECT_EQ(target.messages, "enter position drop");
    EXPECT_EQ(target.uris, "file://" + (trip / "a.png").string() + "\r\n");
    // The item stays where it was: a drag to another program copies.
    EXPECT_EQ(itemsOf("Content of Trip"), 3);
}

} // namespace
