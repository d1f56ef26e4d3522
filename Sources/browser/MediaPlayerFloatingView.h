#pragma once

#include "core/Listener.h"
#include "core/RWLock.h"
#include "core/String.h"
#include "browser/MediaPlayerTransport.h"
#include "ui/FloatingView.h"

#include <atomic>
#include <vector>

namespace orvel {

class Button;
class Caption;
class FloatingMessageView;
class Font;
class Media;
class MediaPlayer;
class MediaPlayerFloatingViewHandler;
class MediaPreview;
class MediaView;
class Slider;

enum MediaPlayerFloatingViewSkin : int {
    MediaPlayerFloatingViewSkinPlain = 0,
    MediaPlayerFloatingViewSkinFullScreen = 1,
};

// Tags of the panel's controls.
enum MediaPlayerFloatingViewTag : int {
    FloatingScaleTag = 100,
    FloatingTimeSliderTag = 101,
    FloatingLoopTag = 102,
    FloatingStartTag = 103,
    FloatingEndTag = 104,
    FloatingPlayTag = 105,
    FloatingForwardTag = 106,
    FloatingBackTag = 107,
    FloatingExitTag = 108,
    FloatingVolumeSliderTag = 110,
    FloatingRetryTag = 111,
    FloatingMuteTag = 112,
    FloatingZoomTag = 113,
    FloatingPreviousTag = 114,
    FloatingNextTag = 115,
};

// The control panel of the full-screen player: floats over a media view it does not own and
// drives that view's player (transport, volume, loop), its zoom (1 to 17 times the fitted
// size, snapping to the picture's own size near 100 %) and asks its owner for the previous,
// next or no media. The media and player pair is guarded by `mediaLock`; unlike the player
// view, the panel takes no view-tree lock around player operations.
class MediaPlayerFloatingView : public FloatingView, public Listener, public MediaPlayerTransport {
public:
    MediaPlayerFloatingView(MediaView* mediaView, MediaPlayerFloatingViewSkin skin);
    ~MediaPlayerFloatingView() override;

    void willBeDeleted() override;

    virtual void setMedia(Media* media, MediaPlayer* player);
    void askForVolume() override;
    virtual void setActionHandler(MediaPlayerFloatingViewHandler* handler);
    void updatePlayViewFrame() override;
    virtual void updateInfo(Media* media);

    bool rootMouseEvent(const Event&) override;
    void drawContent(RenderContext*, Rectangle r) override;
    void notifyFrameChanged() override;
    // The panel hides only through its close button.
    void close() override { }
    void handle(Message*) override;

    static String percentText(long long percent);
    // The zoom read-out's text for the current scale.
    String zoomText();
    // The texts of the information block, label and value in reading order.
    std::vector<String> infoTexts();

    int controlBarHeight { 80 };
    Button* scaleButton { nullptr };
    Button* exitButton { nullptr };
    Slider* zoomSlider { nullptr };
    Caption* scaleCaption { nullptr };
    Caption* zoomCaption { nullptr };
    std::vector<Caption*> infoCaptions;
    Button* previousButton { nullptr };
    Button* nextButton { nullptr };
    const MediaPlayerFloatingViewSkin skin;
    MediaPlayerFloatingViewHandler* actionHandler { nullptr };

private:
    // The controls report to the panel's own handler.
    MessageHandler* handler() { return static_cast<FloatingView*>(this); }
    Button* makeButton(int tag, int upImage, int downImage, bool toggle);
    void buildControls();
    void handleControl(int tag, int kind, double value);
    void applyZoom(double value);
    void applyFitFlags(bool scaleToFrame);
    void refreshMediaView();
};

} // namespace orvel
