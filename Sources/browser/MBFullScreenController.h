#pragma once

#include "browser/MBFullScreenMode.h"
#include "core/Lock.h"
#include "platform/linux/WindowKeyEventSpy.h"

namespace orvel {

class MBFullScreenBrowserController;
class MBFullScreenPlayerController;
class MBFullScreenSlideshowController;
class MediaBrowser;
class MediaPlayerView;
class MediaView;
class TabView;
class Window;
struct MBSlideShowParameter;
struct MenuItem;

// Everything one browser shows full screen: the full-screen window (a desktop-full-screen
// window on the display chosen in the preferences, or the one that holds the browser's
// window) with its three tabs (the full-screen browser, the full-screen player and the
// slideshow), the switching between them, and the mirror window that repeats the current
// player on a second screen. As the window's key spy it turns Escape, space and the arrows
// into mode changes, slideshow steps and player commands.
class MBFullScreenController : public WindowKeyEventSpy {
public:
    explicit MBFullScreenController(MediaBrowser* browser);
    ~MBFullScreenController() override;

    MBFullScreenController(const MBFullScreenController&) = delete;
    MBFullScreenController& operator=(const MBFullScreenController&) = delete;

    void spyKeyEvent(const Event&) override;

    virtual void setMode(MBFullScreenMode mode, bool tabOnly);
    virtual void notifyPreviewDisplayChanged();
    // From the grid's render tick.
    virtual void notifyPreviewDisplayRefreshed();
    virtual void notifyMBFileShouldNotBeUsed(int urlID);
    virtual void writePreferences();
    virtual void enterFullScreenPlayer(MediaPlayerView* view);
    virtual void exitFullScreenPlayer();
    virtual void mirrorMainPlayer();
    virtual void previousMediaFullScreenPlayer();
    virtual void nextMediaFullScreenPlayer();
    // Leaves mirror mode when it is on; then enters it on the screen that the preference
    // "MBPREFS_SCREEN_MIRROR" names, when that is not 0 and a second screen is attached.
    virtual void enterMirrorMode();
    virtual void exitMirrorMode();
    virtual void updateMirrorView();
    virtual void startSlideShow(MBSlideShowParameter& parameter);
    virtual void refreshPlayer();
    virtual void sendPlayerToFullScreenPlayer(MediaPlayerView* view);
    virtual void init();

    // The menu commands of the full-screen modes: -225 the full-screen browser, -226 the
    // full-screen player with the player pane's media. False for any other command.
    virtual bool handleMenuMessage(int commandId);
    // Enables those two commands when there is something to show; false for other items.
    virtual bool updateMenuItem(MenuItem* item);
    static constexpr int fullScreenBrowserCommand = -225;
    static constexpr int fullScreenPlayerCommand = -226;

    MBFullScreenMode mode();
    // The index of the mirror screen, -1 while mirror mode is off.
    int mirrorScreen() const;
    // The screen the full-screen window opens on: the preference's when it names one,
    // otherwise the one that holds the browser's window.
    int fullScreenScreen();

    MediaBrowser* const browser;
    // Owned; made by the first entry into a full-screen mode, or while mirroring.
    Window* fullScreenWindow { nullptr };
    Window* mirrorWindow { nullptr };
    // Owned by the mirror window's tree; null while not mirroring.
    MediaView* mirrorView { nullptr };
    TabView* tabView { nullptr };
    bool mirroring { false };
    MBFullScreenBrowserController* browserController { nullptr };
    MBFullScreenPlayerController* playerController { nullptr };
    MBFullScreenSlideshowController* slideshowController { nullptr };

private:
    // A hidden window above all others, its root in the full-screen background colour.
    static Window* makeFullScreenWindow(int screen);
    MediaView* playerPaneMediaView();

    MBFullScreenMode m_mode { MBFullScreenNone };
    MBFullScreenMode m_previousMode { MBFullScreenNone };
    mutable Lock m_modeLock;
    Lock m_playerLock;
    MediaPlayerView* m_loanedPlayerView { nullptr };
    int m_mirrorScreen { -1 };
};

} // namespace orvel
