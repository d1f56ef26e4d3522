/*
 * Moves one browser between its ordinary window and the full-screen modes, and lends a player
 * view's media to the full-screen player until that mode ends. Menu commands, Escape and slideshow
 * starts all lead to setMode(), which has init() build the window and its tab controllers on the
 * first full-screen entry; until then those pointers are null. m_modeLock covers the current mode
 * and the mirror state, and nested calls take it again on the same thread, so it has to be
 * re-entrant. m_playerLock covers the loaned view. Mirroring runs independently of the mode.
 */
#include "browser/MBFullScreenController.h"

#include "browser/MBFullScreenBrowserController.h"
#include "browser/MBFullScreenPlayerController.h"
#include "browser/MBFullScreenSlideshowController.h"
#include "browser/MBPlayerController.h"
#include "browser/MBPreviewController.h"
#include "browser/MediaBrowser.h"
#include "browser/MediaPlayerFloatingView.h"
#include "browser/MediaPlayerView.h"
#include "core/Preferences.h"
#include "core/RWLockGuards.h"
#include "media/Media.h"
#include "media/MediaPlayer.h"
#include "media/MediaView.h"
#include "platform/linux/Event.h"
#include "platform/linux/MenuItem.h"
#include "platform/linux/SystemInfo.h"
#include "platform/linux/Window.h"
#include "render/Cursor.h"
#include "render/Palette.h"
#include "ui/RootView.h"
#include "ui/TabView.h"

#include <mutex>
#include <vector>

namespace orvel {

namespace {

constexpr const char* navigatorScreenPreference = "MBPREFS_SCREEN_NAV";
constexpr const char* mirrorScreenPreference = "MBPREFS_SCREEN_MIRROR";
constexpr int fullScreenWindowOptions = 4;

// Tabs are numbered from 0 in the order init() fills them: browser, player, slideshow. The
// enumerators therefore have to run in that order from 1, and MBFullScreenNone has no tab.
int tabOf(MBFullScreenMode mode) { return int(mode) - 1; }

// Moves the root's frame to the origin, for views laid out inside it: a frame of 100, 50, 900, 650
// gives 0, 0, 800, 600.
Rectangle rootBounds(Window* window)
{
    Rectangle r = window->rootView()->frame();
    return { 0, 0, r.right - r.left, r.bottom - r.top };
}

} // namespace

// Mirroring can start here, before any full-screen window exists. The tab controllers are still
// null then, so updateMirrorView() reaches at most the player pane, and init() calls it again once
// the controllers are made.
MBFullScreenController::MBFullScreenController(MediaBrowser* browser)
    : browser(browser)
{
    if (Preferences::integerValue(mirrorScreenPreference, 0) != 0)
        enterMirrorMode();
}

MBFullScreenController::~MBFullScreenController()
{
    {
        std::lock_guard hold(m_playerLock);
        if (MediaPlayerView* view = std::exchange(m_loanedPlayerView, nullptr))
            view->release();
    }
    // Has to come before the deletes: while mirroring, it runs updateMirrorView(), which goes
    // through playerController and browserController to detach the mirror.
    exitMirrorMode();
    if (fullScreenWindow) {
        // The controllers were built on the tab view's content views, so they go while the window
        // that holds those views still exists. The key subscription is likewise ended before the
        // window dies.
        delete browserController;
        delete playerController;
        delete slideshowController;
        browserController = nullptr;
        playerController = nullptr;
        slideshowController = nullptr;
        fullScreenWindow->unsubscribeKeyEventSpy(this);
        fullScreenWindow->die();
        fullScreenWindow = nullptr;
    }
}

MBFullScreenMode MBFullScreenController::mode()
{
    std::lock_guard hold(m_modeLock);
    return m_mode;
}

int MBFullScreenController::mirrorScreen() const
{
    std::lock_guard hold(m_modeLock);
    return mirroring ? m_mirrorScreen : -1;
}

// A preference of 0 means no choice, and any other value wins over the window's position. With 0
// stored and the browser's window on screen 1 the result is 1; with no window, or a screen() of
// -1, it is 0.
int MBFullScreenController::fullScreenScreen()
{
    int screen = Preferences::integerValue(navigatorScreenPreference, 0);
    if (screen != 0)
        return screen;
    Window* main = browser ? browser->window : nullptr;
    int holding = main ? main->screen() : -1;
    return holding > 0 ? holding : 0;
}

Window* MBFullScreenController::makeFullScreenWindow(int screen)
{
    auto* window = new Window;
    window->init({}, String(), WindowTypeAboveAll, false, fullScreenWindowOptions, screen);
    RootView* root = window->rootView();
    {
        // The colour is set under the root's write lock, which is released before refresh() is
        // called.
        WriteLockHold hold(root->viewLock());
        root->setBackgroundColorRef(&UIFullScreenBackColor);
    }
    root->refresh();
    return window;
}

// Builds the window and its tabs once; a later call finds fullScreenWindow set and returns. The
// window starts on screen 0 and hidden, and setMode() then picks the real screen through
// setDesktopFullScreen().
void MBFullScreenController::init()
{
    std::lock_guard hold(m_modeLock);
    if (fullScreenWindow)
        return;
    fullScreenWindow = makeFullScreenWindow(0);
    fullScreenWindow->subscribeKeyEventSpy(this);
    tabView = new TabView;
    tabView->link(fullScreenWindow->rootView());
    tabView->setFrame(rootBounds(fullScreenWindow));
    tabView->setFrameFlags(0x18);
    tabView->setStyle(TabViewNoStrip);
    // The three tabs have to exist before contentView(0) to contentView(2) are handed to the
    // controllers below.
    tabView->setNTabs(3);
    tabView->calibrate();
    browserController = new MBFullScreenBrowserController(browser, tabView->contentView(0));
    playerController = new MBFullScreenPlayerController(browser, tabView->contentView(1));
    slideshowController = new MBFullScreenSlideshowController(tabView->contentView(2));
    // Mirroring may already be on, so the views just created are given the current mirror, or
    // null.
    updateMirrorView();
}

bool MBFullScreenController::handleMenuMessage(int commandId)
{
    if (commandId == fullScreenBrowserCommand) {
        setMode(MBFullScreenBrowser, false);
        return true;
    }
    // The command counts as handled even when there is no player view to show, so the caller gets
    // true and nothing changes.
    if (commandId == fullScreenPlayerCommand) {
        if (browser && browser->playerController && browser->playerController->playerView)
            enterFullScreenPlayer(browser->playerController->playerView);
        return true;
    }
    return false;
}

// The result tells whether the item belongs to this controller, not whether it is enabled: a
// player item without media is disabled and still returns true.
bool MBFullScreenController::updateMenuItem(MenuItem* item)
{
    if (!item)
        return false;
    if (item->menuID == fullScreenBrowserCommand) {
        item->enabled = browser && browser->previewController;
        return true;
    }
    if (item->menuID == fullScreenPlayerCommand) {
        MediaPlayerView* view = browser && browser->playerController ? browser->playerController->playerView : nullptr;
        bool hasMedia = false;
        if (view) {
            // The media pointer is only compared with null, under the view's read lock, and is not
            // kept after the lock ends.
            ReadLockHold hold(view->mediaLock);
            hasMedia = view->media != nullptr;
        }
        item->enabled = hasMedia;
        return true;
    }
    return false;
}

// Asking for the current mode does nothing. m_mode is written last on every path, so the steps
// before it can still see which mode is being left.
void MBFullScreenController::setMode(MBFullScreenMode target, bool tabOnly)
{
    std::lock_guard hold(m_modeLock);
    if (target == m_mode)
        return;
    // Going back from the player to the browser tab needs no window work: the full-screen window
    // stays as it is, and reflectNavigatorState() and setFocus() are not run again.
    if (target == MBFullScreenBrowser && tabOnly && tabView) {
        tabView->setCurrentTab(0, true, false);
        m_mode = target;
        return;
    }
    Window* main = browser ? browser->window : nullptr;
    if (target == MBFullScreenBrowser || target == MBFullScreenPlayer || target == MBFullScreenSlideshow) {
        if (!fullScreenWindow)
            init();
        fullScreenWindow->setDesktopFullScreen(true, fullScreenScreen());
        if (target == MBFullScreenBrowser && browserController) {
            browserController->reflectNavigatorState();
            browserController->setFocus();
        } else if (target == MBFullScreenPlayer && playerController) {
            playerController->updateFloatingPlayerPos();
            playerController->reflectPlayerState();
        }
        tabView->setCurrentTab(tabOf(target), true, false);
        // The full-screen window is shown before the main one is hidden, and on the way out the
        // main window comes back first, so one of the two is visible throughout the switch.
        fullScreenWindow->setVisible(true);
        if (main)
            main->setVisible(false);
        m_mode = target;
        return;
    }
    if (target == MBFullScreenNone) {
        if (fullScreenWindow) {
            if (main)
                main->setVisible(true);
            // Only the browser tab is told that it is being left, whereas the slideshow's exit()
            // runs whatever the mode was.
            if (m_mode == MBFullScreenBrowser && browserController)
                browserController->willExitFullScreen();
            if (slideshowController)
                slideshowController->exit();
            fullScreenWindow->setDesktopFullScreen(false, 0);
            fullScreenWindow->setVisible(false);
            ShowCursor();
        }
    }
    m_mode = target;
}

// Escape in the player returns to the mode it was opened from; in any other mode it leaves full
// screen altogether. The mode is read again after that step, so the player keys below act on the
// mode now in force.
void MBFullScreenController::spyKeyEvent(const Event& event)
{
    if (event.type != KeyDown)
        return;
    const String& key = event.key;
    if (key == "ESCAPE") {
        if (mode() == MBFullScreenPlayer)
            exitFullScreenPlayer();
        else
            setMode(MBFullScreenNone, false);
    } else if (key == " " && mode() == MBFullScreenSlideshow && slideshowController) {
        slideshowController->nextStep();
    }
    if (mode() != MBFullScreenPlayer || !playerController)
        return;
    if (key == "LEFTARROW")
        playerController->previousMedia(playerController->floatingView);
    else if (key == "RIGHTARROW")
        playerController->nextMedia(playerController->floatingView);
    else if (key == " ")
        playerController->playPause();
    else if (key == "DOWNARROW")
        playerController->zoomInStep();
    else if (key == "UPARROW")
        playerController->zoomOutStep();
}

// The old mode has to be read before setMode() replaces it, since exitFullScreenPlayer() returns
// to it. The media is sent last because setMode() may first have to create playerController,
// without which sendPlayerToFullScreenPlayer() does nothing.
void MBFullScreenController::enterFullScreenPlayer(MediaPlayerView* view)
{
    m_previousMode = mode();
    setMode(MBFullScreenPlayer, false);
    sendPlayerToFullScreenPlayer(view);
}

// Moves the media and its player from the view to the full-screen player, then empties the view.
// The view is remembered as the loaned one, so that exitFullScreenPlayer() knows where to put them
// back.
void MBFullScreenController::sendPlayerToFullScreenPlayer(MediaPlayerView* view)
{
    if (!view || !playerController)
        return;
    Media* media = nullptr;
    MediaPlayer* player = nullptr;
    view->linkedMedia(media, player);
    playerController->setMedia(media, player);
    // linkedMedia() hands out references that this method has to give up, which it does only after
    // setMedia() has received both pointers.
    if (media)
        media->release();
    if (player)
        player->release();
    {
        std::lock_guard hold(m_playerLock);
        // The loan holds exactly one reference. Stepping through media sends the same view
        // repeatedly, and the test keeps that from adding a reference each time; a different view
        // replaces the old one, which is released.
        if (view != m_loanedPlayerView) {
            if (m_loanedPlayerView)
                m_loanedPlayerView->release();
            view->retain();
            m_loanedPlayerView = view;
        }
    }
    view->setMedia(nullptr, nullptr);
}

// Gives back what the floating view holds now, which need not be what was lent on entry. The loan
// is then dropped, even if there was no playerController to take media from.
void MBFullScreenController::exitFullScreenPlayer()
{
    {
        std::lock_guard hold(m_playerLock);
        if (m_loanedPlayerView && playerController) {
            Media* media = nullptr;
            MediaPlayer* player = nullptr;
            playerController->floatingView->linkedMedia(media, player);
            m_loanedPlayerView->setMedia(media, player);
            if (media)
                media->release();
            if (player)
                player->release();
        }
        if (MediaPlayerView* view = std::exchange(m_loanedPlayerView, nullptr))
            view->release();
    }
    // m_playerLock is already released here, so this method does not hold it while setMode() takes
    // m_modeLock. With a previous mode of browser only the tab changes; with none, the whole
    // window is left.
    setMode(m_previousMode, true);
    if (playerController)
        playerController->setMedia(nullptr, nullptr);
}

// m_previousMode tells whose selection to step. A player opened from the ordinary window moves the
// preview's selection and reloads from the player pane; otherwise the full-screen browser's
// selection and its mainPlayer are used.
void MBFullScreenController::previousMediaFullScreenPlayer()
{
    if (m_previousMode == MBFullScreenNone) {
        if (browser && browser->previewController)
            browser->previewController->previousSelection();
        if (browser && browser->playerController)
            sendPlayerToFullScreenPlayer(browser->playerController->playerView);
    } else if (browserController) {
        browserController->previousSelection();
        sendPlayerToFullScreenPlayer(browserController->mainPlayer);
    }
}

void MBFullScreenController::nextMediaFullScreenPlayer()
{
    if (m_previousMode == MBFullScreenNone) {
        if (browser && browser->previewController)
            browser->previewController->nextSelection();
        if (browser && browser->playerController)
            sendPlayerToFullScreenPlayer(browser->playerController->playerView);
    } else if (browserController) {
        browserController->nextSelection();
        sendPlayerToFullScreenPlayer(browserController->mainPlayer);
    }
}

void MBFullScreenController::startSlideShow(MBSlideShowParameter& parameter)
{
    // Has to come first, because the first entry into full screen is what creates
    // slideshowController.
    setMode(MBFullScreenSlideshow, false);
    if (slideshowController)
        slideshowController->startSlideShow(parameter, true);
}

MediaView* MBFullScreenController::playerPaneMediaView()
{
    MBPlayerController* pane = browser ? browser->playerController : nullptr;
    return pane && pane->playerView ? pane->playerView->mediaView : nullptr;
}

void MBFullScreenController::enterMirrorMode()
{
    std::lock_guard hold(m_modeLock);
    // A running mirror is torn down before the preference and the screens are checked, so calling
    // this with the preference at 0 or a single screen simply ends mirroring.
    if (mirroring)
        exitMirrorMode();
    std::vector<ScreenInfo> screens;
    FindScreens(screens);
    const int screen = Preferences::integerValue(mirrorScreenPreference, 0);
    if (screen == 0 || screens.size() < 2)
        return;
    mirroring = true;
    // An index the host does not list puts the window on screen 0.
    m_mirrorScreen = screen > 0 && size_t(screen) < screens.size() ? screen : 0;
    mirrorWindow = makeFullScreenWindow(m_mirrorScreen);
    mirrorWindow->setDesktopFullScreen(true, m_mirrorScreen);
    mirrorView = new MediaView;
    mirrorView->setFrame(rootBounds(mirrorWindow));
    mirrorView->setFrameFlags(0x18);
    mirrorView->link(mirrorWindow->rootView());
    mirrorView->setFlags(MediaViewCenterX | MediaViewCenterY | MediaViewEnlargeToFrame | MediaViewShrinkToFit);
    mirrorView->verifyOffsets();
    mirrorView->refresh(false);
    mirrorView->setBlendFunc(BlendFunc(6), BlendFunc(7));
    mirrorWindow->setVisible(true);
    // Runs only now because it passes on mirrorView, which has to be linked and set up before
    // other views are pointed at it.
    updateMirrorView();
}

void MBFullScreenController::exitMirrorMode()
{
    std::lock_guard hold(m_modeLock);
    if (!mirroring)
        return;
    // Cleared before updateMirrorView() so that it hands null to each view. That has to happen
    // before die(), since the mirror view belongs to the window's tree and the others would keep
    // pointing at it.
    mirroring = false;
    m_mirrorScreen = -1;
    mirrorView->setMediaPlayer(nullptr);
    mirrorView = nullptr;
    updateMirrorView();
    mirrorWindow->die();
    mirrorWindow = nullptr;
}

// Brings the player pane, the full-screen player and the full-screen browser's main player in line
// with the mirror state. Views that do not exist yet are skipped, so it has to run again after
// they are made.
void MBFullScreenController::updateMirrorView()
{
    std::lock_guard hold(m_modeLock);
    MediaView* mirror = mirroring ? mirrorView : nullptr;
    if (MediaView* pane = playerPaneMediaView())
        pane->setMirrorView(mirror);
    if (playerController)
        playerController->mediaView->setMirrorView(mirror);
    if (browserController && browserController->mainPlayer)
        browserController->mainPlayer->mediaView->setMirrorView(mirror);
}

void MBFullScreenController::mirrorMainPlayer()
{
    std::lock_guard hold(m_modeLock);
    if (!mirroring)
        return;
    MBPlayerController* pane = browser ? browser->playerController : nullptr;
    MediaPlayerView* view = pane ? pane->playerView : nullptr;
    if (!view) {
        mirrorView->setMediaPlayer(nullptr);
        return;
    }
    // Held until the mirror has been given the player, so the pane's media cannot be exchanged
    // under the write lock in between.
    ReadLockHold mediaHold(view->mediaLock);
    mirrorView->setMediaPlayer(view->mediaView->mediaPlayer());
}

// Detaches the file from each place that shows it. A mirror showing it is emptied but stays open,
// and a mirror or player linked to another ID is left alone.
void MBFullScreenController::notifyMBFileShouldNotBeUsed(int urlID)
{
    std::lock_guard hold(m_modeLock);
    if (mirroring && mirrorView->linkedURLID() == urlID)
        mirrorView->setMediaPlayer(nullptr);
    if (playerController && playerController->mediaView->linkedURLID() == urlID)
        playerController->floatingView->setMedia(nullptr, nullptr);
    if (browserController)
        browserController->notifyMBFileShouldNotBeUsed(urlID);
}

void MBFullScreenController::notifyPreviewDisplayChanged()
{
    {
        // The lock covers only the test and is released before calibrate(), so other callers that
        // need the mode do not wait for the layout. Outside browser mode the change is ignored.
        std::lock_guard hold(m_modeLock);
        if (m_mode != MBFullScreenBrowser || !browserController)
            return;
    }
    browserController->calibrate();
}

void MBFullScreenController::notifyPreviewDisplayRefreshed()
{
    {
        std::lock_guard hold(m_modeLock);
        if (m_mode != MBFullScreenBrowser || !browserController)
            return;
    }
    browserController->refresh();
}

void MBFullScreenController::refreshPlayer()
{
    std::lock_guard hold(m_modeLock);
    if (playerController)
        playerController->floatingView->refresh(false);
}

// Before the first full-screen entry there is no browserController, and nothing is written.
void MBFullScreenController::writePreferences()
{
    if (browserController)
        browserController->writePreferences();
}

} // namespace orvel
