#pragma once

#include "browser/MediaPlayerFloatingViewHandler.h"

namespace orvel {

class Media;
class MediaBrowser;
class MediaBrowserFile;
class MediaPlayer;
class MediaPlayerFloatingView;
class MediaView;
class View;

// The full-screen player: one media over the whole tab under the floating control panel,
// which sits 20 pixels inside the bottom-right corner. It shows what the full-screen
// controller lends it and turns the panel's exit, previous and next buttons and the keys of
// the player mode into the controller's and the panel's calls.
class MBFullScreenPlayerController : public MediaPlayerFloatingViewHandler {
public:
    MBFullScreenPlayerController(MediaBrowser* browser, View* tabView);
    virtual ~MBFullScreenPlayerController() = default;

    MBFullScreenPlayerController(const MBFullScreenPlayerController&) = delete;
    MBFullScreenPlayerController& operator=(const MBFullScreenPlayerController&) = delete;

    void exitFullScreen(MediaPlayerFloatingView*) override;
    void previousMedia(MediaPlayerFloatingView*) override;
    void nextMedia(MediaPlayerFloatingView*) override;

    virtual void displayFile(MediaBrowserFile* file, bool play);
    virtual void setMedia(Media* media, MediaPlayer* player);
    virtual void updateFloatingPlayerPos();
    virtual void reflectPlayerState();
    virtual void playPause();
    // The zoom slider down (in) or up (out) by 0.05, reported to the panel.
    virtual void zoomInStep();
    virtual void zoomOutStep();

    static constexpr float panelWidth = 420;
    static constexpr float panelHeight = 200;
    static constexpr float panelInset = 20;

    MediaBrowser* const browser;
    // Both owned by the tab's view tree.
    MediaView* mediaView { nullptr };
    MediaPlayerFloatingView* floatingView { nullptr };
};

} // namespace orvel
