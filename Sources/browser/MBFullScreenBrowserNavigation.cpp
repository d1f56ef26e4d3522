/*
 * Runs the full-screen browser once its views exist. Questions about rows go to the preview grid,
 * so the navigator and the grid share row numbers and a selection can be copied between them as
 * plain indices. A selection change leads to rebuildPlayers, which arranges one to four players
 * and gives them their media. Controls of the top bar arrive through handle, which passes them to
 * the matching control of the grid and updates the navigator. reflectNavigatorState copies the
 * grid's state on the way in, and willExitFullScreen hands player and selection back on the way
 * out.
 */
#include "browser/MBFullScreenBrowserController.h"

#include "browser/MBFullScreenController.h"
#include "browser/MBPlayerController.h"
#include "browser/MBPreviewByTextCell.h"
#include "browser/MBPreviewCell.h"
#include "browser/MBPreviewController.h"
#include "browser/MBPreviewMediaKeeperCache.h"
#include "browser/MediaBrowser.h"
#include "browser/MediaPlayerView.h"
#include "catalog/GetCurrentLibraryAutoRelease.h"
#include "catalog/MediaBrowserFile.h"
#include "catalog/MediaBrowserLibrary.h"
#include "core/MenuMessage.h"
#include "core/Preferences.h"
#include "core/RWLockGuards.h"
#include "media/Media.h"
#include "media/MediaServer.h"
#include "platform/linux/ApplicationService.h"
#include "platform/linux/Event.h"
#include "platform/linux/Workspace.h"
#include "ui/Button.h"
#include "ui/ColumnListView.h"
#include "ui/ControlMessage.h"
#include "ui/PopupButton.h"
#include "ui/RootView.h"
#include "ui/SearchField.h"
#include "ui/Slider.h"
#include "ui/SplitView.h"

#include <algorithm>

namespace orvel {

namespace {

constexpr const char* orientationKey = "MBFullScreenNavSplitViewOr";

// The media of the item, turned by its catalogue orientation; retained, or null.
Media* mediaOf(MediaBrowserFile* item)
{
    MediaServer* server = MediaServer::server();
    Media* media = server ? server->getMedia(item->urlID(), 0) : nullptr;
    if (media) {
        // The catalogue's orientation is written into the media itself and announced, so other
        // users of the same media object see the turn as well.
        media->orientation = SimpleRenderTransform(item->orientation);
        media->broadcastChange();
    }
    return media;
}

String prefixed(String prefix, const char* key)
{
    prefix += key;
    return prefix;
}

bool isDown(Button* button) { return button && button->isDown(); }

} // namespace

// The data source: the grid's rows.

void MBFullScreenBrowserController::lock()
{
    if (MBPreviewController* g = grid())
        g->lock();
}

void MBFullScreenBrowserController::unlock()
{
    if (MBPreviewController* g = grid())
        g->unlock();
}

int MBFullScreenBrowserController::nObjects(ColumnListView* list)
{
    MBPreviewController* g = grid();
    return g ? g->nObjects(list ? list : navigatorList) : 0;
}

// The callers here release each non-null object they get, so the grid has to hand it out with a
// reference for them.
Object* MBFullScreenBrowserController::object(ColumnListView* list, int index)
{
    MBPreviewController* g = grid();
    return g ? g->object(list ? list : navigatorList, index) : nullptr;
}

void MBFullScreenBrowserController::objectsReplacedBy(ColumnListView* list, const std::vector<Object*>& objects)
{
    if (MBPreviewController* g = grid())
        g->objectsReplacedBy(list, objects);
}

void MBFullScreenBrowserController::notifySelectionChanged(ColumnListView*) { rebuildPlayers(); }

void MBFullScreenBrowserController::notifyDragWillStart(ColumnListView* list)
{
    if (MBPreviewController* g = grid())
        g->notifyDragWillStart(list);
}

void MBFullScreenBrowserController::notifyDragDidEnd(ColumnListView* list, bool flag)
{
    if (MBPreviewController* g = grid())
        g->notifyDragDidEnd(list, flag);
}

// Players.

void MBFullScreenBrowserController::displayFile(int playerIndex, MediaBrowserFile* file, bool play)
{
    lock();
    MediaPlayerView* player = nullptr;
    // Index 0 is the main player and index 1 is extraPlayers[0]. An index past the last extra
    // player leaves player null, and nothing is shown.
    if (playerIndex - 1 < 0)
        player = mainPlayer;
    else if (size_t(playerIndex - 1) < extraPlayers.size())
        player = extraPlayers[size_t(playerIndex - 1)];
    if (player && file) {
        Media* media = mediaOf(file);
        player->setMedia(media, nullptr);
        if (play) {
            player->gotoStart();
            player->play();
        }
        // Gives back the reference that mediaOf returned.
        if (media)
            media->release();
    }
    unlock();
}

// Fits the number of players to the navigator's selection. Up to one row uses the main player
// alone, more rows use a grid of at most four panes. With an empty selection the main player keeps
// the media it has.
void MBFullScreenBrowserController::rebuildPlayers()
{
    std::set<int> rows;
    navigatorList->getMultiSelection(rows);
    lock();
    // The extra players let go of their media before the list is cleared, because afterwards
    // nothing here points to them any more.
    for (MediaPlayerView* player : extraPlayers) {
        if (player != mainPlayer)
            player->setMedia(nullptr, nullptr);
    }
    extraPlayers.clear();
    if (rows.size() <= 1) {
        if (!playerSplits.empty()) {
            // The main player sits inside the split views at this point. It is moved back to the
            // players pane before they are unlinked, and the extra reference keeps it alive while
            // it changes parents.
            mainPlayer->retain();
            mainPlayer->link(playersPane);
            mainPlayer->release();
            inset(mainPlayer, playersPane);
            playerSplits.front()->unlink();
            playerSplits.clear();
        }
        if (rows.size() == 1) {
            if (Object* item = object(navigatorList, *rows.begin())) {
                displayFile(0, static_cast<MediaBrowserFile*>(item), autoPlay());
                item->release();
            }
        }
        unlock();
        return;
    }
    // This reference spans the time between unlinking the player and linking it into its new pane;
    // it is given up at the end of the method.
    mainPlayer->retain();
    mainPlayer->unlink();
    if (!playerSplits.empty()) {
        playerSplits.front()->unlink();
        playerSplits.clear();
    }
    // The set is sorted, so with six selected rows the four lowest are shown, in row order.
    const int k = std::min(int(rows.size()), 4);
    const int n = nObjects(navigatorList);
    std::vector<View*> panes = buildPlayersGrid(k);
    mainPlayer->link(panes[0]);
    inset(mainPlayer, panes[0]);
    auto row = rows.begin();
    for (size_t j = 0; j < panes.size() && row != rows.end(); ++j, ++row) {
        // The selection can name rows that the grid no longer has. Such a row still uses up its
        // pane, which then stays without an extra player, or leaves the main player's media as it
        // was for the first pane.
        if (*row >= n)
            continue;
        MediaPlayerView* player = j == 0 ? mainPlayer : newPlayer(panes[j]);
        if (j > 0)
            extraPlayers.push_back(player);
        auto* item = static_cast<MediaBrowserFile*>(object(navigatorList, *row));
        if (!item)
            continue;
        Media* media = mediaOf(item);
        player->setMedia(media, nullptr);
        if (autoPlay())
            player->setTimeRate(1.0);
        if (media)
            media->release();
        item->release();
    }
    mainPlayer->release();
    unlock();
}

void MBFullScreenBrowserController::enterMediaPlayerFullScreen(MediaPlayerView* view)
{
    if (browser && browser->fullScreenController)
        browser->fullScreenController->enterFullScreenPlayer(view);
}

// Entering and leaving.

void MBFullScreenBrowserController::reflectNavigatorState()
{
    // Auto play is off while the state is copied. Otherwise rebuildPlayers would have displayFile
    // send the main player to the start and lose the position taken over from the browser's
    // player. The old setting is restored at the end.
    const bool wasAutoPlay = autoPlay();
    setAutoPlay(false);
    if (MBPreviewController* g = grid()) {
        // The zoom values are copied before the mode buttons are touched, since a display-mode
        // action picks its zoom from thumbnailZoom and listZoom.
        thumbnailZoom = g->thumbnailZoom();
        listZoom = g->textZoom();
        zoom = g->zoom();
        if (g->sortPopup())
            sortPopup->setDoubleValue(g->sortPopup()->doubleValue(0), 0, false);
        if (g->sortOrientationButton())
            sortOrderButton->setDown(g->sortOrientationButton()->isDown(), false);
        if (g->zoomSlider())
            zoomSlider->setDoubleValue(g->zoomSlider()->doubleValue(0), 0, true);
        if (isDown(g->thumbnailModeButton()))
            thumbnailModeButton->setDown(true, true);
        else
            listModeButton->setDown(true, true);
        if (g->quickSearchField())
            quickSearchField->setStringValue(g->quickSearchField()->stringValue(0), 0, false);
    }
    // The browser's player is taken over before the selection is rebuilt, so that rebuildPlayers
    // works on a main player that already has its state.
    if (browser && browser->playerController)
        browser->playerController->exportPlayerTo(mainPlayer);
    // The list is brought up to date with the grid's rows first, so the copied indices refer to
    // rows it knows.
    navigatorList->calibrate();
    if (MBPreviewController* g = grid(); g && g->listView())
        copySelection(g->listView(), navigatorList);
    updateViewZoom();
    rebuildPlayers();
    setAutoPlay(wasAutoPlay);
}

// Undoes the entry in reverse roles: the extra players and keepers let go of their media under the
// grid's lock, then the main player's state and the navigator's selection go back to the browser.
void MBFullScreenBrowserController::willExitFullScreen()
{
    lock();
    for (MediaPlayerView* player : extraPlayers) {
        if (player != mainPlayer)
            player->setMedia(nullptr, nullptr);
    }
    dropKeepers();
    unlock();
    if (browser && browser->playerController)
        browser->playerController->importPlayerTo(mainPlayer);
    if (MBPreviewController* g = grid(); g && g->listView())
        copySelection(navigatorList, g->listView());
}

// Carries row indices rather than items, so it is right only while both lists show the same rows
// in the same order.
void MBFullScreenBrowserController::copySelection(ColumnListView* from, ColumnListView* to)
{
    std::set<int> rows;
    from->getMultiSelection(rows);
    to->setMultiSelection(rows);
    scrollToSelection(to);
}

void MBFullScreenBrowserController::scrollToSelection(ColumnListView* list)
{
    // Starts at -1, so a list that reports no selection is not scrolled.
    int first = -1;
    list->selection(first);
    if (first >= 0)
        list->scrollToIndex(first);
}

// Each keeper is discarded explicitly before the map is emptied; clearing alone would skip that
// step.
void MBFullScreenBrowserController::dropKeepers()
{
    for (auto& [urlID, keeper] : previewKeepers)
        keeper.discard();
    previewKeepers.clear();
}

void MBFullScreenBrowserController::calibrate()
{
    followGridSort();
    navigatorList->calibrate();
}

// Goes from the grid to the top bar only, the opposite direction of sortChosen, so the bar shows a
// sort chosen in the grid.
void MBFullScreenBrowserController::followGridSort()
{
    MBPreviewController* g = grid();
    if (!g)
        return;
    if (g->sortPopup())
        sortPopup->setDoubleValue(g->sortPopup()->doubleValue(0), 0, false);
    if (g->sortOrientationButton())
        sortOrderButton->setDown(g->sortOrientationButton()->isDown(), false);
}

void MBFullScreenBrowserController::refresh() { navigatorList->refresh(false); }

void MBFullScreenBrowserController::setFocus()
{
    if (RootView* root = navigatorList->rootView())
        root->setFirstResponder(navigatorList);
}

void MBFullScreenBrowserController::notifyMBFileShouldNotBeUsed(int urlID)
{
    lock();
    // The main player lets go of a withdrawn file too: nobody else would stop it.
    for (MediaPlayerView* player : players()) {
        bool shows;
        {
            // The read lock covers just the comparison. It ends with this block, so setMedia runs
            // without the player's media lock being held here.
            ReadLockHold hold(player->mediaLock);
            shows = player->media && player->media->urlID == urlID;
        }
        if (shows)
            player->setMedia(nullptr, nullptr);
    }
    unlock();
}

// Moving the selection.

void MBFullScreenBrowserController::nextSelection()
{
    const int n = nObjects(navigatorList);
    if (n == 0)
        return;
    int i = -1;
    navigatorList->selection(i);
    // With three rows, 2 wraps to 0. With nothing selected i is -1 and the first row is taken.
    i = i + 1 >= n ? 0 : i + 1;
    navigatorList->setSelection(i);
}

void MBFullScreenBrowserController::previousSelection()
{
    const int n = nObjects(navigatorList);
    if (n == 0)
        return;
    int i = -1;
    navigatorList->selection(i);
    // Row 0 and no selection (-1) both lead to the last row, n - 1.
    i = i - 1 < 0 ? n - 1 : i - 1;
    navigatorList->setSelection(i);
}

void MBFullScreenBrowserController::advanceSelection(double direction)
{
    // A controller made without views has no list, and then there is nothing to step.
    if (!navigatorList)
        return;
    lock();
    const int n = nObjects(navigatorList);
    int i = -1;
    navigatorList->selection(i);
    if (i < 0) {
        if (n == 0) {
            unlock();
            return;
        }
        i = 0;
    }
    // Clamps instead of wrapping: with five rows, row 4 stays 4 going forward and row 0 stays 0
    // going back. A direction of 0 selects the current row again.
    if (direction > 0)
        i = std::min(i + 1, n - 1);
    else if (direction < 0)
        i = std::max(i - 1, 0);
    Object* item = object(navigatorList, i);
    // The lock is released before the selection changes, because a selection change can lead to
    // rebuildPlayers, which takes the lock itself. The item stays referenced until the end.
    unlock();
    navigatorList->setSelection(i);
    navigatorList->scrollToIndex(i);
    setFocus();
    if (item)
        item->release();
}

void MBFullScreenBrowserController::notifyKeyChangedSelection(ColumnListView* list)
{
    int i = -1;
    navigatorList->selection(i);
    if (Object* item = object(list, i)) {
        displayFile(0, static_cast<MediaBrowserFile*>(item), autoPlay());
        item->release();
    }
}

// Looks at the first character only. Digits rate the navigator's selection, while the other keys
// act on the players or the zoom slider.
void MBFullScreenBrowserController::notifyKeyDown(ColumnListView*, const Event& event)
{
    const std::string text = event.key.asCString();
    if (text.empty())
        return;
    const char c = text[0];
    MBPreviewController* g = grid();
    if (c == ' ') {
        lock();
        // The main player decides for all: if it stands still every player gets rate 1, otherwise
        // every player stops. Players that were out of step end up in the same state.
        const double rate = mainPlayer->timeRate() == 0.0 ? 1.0 : 0.0;
        for (MediaPlayerView* player : players())
            player->setTimeRate(rate);
        unlock();
    } else if (c >= '1' && c <= '5') {
        if (g)
            g->applyStarsToSelection(navigatorList, c - '0');
    } else if (c == '0') {
        if (g)
            g->applyStarsToSelection(navigatorList, 0);
    } else if (c == '+') {
        // One press moves the slider by 0.2 and stops at the ends, so 0.9 goes to 1.0. The slider
        // is set rather than the zoom, so that handleControl does the rest.
        zoomSlider->setDoubleValue(std::min(zoomSlider->doubleValue(0) + 0.2, 1.0), 0, true);
    } else if (c == '-') {
        zoomSlider->setDoubleValue(std::max(zoomSlider->doubleValue(0) - 0.2, 0.0), 0, true);
    }
}

void MBFullScreenBrowserController::cellDoubleClicked(ColumnListView*, int, const Event&)
{
    if (browser && browser->fullScreenController)
        browser->fullScreenController->setMode(MBFullScreenNone, false);
    GetCurrentLibraryAutoRelease current;
    MediaBrowserLibrary* catalogue = current.library;
    // The library is locked before the grid. Code that needs both locks must keep this order, or
    // two threads could wait for each other.
    if (catalogue)
        catalogue->lock(false);
    lock();
    std::set<int> rows;
    navigatorList->getMultiSelection(rows);
    std::vector<String> paths;
    for (int row : rows) {
        if (Object* item = object(navigatorList, row)) {
            // The paths are gathered while the locks are held, and the files are opened only after
            // both are released, so the desktop's handler never runs under them.
            paths.push_back(static_cast<MediaBrowserFile*>(item)->url());
            item->release();
        }
    }
    if (catalogue)
        catalogue->unlock(false);
    unlock();
    // Through the desktop's handler for each file; an image sequence opens as its folder.
    for (const String& path : paths)
        ApplicationService::openFileInWorkspace(withoutImageSequenceComponent(path));
}

// Drawing.

void MBFullScreenBrowserController::notifyDrawWillBegin(ColumnListView*)
{
    // First half of a mark and sweep: every keeper counts as unused until the drawing pass marks
    // it again.
    for (auto& [urlID, keeper] : previewKeepers)
        keeper.inUse = false;
}

void MBFullScreenBrowserController::notifyDrawDidEnd(ColumnListView*)
{
    if (!keeperCache)
        return;
    // The cache's keepers are exported before the sweep, so the entries it brings in are judged
    // along with the rest.
    keeperCache->exportToPreviewKeepers(previewKeepers);
    for (auto entry = previewKeepers.begin(); entry != previewKeepers.end();) {
        if (entry->second.inUse) {
            ++entry;
        } else {
            entry->second.discard();
            // erase returns the next valid iterator, which is why the loop header doesn't advance.
            entry = previewKeepers.erase(entry);
        }
    }
}

// The top bar.

void MBFullScreenBrowserController::handle(Message* message)
{
    if (!message)
        return;
    // The pop-up reports a choice as a menu message or as its control's action.
    if (message->id() == MenuMessage::messageID) {
        if (static_cast<MenuMessage*>(message)->tag == sortPopupTag)
            sortChosen();
        return;
    }
    if (message->id() != ControlMessage::controlActionID)
        return;
    if (Control* control = static_cast<ControlMessage*>(message)->control)
        handleControl(control->tag());
}

void MBFullScreenBrowserController::sortChosen()
{
    MBPreviewController* g = grid();
    if (!g || !g->listView())
        return;
    // The grid re-sorts its own rows; the selection follows the items through it.
    copySelection(navigatorList, g->listView());
    if (g->sortPopup())
        g->sortPopup()->setDoubleValue(sortPopup->doubleValue(0), 0, true);
    // Reads the sort mode from the grid, so it has to follow the change of the grid's pop-up.
    updateSortMode();
    copySelection(g->listView(), navigatorList);
}

void MBFullScreenBrowserController::handleControl(int tag)
{
    MBPreviewController* g = grid();
    switch (tag) {
    case zoomTag: {
        zoom = zoomSlider->doubleValue(0);
        // The grid's slider follows the navigator's, so both views keep the same zoom.
        if (g && g->zoomSlider())
            g->zoomSlider()->setDoubleValue(zoom, 0, true);
        updateViewZoom();
        scrollToSelection(navigatorList);
        break;
    }
    case quickSearchTag:
        if (g && g->quickSearchField())
            g->quickSearchField()->setStringValue(quickSearchField->stringValue(0), 0, true);
        break;
    case displayModeTag: {
        const bool thumbnails = thumbnailModeButton->isDown();
        // With neither button down there is no mode to switch to, and the present one stays.
        if (!thumbnails && !listModeButton->isDown())
            break;
        {
            WriteLockHold hold(View::setFrameLock());
            // The cast gives both branches the common type Cell*, which the conditional needs
            // because the two cell classes differ.
            navigatorList->setDefaultCell(thumbnails ? static_cast<Cell*>(thumbnailCell) : listCell);
        }
        // Each mode has its own zoom. It must be loaded before updateViewZoom, which stores zoom
        // as the value of the mode now shown and would otherwise overwrite it with the other
        // mode's.
        zoom = thumbnails ? thumbnailZoom : listZoom;
        zoomSlider->setDoubleValue(zoom, 0, false);
        Button* gridButton = g ? (thumbnails ? g->thumbnailModeButton() : g->textModeButton()) : nullptr;
        // The grid's button is pressed only when it isn't down already, so a mode taken over from
        // the grid isn't sent back to it.
        if (gridButton && !gridButton->isDown())
            gridButton->setDown(true, true);
        updateViewZoom();
        break;
    }
    case exitTag:
        if (browser && browser->fullScreenController)
            browser->fullScreenController->setMode(MBFullScreenNone, false);
        break;
    case splitOrientationTag: {
        const bool stacked = splitOrientationButton->isDown();
        navigatorSplit->setOrientation(stacked ? SplitViewPanesStacked : SplitViewPanesSideBySide);
        const String prefix = browser ? browser->preferencePrefix : String();
        // Stored at once as 1 for stacked and 0 for side by side; the constructor reads any value
        // other than 0 as stacked.
        Preferences::setIntegerValue(prefixed(prefix, orientationKey), stacked ? 1 : 0);
        break;
    }
    case sortPopupTag:
        sortChosen();
        break;
    case sortOrderTag:
        if (g && g->sortOrientationButton())
            g->sortOrientationButton()->setDown(sortOrderButton->isDown(), true);
        break;
    default:
        break;
    }
}

} // namespace orvel
