/*
 * Runs the preview grid in a real window and works it with mouse events: items dragged onto
 * another view, items dragged out to another program, and the context menu of a cell. A drop
 * inside the window moves the items out of the group they were shown from, while a drag that
 * leaves the window copies them out as file addresses and ends inside as aborted. The current
 * catalogue, the undo manager and the preferences are global, so the fixture sets them before the
 * controller is built and takes them back after it is gone. The tests need a display and OpenGL.
 */
#include "render/GLTestSupport.h"

#include "platform/SDLWindowEvents.h"
#include "platform/TemporaryFolder.h"

#include "core/Preferences.h"
#include "browser/MBPreviewContentSources.h"
#include "browser/MBPreviewController.h"
#include "catalog/CatalogTestSupport.h"
#include "core/UndoManager.h"
#include "media/MediaServer.h"
#include "platform/linux/ApplicationNames.h"
#include "platform/linux/XdndDragSource.h"
#include "ui/ColumnListView.h"
#include "ui/DragProbeView.h"
#include "ui/PullDownMenu.h"
#include "platform/linux/MenuItem.h"

#include "platform/XdndTestPeers.h"

#include <future>
#include <memory>

using namespace orvel;
using namespace orvel::test;

namespace {

// Answers the grid from fields the test sets. Calls to setFolderLevel are merely counted, which
// shows whether the grid put its level back after a drag.
class FolderSources : public MBPreviewContentSources {
public:
    void folderSelection(std::set<int>& selected) override { selected = rows; }
    MediaBrowserGroup* currentLevel() override
    {
        if (level)
            level->retain();
        // Goes out with a reference for the caller, as retained above when there is a level.
        return level;
    }
    MediaBrowserGroup* currentSelectedLevel() override { return nullptr; }
    std::vector<MediaBrowserGroup*> groups() override { return listed; }
    void setFolderLevel(MediaBrowserGroup*) override { ++levelsRestored; }

    std::set<int> rows;
    MediaBrowserGroup* level { nullptr };
    std::vector<MediaBrowserGroup*> listed;
    int levelsRestored { 0 };
};

// The grid built in the left half of a real window of 800 x 400 at (100, 100), showing the
// group Trips of two items in list mode; a view on the right takes catalogue items.
class GridWindowTest : public ::testing::Test, protected SDLWindowEvents {
protected:
    void SetUp() override
    {
        ORVEL_REQUIRE_GL();
        setenv("HOME", home.path().c_str(), 1);
        setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        setApplicationNames("Quillframe", "Tessaly");
        Preferences::init();
        MediaServer::cleanup();
        // Menu commands are undone through the current undo manager, so there has to be one before
        // a command runs.
        UndoManager::setCurrentUndoManager(new UndoManager);
        catalogue = newCatalogue("Fixture");
        catalogue->setLoadState(LibraryLoaded);
        MediaBrowserLibrary::setCurrentLibrary(catalogue);
        trips = addGroup(catalogue, catalogue->rootGroup(), "Trips", { "/photos/a.jpg", "/photos/b.jpg" });
        sources.level = catalogue->rootGroup();
        sources.listed = catalogue->rootGroup()->subgroups;
        sources.rows = { 0 };

        window = new orvel::Window;
        // The rectangle gives left, top, right and bottom, which makes 800 x 400.
        window->init({ 100, 100, 900, 500 }, "grid", WindowTypeNormal, true, 0, 0);
        ASSERT_NE(window->nativeWindow(), nullptr);
        root = window->rootView();
        root->setFrame({ 0, 0, 800, 400 });
        panel = new View;
        panel->link(root);
        panel->setFrame({ 0, 0, 400, 400 });
        grid = std::make_unique<MBPreviewController>(&sources, panel);
        // The target covers 500 to 800 and the panel 0 to 400, so a point over one is never over
        // the other. It accepts nothing but catalogue items.
        target = new DragProbeView("target", { 500, 0, 800, 400 }, log);
        target->setDropAcceptedTypes({ MediaBrowserFile::classTypeAsID() });
        target->link(root);
        root->renderThreadSpendTime();
        drain();
    }
    void TearDown() override
    {
        // When SetUp stopped at the GL requirement, there is no window and nothing else to take
        // down.
        if (!window)
            return;
        // A test that failed halfway can leave a drag running. It is ended while the grid and the
        // target it refers to still exist.
        root->finishDrag(true, nullptr, nullptr);
        root->finishAnyAbortingDrag();
        target->forgetDropped();
        // The controller has to go before the window that holds its panel, and before the
        // catalogue whose items it shows.
        grid.reset();
        window->die();
        orvel::Window::mainThreadPeriodical();
        MediaBrowserLibrary::setCurrentLibrary(nullptr);
        UndoManager::setCurrentUndoManager(nullptr);
        catalogue->terminate();
        catalogue->release();
        Preferences::cleanup();
    }

    void button(bool down, int x, int y) { SDLWindowEvents::button(down, SDL_BUTTON_LEFT, x, y); }
    // The left button is reported as held, so that the move counts as part of a drag.
    void motion(int x, int y) { SDLWindowEvents::motion(x, y, SDL_BUTTON_LMASK); }
    // Both items selected, a press on the first one's cell and a move that starts the drag.
    void startDraggingBoth()
    {
        // The press on one of two selected cells must keep both selected, or the drag would carry
        // a single item.
        grid->listView()->setMultiSelection(std::set<int> { 0, 1 });
        // The cell's rectangle is relative to the list, so the list's own place is added. Another
        // 20 each way puts the press inside the cell, and the pointer then travels 20 to the right
        // in two moves.
        Rectangle cell = grid->listView()->indexToCellRect(0);
        Rectangle list = grid->listView()->absRect();
        int x = int(list.left + cell.left) + 20;
        int y = int(list.top + cell.top) + 20;
        button(true, x, y);
        motion(x + 10, y);
        motion(x + 20, y);
        ASSERT_TRUE(root->dragInProgress());
        ASSERT_TRUE(grid->dragInProgress());
    }
    // Display names in the order of the group's files, parted by blanks: "a b" while Trips is
    // complete and "" once it is empty.
    std::string names(MediaBrowserGroup* group)
    {
        std::string text;
        for (auto& [urlID, item] : group->files())
            text.append(text.empty() ? "" : " ").append(item->displayName().asCString());
        return text;
    }

    TemporaryFolder home;
    MediaBrowserLibrary* catalogue { nullptr };
    MediaBrowserGroup* trips { nullptr };
    FolderSources sources;
    RootView* root { nullptr };
    View* panel { nullptr };
    std::unique_ptr<MBPreviewController> grid;
    DragProbeView* target { nullptr };
    DragLog log;
};

TEST_F(GridWindowTest, ItemsDroppedOnAnotherViewLeaveTheGroupTheyWereShownFrom)
{
    startDraggingBoth();
    // The pointer is moved over the target before the button goes up, so that the target is the
    // view under the drag at the release.
    motion(600, 200);
    motion(610, 200);
    button(false, 610, 200);
    EXPECT_FALSE(grid->dragInProgress());
    ASSERT_EQ(target->dropped.size(), 2u);
    EXPECT_EQ(names(trips), "");
    grid->lock();
    EXPECT_TRUE(grid->displayFiles().empty());
    grid->unlock();
    // The drag was completed, so there was nothing to put back.
    EXPECT_EQ(sources.levelsRestored, 0);
}

TEST_F(GridWindowTest, ItemsDraggedOutOfTheWindowReachAnotherProgramAndStayInTheirGroup)
{
    DropTarget other(true, 1000, 600);
    Pointer hand;
    ASSERT_NE(other.display, nullptr);
    ASSERT_NE(hand.display, nullptr);
    // This point lies outside the test's window, which ends at (900, 500), and outside the other
    // one. The button is pressed on the display's own pointer here, besides the events
    // startDraggingBoth sends, because the outgoing drag follows that pointer.
    hand.moveTo(1300, 850);
    hand.button(true);
    startDraggingBoth();
    // Five above the window's upper edge: here the window's own drag ends and the one between
    // programs begins.
    motion(200, -5);
    EXPECT_FALSE(root->dragInProgress());
    // The pointer must not move on before the outgoing drag has taken it over, or the way to the
    // other window would be lost.
    ASSERT_TRUE(hand.waitUntilTakenOver());
    hand.moveTo(1050, 650);
    // The receiving side answers on its own thread, since this one still has to release the button
    // while the two sides talk.
    auto served = std::async(std::launch::async, [&] { return other.serveDrag(); });
    Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
    // The button may go up only after the other window has seen the drag over it. The wait ends
    // after 10 seconds at the latest, and the checks below then fail instead of hanging.
    while (!other.positionSeen && Clock::now() < deadline)
        served.wait_for(std::chrono::milliseconds(10));
    hand.button(false);
    EXPECT_TRUE(served.get());
    EXPECT_EQ(XdndDragSource::waitForEnd(), XdndDragSource::Outcome::Dropped);
    // A URI list ends each address with a carriage return and a line feed, the last one too.
    EXPECT_EQ(other.uris, "file:///photos/a.jpg\r\nfile:///photos/b.jpg\r\n");

    // Inside, the drag ends as aborted once its image slid back: nothing leaves the group and
    // the grid shows what it showed.
    drain();
    root->finishAnyAbortingDrag();
    EXPECT_FALSE(grid->dragInProgress());
    EXPECT_EQ(names(trips), "a b");
    // An aborted drag puts the folder level back once, where a completed one leaves the count at
    // 0.
    EXPECT_EQ(sources.levelsRestored, 1);
    std::set<int> selection;
    grid->listView()->getMultiSelection(selection);
    EXPECT_EQ(selection, (std::set<int> { 0, 1 }));
}

} // namespace

namespace {

// An open menu is a direct child of the root view. Null means that none is open.
PullDownMenu* openMenu(RootView* root)
{
    for (View* view : root->subViews()) {
        if (auto* menu = dynamic_cast<PullDownMenu*>(view))
            return menu;
    }
    return nullptr;
}

TEST_F(GridWindowTest, ARightPressOpensTheCellsMenuAndItsCommandsRunThroughTheList)
{
    // The first row is selected beforehand, so that the press on the second one has a selection to
    // replace.
    grid->listView()->setMultiSelection(std::set<int> { 0 });
    Rectangle cell = grid->listView()->indexToCellRect(1);
    Rectangle list = grid->listView()->absRect();
    int x = int(list.left + cell.left) + 20;
    int y = int(list.top + cell.top) + 20;
    // The press selects the cell under it first.
    SDLWindowEvents::button(true, SDL_BUTTON_RIGHT, x, y);
    PullDownMenu* menu = openMenu(root);
    ASSERT_NE(menu, nullptr);
    // Separators share the id 0, so they come down to one entry here.
    std::map<int, bool> enabled;
    for (const MenuItem& item : menu->items())
        enabled[item.menuID] = item.enabled;
    // The items were copied while the button was down, so the checks do not depend on what the
    // release does to the menu.
    SDLWindowEvents::button(false, SDL_BUTTON_RIGHT, x, y);
    std::set<int> selection;
    grid->listView()->getMultiSelection(selection);
    EXPECT_EQ(selection, (std::set<int> { 1 }));
    // Looking up an id the menu lacks adds it as false, so this fails for an absent command as
    // well as for a disabled one.
    for (int id : { -208, -209, -228, -101, -100, -105, -227, -103, -104, -207, -200, -202, -239, -212, -233, -215,
             -229 })
        EXPECT_TRUE(enabled[id]) << id;
    EXPECT_FALSE(enabled[0]) << "separators";
    // Asked with count because the index operator would add the id. This command must be absent,
    // not just disabled.
    EXPECT_EQ(enabled.count(-251), 0u);

    // The command goes to the selected item alone: b.jpg gets a rate of 3.
    grid->listView()->handleContextualMenuMessage(-212);
    EXPECT_EQ(itemOf(catalogue, "/photos/b.jpg")->rate, 3);
    grid->listView()->handleContextualMenuMessage(-227);
    EXPECT_EQ(names(trips), "a");
    // The manager comes with a reference, which is given back after use. One undo reverts the
    // latest command, the one that took b.jpg out of the group.
    UndoManager* undo = UndoManager::currentUndoManager();
    undo->undo();
    undo->release();
    EXPECT_EQ(names(trips), "a b");
}

} // namespace
