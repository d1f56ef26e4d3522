/*
 * Lays a media view over the tab with a floating control panel, and passes calls between that
 * panel and the full-screen controller. Exit, previous and next go up to the controller, looked up
 * through the browser at each call and dropped when there is none. Play, stop, zoom and state
 * updates go down to the panel. Media arrives through setMedia, with a player from the caller, or
 * through displayFile, which asks the media server for it.
 */
#include "browser/MBFullScreenPlayerController.h"

#include "browser/MediaBrowser.h"
#include "browser/MBFullScreenController.h"
#include "browser/MediaPlayerFloatingView.h"
#include "catalog/MediaBrowserFile.h"
#include "media/Media.h"
#include "media/MediaServer.h"
#include "media/MediaView.h"
#include "ui/RootView.h"
#include "ui/Slider.h"

#include <algorithm>

namespace orvel {

namespace {

// Measured from the bottom-right corner: a 1920 by 1080 area gives left 1480, top 860, right 1900,
// bottom 1060. The size is fixed, whatever the area.
Rectangle panelFrame(float width, float height)
{
    using C = MBFullScreenPlayerController;
    const float right = width - C::panelInset;
    const float bottom = height - C::panelInset;
    return { right - C::panelWidth, bottom - C::panelHeight, right, bottom };
}

MBFullScreenController* fullScreenOf(MediaBrowser* browser) { return browser ? browser->fullScreenController : nullptr; }

} // namespace

MBFullScreenPlayerController::MBFullScreenPlayerController(MediaBrowser* browser, View* tabView)
    : browser(browser)
{
    const Rectangle tab = tabView->frame();
    const float w = tab.right - tab.left;
    const float h = tab.bottom - tab.top;
    mediaView = new MediaView;
    mediaView->setFrame({ 0, 0, w, h });
    mediaView->setFrameFlags(0x18);
    mediaView->link(tabView);
    mediaView->setFlags(MediaViewCenterX | MediaViewCenterY | MediaViewEnlargeToFrame | MediaViewShrinkToFit);
    mediaView->verifyOffsets();
    mediaView->refresh(false);
    mediaView->setBlendFunc(BlendFunc(6), BlendFunc(7));
    floatingView = new MediaPlayerFloatingView(mediaView, MediaPlayerFloatingViewSkinFullScreen);
    floatingView->link(tabView);
    floatingView->setFrame(panelFrame(w, h));
    floatingView->setActionHandler(this);
}

void MBFullScreenPlayerController::exitFullScreen(MediaPlayerFloatingView*)
{
    if (MBFullScreenController* controller = fullScreenOf(browser))
        controller->exitFullScreenPlayer();
}

void MBFullScreenPlayerController::previousMedia(MediaPlayerFloatingView*)
{
    if (MBFullScreenController* controller = fullScreenOf(browser))
        controller->previousMediaFullScreenPlayer();
}

void MBFullScreenPlayerController::nextMedia(MediaPlayerFloatingView*)
{
    if (MBFullScreenController* controller = fullScreenOf(browser))
        controller->nextMediaFullScreenPlayer();
}

void MBFullScreenPlayerController::setMedia(Media* media, MediaPlayer* player) { floatingView->setMedia(media, player); }

void MBFullScreenPlayerController::displayFile(MediaBrowserFile* file, bool play)
{
    MediaServer* server = MediaServer::server();
    // With no file, server or media the panel keeps what it had. A media that is found comes with
    // a reference, given up at the end.
    Media* media = file && server ? server->getMedia(file->urlID(), 0) : nullptr;
    if (!media)
        return;
    // The turn is set on the media itself and broadcast before the panel receives it.
    media->orientation = SimpleRenderTransform(file->orientation);
    media->broadcastChange();
    floatingView->setMedia(media, nullptr);
    if (play) {
        floatingView->gotoStart();
        floatingView->play();
    }
    media->release();
}

void MBFullScreenPlayerController::updateFloatingPlayerPos()
{
    // The size comes from the root view, so without one the panel keeps its frame.
    RootView* root = floatingView->rootView();
    if (!root)
        return;
    const Rectangle r = root->frame();
    floatingView->setFrame(panelFrame(r.right - r.left, r.bottom - r.top));
}

void MBFullScreenPlayerController::reflectPlayerState() { floatingView->updateViewWithMediaPlayerState(); }

void MBFullScreenPlayerController::playPause()
{
    // Any rate other than 0 counts as playing, a negative one too.
    if (floatingView->timeRate() != 0.0)
        floatingView->stop();
    else
        floatingView->play();
}

void MBFullScreenPlayerController::zoomInStep()
{
    Slider* slider = floatingView->zoomSlider;
    // The clamp keeps the slider from going below 0: from 0.03 a step gives 0.0, not -0.02.
    slider->setDoubleValue(std::max(slider->doubleValue(0) - 0.05, 0.0), 0, true);
}

void MBFullScreenPlayerController::zoomOutStep()
{
    Slider* slider = floatingView->zoomSlider;
    slider->setDoubleValue(std::min(slider->doubleValue(0) + 0.05, 1.0), 0, true);
}

} // namespace orvel
