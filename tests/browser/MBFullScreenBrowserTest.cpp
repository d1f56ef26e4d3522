#include "PlayerViewTestSupport.h"

#include "media/MediaTestSupport.h"
#include "platform/TemporaryFolder.h"
#include "render/GLTestSupport.h"

#include "browser/MBFullScreenBrowserController.h"
#include "browser/MBFullScreenController.h"
#include "browser/MBFullScreenPlayerController.h"
#include "browser/MBPlayerController.h"
#include "browser/MBPreviewContentSources.h"
#include "browser/MBPreviewController.h"
#include "browser/MediaBrowser.h"
#include "browser/MediaPlayerFloatingView.h"
#include "catalog/CatalogTestSupport.h"
#include "core/RWLockGuards.h"
#include "core/UndoManager.h"
#include "media/MediaServer.h"
#include "media/MediaView.h"
#include "platform/linux/Event.h"
#include "platform/linux/MenuItem.h"
#include "platform/linux/Window.h"
#include "render/Canvas.h"
#include "render/DefaultImage.h"
#include "ui/Button.h"
#include "ui/ColumnListView.h"
#include "ui/PopupButton.h"
#include "ui/PullDownMenu.h"
#include "ui/RootView.h"
#include "ui/ScrollView.h"
#include "ui/SearchField.h"
#include "ui/Slider.h"
#include "ui/SplitView.h"
#include "ui/TabView.h"

#include <memory>
#include <set>
#include <string>

using namespace orvel;
using namespace orvel::test;

namespace {

// Feeds the grid from one group held in a plain pointer. The pointer must be set before the grid
// is built and asks for rows.
class GroupSources : public MBPreviewContentSources {
public:
    void folderSelection(std::set<int>& selected) override { selected = { 0 }; }
    MediaBrowserGroup* currentLevel() override
    {
        // The caller receives a reference of its own, so one is added here; without it the
        // caller's release would take away the catalogue's.
        level->retain();
        return level;
    }
    MediaBrowserGroup* currentSelectedLevel() override { return nullptr; }
    std::vector<MediaBrowserGroup*> groups() override { return level->subgroups; }
    // The same prefix as the browser's in SetUp, so grid and full-screen browser share their
    // preference keys, such as "B1_MBFullScreenNavSplitViewOr".
    String preferencePrefix() override { return "B1_"; }

    MediaBrowserGroup* level { nullptr };
};

// Records what the ratings of the listed items were each time its write lock was let go.
class RecordingCatalogue : public MediaBrowserLibrary {
public:
    void unlock(bool write) override
    {
        // The ratings are copied before the base class lets the lock go. A rating changed only
        // after the unlock is therefore missing from that record, which is how tests tell a locked
        // change from a late one.
        if (write) {
            std::vector<int> rates;
            for (MediaBrowserFile* item : watched)
                rates.push_back(item->rate);
            ratesAtWriteUnlock.push_back(rates);
        }
        MediaBrowserLibrary::unlock(write);
    }
    // While this is empty, a write unlock still adds a record, but an empty one. Tests clear it
    // once they no longer compare ratings.
    std::vector<MediaBrowserFile*> watched;
    std::vector<std::vector<int>> ratesAtWriteUnlock;
};

// A browser window's grid of five pictures and its player pane, and the full-screen browser
// built in a 1600 x 900 tab.
class FullScreenBrowserTest : public PlayerPreferencesTest {
protected:
    void SetUp() override
    {
        PlayerPreferencesTest::SetUp();
        server = std::make_unique<MediaServerFixture>(std::vector<MediaService*> { new FakeMediaService });
        catalogue = new RecordingCatalogue;
        catalogue->setName("Fixture");
        catalogue->retain();
        catalogue->setLoadState(LibraryLoaded);
        MediaBrowserLibrary::setCurrentLibrary(catalogue);
        // The root group must be in place before the grid is made below, as the sources return it
        // as the current level.
        sources.level = catalogue->rootGroup();
        addGroup(catalogue, sources.level, "Trips", { "/m/a.jpg", "/m/b.jpg", "/m/c.jpg", "/m/d.jpg", "/m/e.jpg" });

        root = new RootView;
        root->retain();
        root->setFrame({ 0, 0, 2000, 1200 });
        panel = new View;
        panel->link(root);
        panel->setFrame({ 0, 0, 900, 500 });
        zone = new View;
        zone->link(root);
        zone->setFrame({ 900, 0, 1300, 400 });
        tab = new View;
        tab->link(root);
        tab->setFrame({ 0, 0, 1600, 900 });

        grid = std::make_unique<MBPreviewController>(&sources, panel);
        // Fills the grid's rows; item() and the row numbers in the tests refer to the result.
        grid->calibrate(false, false);
        browser.previewController = grid.get();
        browser.preferencePrefix = "B1_";
        // The pane's controller is given only the browser, so the zone and the prefix are set
        // before it is constructed.
        browser.playerZone = zone;
        pane = std::make_unique<MBPlayerController>(&browser);
        browser.playerController = pane.get();
    }
    void TearDown() override
    {
        // The controller is absent in a test that never calls build(), and the pane's player is
        // emptied in either case. Players drop their media first, while the controllers, the
        // catalogue and the media server still exist.
        if (fs) {
            for (MediaPlayerView* player : fs->players())
                player->setMedia(nullptr, nullptr);
        }
        pane->playerView->setMedia(nullptr, nullptr);
        // The full-screen controller refers to the browser with its grid and pane, so it goes
        // before them. The browser's pointers are cleared before their objects are destroyed, and
        // the views, the catalogue and the server follow.
        fs.reset();
        browser.playerController = nullptr;
        browser.previewController = nullptr;
        pane.reset();
        grid.reset();
        root->deleteAllSubViews();
        root->release();
        MediaBrowserLibrary::setCurrentLibrary(nullptr);
        catalogue->terminate();
        catalogue->release();
        server.reset();
        PlayerPreferencesTest::TearDown();
    }

    // Left to each test, so that preferences or the grid can be changed before the controller
    // reads them.
    void build() { fs = std::make_unique<MBFullScreenBrowserController>(&browser, tab); }
    // Looks the row up in the grid's present order, so the same number can mean another file once
    // items have left the grid.
    MediaBrowserFile* item(int row) { return grid->displayFiles()[size_t(row)]; }
    void select(std::set<int> rows) { fs->navigatorList->setMultiSelection(rows); }
    // Gives -1 for an empty player. The media pointer is read under the player's lock, since it
    // could otherwise change between the test and the use.
    static int shownID(MediaPlayerView* player)
    {
        ReadLockHold hold(player->mediaLock);
        return player->media ? player->media->urlID : -1;
    }
    // Hands the event straight to the controller with the list as sender, so no window or first
    // responder is needed.
    void key(const char* text)
    {
        Event event;
        event.type = KeyDown;
        event.key = text;
        fs->notifyKeyDown(fs->navigatorList, event);
    }
    // The result tells whether the controller took the command; false leaves it to others.
    bool command(int id) { return fs->notifyHandleMenuMessage(fs->navigatorList, -1, id, false); }

    std::unique_ptr<MediaServerFixture> server;
    RecordingCatalogue* catalogue { nullptr };
    GroupSources sources;
    RootView* root { nullptr };
    View* panel { nullptr };
    View* zone { nullptr };
    View* tab { nullptr };
    std::unique_ptr<MBPreviewController> grid;
    MediaBrowser browser;
    std::unique_ptr<MBPlayerController> pane;
    std::unique_ptr<MBFullScreenBrowserController> fs;
};

TEST_F(FullScreenBrowserTest, BuiltFromThePreferencesAndTheGridsRows)
{
    build();
    EXPECT_TRUE(fs->navigatorSplit->isSideBySide());
    EXPECT_DOUBLE_EQ(fs->navigatorSplit->position, 0.7);
    EXPECT_TRUE(fs->thumbnailModeButton->isDown());
    EXPECT_FALSE(fs->listModeButton->isDown());
    EXPECT_FALSE(fs->splitOrientationButton->isDown());
    EXPECT_EQ(fs->nObjects(fs->navigatorList), 5);
    EXPECT_EQ(fs->mainPlayer->superView(), fs->playersPane);

    // Pressing the list button raises the thumbnail one; the orientation button stacks the
    // panes and stores it, and the split position is written and read back.
    fs->listModeButton->setDown(true, true);
    EXPECT_FALSE(fs->thumbnailModeButton->isDown());
    fs->splitOrientationButton->setDown(true, true);
    EXPECT_FALSE(fs->navigatorSplit->isSideBySide());
    // 1 stands for stacked panes. The button press alone has stored it, before writePreferences()
    // is called.
    EXPECT_EQ(Preferences::integerValue("B1_MBFullScreenNavSplitViewOr", 0), 1);
    fs->navigatorSplit->setSplitPosition(0.4);
    fs->writePreferences();
    // The old controller must be gone before build(): make_unique would construct the new one in
    // the same tab before the assignment destroyed the old.
    fs.reset();
    build();
    EXPECT_FALSE(fs->navigatorSplit->isSideBySide());
    EXPECT_TRUE(fs->splitOrientationButton->isDown());
    EXPECT_NEAR(fs->navigatorSplit->position, 0.4, 0.01);
}

TEST_F(FullScreenBrowserTest, TheTopBarTakesTwoRowsAtAndBelow589Pixels)
{
    build();
    struct Case {
        float width;
        bool narrow;
        float listTop;
    } cases[] = { { 800, false, 52 }, { 589, true, 67 }, { 500, true, 67 }, { 590, false, 52 } };
    // 589 is the last narrow width and 590 the first wide one, and the list starts 15 pixels lower
    // when narrow. As 590 follows 500, the way back from two rows to one is covered too.
    for (const Case& c : cases) {
        fs->navigatorPane->setFrame({ 0, 0, c.width, 800 });
        EXPECT_EQ(fs->narrowTopBar, c.narrow) << c.width;
        EXPECT_EQ(fs->navigatorScroll->frame().top, c.listTop) << c.width;
    }
    fs->navigatorPane->setFrame({ 0, 0, 800, 800 });
    // At a width of 800 the button runs from 225 to 245 across and from 11 to 31 down, a square of
    // 20 pixels.
    EXPECT_EQ(fs->exitButton->frame(), (Rectangle { 779 - 554, 11, 779 - 534, 31 }));
}

TEST_F(FullScreenBrowserTest, ZoomGivesTheCellGeometryOfEachDisplayMode)
{
    build();
    struct Case {
        bool list;
        double zoom;
        int width, height;
    } cases[] = { { false, 0, 50, 45 }, { false, 0.5, 205, 184 }, { false, 1, 360, 324 }, { true, 0, 180, 20 },
        { true, 0.5, 215, 45 }, { true, 1, 250, 70 } };
    // Thumbnails are 50 + 310 * zoom wide and nine tenths of that high, cut to whole pixels: at
    // 0.5 the width is 205 and 184.5 becomes 184. List cells are 180 + 70 * zoom wide and 20 + 50
    // * zoom high, so 0.5 gives 215 by 45.
    for (const Case& c : cases) {
        (c.list ? fs->listModeButton : fs->thumbnailModeButton)->setDown(true, true);
        fs->zoomSlider->setDoubleValue(c.zoom, 0, true);
        EXPECT_EQ(fs->navigatorList->defaultColumnWidth, c.width);
        EXPECT_EQ(fs->navigatorList->rowHeight(), c.height);
        // The grid's own slider follows.
        EXPECT_EQ(grid->zoomSlider()->doubleValue(0), c.zoom);
    }
    // "+" and "-" step by 0.2 within 0 .. 1.
    fs->zoomSlider->setDoubleValue(0.9, 0, true);
    // 0.9 + 0.2 would be 1.1 and stops at 1; below, 0.1 - 0.2 stops at 0.
    key("+");
    EXPECT_EQ(fs->zoomSlider->doubleValue(0), 1.0);
    fs->zoomSlider->setDoubleValue(0.1, 0, true);
    key("-");
    EXPECT_EQ(fs->zoomSlider->doubleValue(0), 0.0);
}

TEST_F(FullScreenBrowserTest, UpToFourPlayersShowTheSelection)
{
    build();
    // Five rows are selected but only the first four are shown: one in the main player and three
    // in extra ones.
    select({ 0, 1, 2, 3, 4 });
    ASSERT_EQ(fs->extraPlayers.size(), 3u);
    std::vector<int> shown;
    for (MediaPlayerView* player : fs->players())
        shown.push_back(shownID(player));
    // players() lists the main player first and then the extra ones, in the order of the selected
    // rows.
    EXPECT_EQ(shown, (std::vector<int> { item(0)->urlID(), item(1)->urlID(), item(2)->urlID(), item(3)->urlID() }));
    ASSERT_EQ(fs->playerSplits.size(), 1u);
    auto* outer = fs->playerSplits[0];
    EXPECT_FALSE(outer->isSideBySide());

    // Three stacked, the top one in a third of the height.
    select({ 1, 2, 3 });
    ASSERT_EQ(fs->extraPlayers.size(), 2u);
    EXPECT_NEAR(fs->playerSplits[0]->position, 0.33, 1e-9);
    EXPECT_EQ(shownID(fs->mainPlayer), item(1)->urlID());

    // A selected row past the end leaves its pane without a player.
    select({ 3, 7 });
    EXPECT_TRUE(fs->extraPlayers.empty());
    EXPECT_EQ(shownID(fs->mainPlayer), item(3)->urlID());

    // Back to no selection: no grid, the main player inset in the pane, keeping its media.
    select({ 0, 1, 2, 3 });
    std::vector<MediaPlayerView*> extras = fs->extraPlayers;
    select({});
    EXPECT_TRUE(fs->playerSplits.empty());
    EXPECT_EQ(fs->mainPlayer->superView(), fs->playersPane);
    Rectangle pane = fs->playersPane->frame();
    // The pane's frame is given in its parent's coordinates and the player's in the pane's own, so
    // the pane's width and height are computed first and the margin of 11 is taken from those.
    EXPECT_EQ(fs->mainPlayer->frame(), (Rectangle { 11, 11, pane.right - pane.left - 11, pane.bottom - pane.top - 11 }));
    EXPECT_EQ(shownID(fs->mainPlayer), item(0)->urlID());
}

TEST_F(FullScreenBrowserTest, SelectionMovesWrapOrStopAndSpacePlaysEveryPlayer)
{
    build();
    // Right after building, the next row is row 0. From there one step back wraps to row 4, and
    // one step forward returns to row 0.
    fs->nextSelection();
    int i = -1;
    fs->navigatorList->selection(i);
    EXPECT_EQ(i, 0);
    fs->previousSelection();
    fs->navigatorList->selection(i);
    EXPECT_EQ(i, 4);
    fs->nextSelection();
    fs->navigatorList->selection(i);
    EXPECT_EQ(i, 0);

    select({});
    // Unlike nextSelection(), this goes to row 1 when nothing is selected, and it does not wrap:
    // row 4 stays row 4.
    fs->advanceSelection(1.0);
    fs->navigatorList->selection(i);
    EXPECT_EQ(i, 1);
    select({ 4 });
    fs->advanceSelection(1.0);
    fs->navigatorList->selection(i);
    EXPECT_EQ(i, 4);
    fs->advanceSelection(-1.0);
    fs->navigatorList->selection(i);
    EXPECT_EQ(i, 3);

    select({ 0, 1 });
    key(" ");
    for (MediaPlayerView* player : fs->players())
        EXPECT_EQ(player->timeRate(), 1.0);
    // One player is stopped by hand, so the states are mixed when the second space comes. All must
    // end at rate 0; switching each player on its own would start the stopped one again.
    fs->extraPlayers[0]->stop();
    key(" ");
    for (MediaPlayerView* player : fs->players())
        EXPECT_EQ(player->timeRate(), 0.0);
}

TEST_F(FullScreenBrowserTest, RatingsRejectionAndTheirMenus)
{
    build();
    select({ 0, 1 });
    catalogue->watched = { item(0), item(1) };
    key("3");
    EXPECT_EQ(item(0)->rate, 3);
    EXPECT_EQ(item(1)->rate, 3);
    // Given under the catalogue's write lock.
    ASSERT_FALSE(catalogue->ratesAtWriteUnlock.empty());
    // The last write unlock already finds both items at 3, so the whole selection was rated before
    // the lock was let go.
    EXPECT_EQ(catalogue->ratesAtWriteUnlock.back(), (std::vector<int> { 3, 3 }));
    catalogue->watched.clear();
    // An event with an empty key text has to be tolerated without reading a first character from
    // it.
    key("");
    key("0");
    EXPECT_EQ(item(0)->rate, 0);

    // Makes the selection mixed, with ratings 0, 0 and 3. The command gives the whole selection 3
    // stars, and this item keeps them to the end of the test.
    item(2)->rate = 3;
    select({ 0, 1, 2 });
    EXPECT_TRUE(command(-212));
    EXPECT_EQ(item(0)->rate, 3);
    select({ 0, 1 });
    EXPECT_TRUE(command(-233));
    // An id the controller does not know is reported as not handled.
    EXPECT_FALSE(command(-100));

    // Rejected items leave the grid; "Do Not Reject" brings both back at 0 stars.
    grid->setShowRejected(true);
    grid->calibrate(false, false);
    // The rows are found by their negative rating, because items have left and re-entered the grid
    // and earlier row numbers may no longer fit.
    std::set<int> rejected;
    for (int row = 0; row < int(grid->displayFiles().size()); ++row) {
        if (item(row)->rate < 0)
            rejected.insert(row);
    }
    EXPECT_EQ(rejected.size(), 2u);
    select(rejected);
    // As a key equivalent reaches it: through the navigator, its first responder.
    fs->navigatorList->handleMenuMessage(-236);
    // Items 0 and 1 went from 3 stars to rejected and return with 0, while item 2 was never
    // rejected. Exactly one file with 3 stars must therefore remain; two more would mean that the
    // old ratings had come back.
    int threeStars = 0;
    for (MediaBrowserFile* file : grid->displayFiles()) {
        EXPECT_GE(file->rate, 0);
        threeStars += file->rate == 3;
    }
    EXPECT_EQ(threeStars, 1);

    // Every selection command is disabled without a selection.
    MenuItem reject(-233, "Reject", false, 0, 0, orvel_LanguageAny);
    MenuItem other(-500, "Other", false, 0, 0, orvel_LanguageAny);
    select({});
    // The return value says that the item belongs to this controller, and the enabled flag says
    // whether it can be used now. A disabled command still returns true, while a foreign id
    // returns false.
    EXPECT_TRUE(fs->notifyUpdateMenuItem(fs->navigatorList, -1, &reject, false));
    EXPECT_FALSE(reject.enabled);
    select({ 1 });
    EXPECT_TRUE(fs->notifyUpdateMenuItem(fs->navigatorList, -1, &reject, false));
    EXPECT_TRUE(reject.enabled);
    EXPECT_FALSE(fs->notifyUpdateMenuItem(fs->navigatorList, -1, &other, false));
}

TEST_F(FullScreenBrowserTest, TheContextualMenuFollowsTheDisplayMode)
{
    build();
    auto ids = [&](int index) {
        // The menu is announced before its items are asked for, so the controller can prepare for
        // the clicked index.
        fs->notifyContextualMenuWillBegin(fs->navigatorList, index);
        std::vector<int> found;
        for (const MenuItem& m : fs->contextualMenuItems(index))
            found.push_back(m.menuID);
        return found;
    };
    // An index of -1 means no cell, which leaves the two display commands. On a cell further
    // commands follow, with 0 between the groups, and list mode inserts the group from -210 to
    // -235.
    EXPECT_EQ(ids(-1), (std::vector<int> { -103, -104 }));
    EXPECT_EQ(ids(2), (std::vector<int> { -103, -104, 0, -215, -216, -217, -218, -219, -232 }));
    fs->listModeButton->setDown(true, true);
    EXPECT_EQ(ids(2),
        (std::vector<int> { -103, -104, 0, -210, -211, -212, -213, -214, -235, 0, -215, -216, -217, -218, -219, -232 }));
}

TEST_F(FullScreenBrowserTest, StarsOfAListCellRateTheItemWithAnUndoStep)
{
    build();
    fs->listModeButton->setDown(true, true);
    Canvas* star = GetDefaultImage(StarImage);
    ASSERT_NE(star, nullptr);
    const float w = float(star->width());
    const float h = float(star->height());
    const Rectangle cell { 0, 0, 300, 70 };
    // Five stars, each with a gap of 2, end 9 pixels before the right edge. With a star 13 wide
    // the row would start at 300 - 75 - 9 = 216, and starX(2) would be 216 + 30 + 1 = 247.
    const float x0 = 300 - 5 * (w + 2) - 9;
    // The stars end 6 pixels above the bottom of the 70-pixel cell; the added 1 puts the click
    // just inside them.
    const int y = int(70 - h - 6 + 1);
    auto starX = [&](int k) { return int(x0 + float(k) * (w + 2) + 1); };
    MediaBrowserFile* target = item(1);
    catalogue->watched = { target };
    // Building and switching the mode may have recorded unlocks already. They are dropped, so that
    // only those of the click are compared.
    catalogue->ratesAtWriteUnlock.clear();

    // False means that the click was used up as a rating and must not select the cell. Star index
    // 2 is the third star, hence 3.
    EXPECT_FALSE(fs->validateCellClick(fs->navigatorList, target, cell, starX(2), y));
    EXPECT_EQ(target->rate, 3);
    // Set under the write lock: every write the click made, the grid's storing of the
    // record included, already sees the new rating.
    ASSERT_FALSE(catalogue->ratesAtWriteUnlock.empty());
    for (const std::vector<int>& rates : catalogue->ratesAtWriteUnlock)
        EXPECT_EQ(rates, (std::vector<int> { 3 }));
    catalogue->watched.clear();
    EXPECT_FALSE(fs->validateCellClick(fs->navigatorList, target, cell, starX(0), y));
    EXPECT_EQ(target->rate, 1);
    // A click on the star that equals the present rating takes the rating away, from 1 to 0.
    EXPECT_FALSE(fs->validateCellClick(fs->navigatorList, target, cell, starX(0), y));
    EXPECT_EQ(target->rate, 0);
    UndoManager* undo = UndoManager::currentUndoManager();
    ASSERT_NE(undo, nullptr);
    // Each click has its own step: undoing the last one brings back 1, not the rating from before
    // all the clicks.
    undo->undo();
    EXPECT_EQ(target->rate, 1);
    undo->release();

    // Beside the stars, on a cell of 62 pixels, on a rejected item or in thumbnail mode:
    // an ordinary click.
    EXPECT_TRUE(fs->validateCellClick(fs->navigatorList, target, cell, 5, y));
    EXPECT_TRUE(fs->validateCellClick(fs->navigatorList, target, { 0, 0, 300, 62 }, starX(2), int(62 - h - 6 + 1)));
    target->rate = -1;
    EXPECT_TRUE(fs->validateCellClick(fs->navigatorList, target, cell, starX(2), y));
    // Back to an ordinary rating, so that the thumbnail mode alone accounts for the next result.
    target->rate = 0;
    fs->thumbnailModeButton->setDown(true, true);
    EXPECT_TRUE(fs->validateCellClick(fs->navigatorList, target, cell, starX(2), y));
    EXPECT_EQ(target->rate, 0);
}

TEST_F(FullScreenBrowserTest, EnteringAndLeavingCarryTheSelectionAndThePanesPlayer)
{
    build();
    grid->listView()->setMultiSelection({ 2 });
    pane->displayFile(item(2), false);
    // The pointer is kept to show that the very same media object moves to the main player,
    // instead of the file being opened a second time.
    Media* shown = pane->playerView->media;
    fs->reflectNavigatorState();
    std::set<int> rows;
    fs->navigatorList->getMultiSelection(rows);
    EXPECT_EQ(rows, (std::set<int> { 2 }));
    EXPECT_EQ(fs->mainPlayer->media, shown);
    EXPECT_EQ(pane->playerView->media, nullptr);

    select({ 3, 4 });
    // Leaving passes the main player's media to the pane and the selected rows to the grid. The
    // extra players have no counterpart there, so they are emptied.
    fs->willExitFullScreen();
    grid->listView()->getMultiSelection(rows);
    EXPECT_EQ(rows, (std::set<int> { 3, 4 }));
    EXPECT_EQ(fs->mainPlayer->media, nullptr);
    EXPECT_EQ(shownID(pane->playerView), item(3)->urlID());
    EXPECT_EQ(shownID(fs->extraPlayers[0]), -1);
}

TEST_F(FullScreenBrowserTest, AWithdrawnFileStopsInTheMainAndTheExtraPlayers)
{
    build();
    // The main player holds item 0 and the extra ones items 1 and 2. Withdrawing item 1 empties
    // its player only; the others neither close up nor change their media.
    select({ 0, 1, 2 });
    fs->notifyMBFileShouldNotBeUsed(item(1)->urlID());
    EXPECT_EQ(shownID(fs->extraPlayers[0]), -1);
    EXPECT_EQ(shownID(fs->extraPlayers[1]), item(2)->urlID());
    fs->notifyMBFileShouldNotBeUsed(item(0)->urlID());
    EXPECT_EQ(shownID(fs->mainPlayer), -1);
}

TEST_F(FullScreenBrowserTest, ThePlayerEnteredFromTheBrowserStepsItsSelectionAndReturnsToIt)
{
    ORVEL_REQUIRE_GL();
    MBFullScreenController* controller = browser.fullScreenController;
    // Sends keys through the full-screen window, so they travel by way of the first responder,
    // unlike the fixture's key().
    auto press = [&](const char* name) {
        Event event;
        event.type = KeyDown;
        event.key = name;
        controller->fullScreenWindow->keyEvent(event);
    };
    grid->listView()->setMultiSelection({ 1 });
    browser.handleMenuMessage(MBFullScreenController::fullScreenBrowserCommand);
    ASSERT_EQ(controller->mode(), MBFullScreenBrowser);
    MBFullScreenBrowserController* navigator = controller->browserController;
    EXPECT_EQ(shownID(navigator->mainPlayer), item(1)->urlID());
    // Without the list as first responder, keys pressed in the new window would not reach the
    // navigator.
    EXPECT_EQ(navigator->navigatorList->rootView()->firstResponder(), navigator->navigatorList);

    // The main player's full-screen button.
    navigator->mainPlayer->fullScreenButton->setDown(true, false);
    // The button is put down silently and acts when it is let up, as with a mouse click.
    navigator->mainPlayer->fullScreenButton->setDown(false, true);
    ASSERT_EQ(controller->mode(), MBFullScreenPlayer);
    MediaPlayerFloatingView* panel = controller->playerController->floatingView;
    EXPECT_EQ(panel->media ? panel->media->urlID : -1, item(1)->urlID());
    // The player steps through the navigator's rows: from 1 to 2, then twice back to 0.
    press("RIGHTARROW");
    EXPECT_EQ(panel->media ? panel->media->urlID : -1, item(2)->urlID());
    press("LEFTARROW");
    press("LEFTARROW");
    EXPECT_EQ(panel->media ? panel->media->urlID : -1, item(0)->urlID());

    // Escape goes back to the navigator with the media, a second one leaves full screen and
    // hands the selection to the grid.
    press("ESCAPE");
    EXPECT_EQ(controller->mode(), MBFullScreenBrowser);
    EXPECT_EQ(controller->tabView->currentTabIndex(), 0);
    // The navigator shows the file last stepped to, item 0, and not item 1, with which the player
    // was entered.
    EXPECT_EQ(shownID(navigator->mainPlayer), item(0)->urlID());
    press("ESCAPE");
    EXPECT_EQ(controller->mode(), MBFullScreenNone);
    // The grid was left with row 1 selected and now gets row 0, so steps made inside the player
    // reach the browser window as well.
    std::set<int> rows;
    grid->listView()->getMultiSelection(rows);
    EXPECT_EQ(rows, (std::set<int> { 0 }));
    EXPECT_EQ(shownID(pane->playerView), item(0)->urlID());

    // The window and its controllers go before the grid they show.
    delete browser.fullScreenController;
    // A new controller takes the place of the deleted one, so the browser, which outlives this
    // test body, does not keep a dangling pointer.
    browser.fullScreenController = new MBFullScreenController(&browser);
    Window::mainThreadPeriodical();
}

} // namespace
