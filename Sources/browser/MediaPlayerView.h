#pragma once

#include "browser/MediaPlayerViewFullScreenHandler.h"
#include "core/Listener.h"
#include "core/RWLock.h"
#include "core/String.h"
#include "platform/linux/ApplicationPeriodical.h"
#include "ui/BoxView.h"

#include <atomic>

namespace orvel {

class Button;
class Caption;
class FloatingMessageView;
class Font;
class Media;
class MediaPlayer;
class MediaView;
class Slider;

// 2: pane look with title and control bars; 1: full-screen look; 0 and others: plain boxes.
enum MediaPlayerViewSkin : int {
    MediaPlayerViewSkinPlain = 0,
    MediaPlayerViewSkinFullScreen = 1,
    MediaPlayerViewSkinPane = 2,
};

// Tags of the view's controls, as their messages carry them.
enum MediaPlayerViewTag : int {
    PlayerScaleTag = 0,
    PlayerTimeSliderTag = 1,
    PlayerLoopTag = 2,
    PlayerStartTag = 3,
    PlayerEndTag = 4,
    PlayerPlayTag = 5,
    PlayerForwardTag = 6,
    PlayerBackTag = 7,
    PlayerFullScreenTag = 8,
    PlayerVolumeSliderTag = 10,
    PlayerRetryTag = 11,
    PlayerMuteTag = 12,
};

// Plays or shows one media with transport controls around a MediaView. A live media and
// player pair moves between such views with linkedMedia and setMedia(media, player).
class MediaPlayerView : public BoxView, public Listener, public ApplicationRenderThreadPeriodical {
public:
    explicit MediaPlayerView(MediaPlayerViewSkin skin);
    ~MediaPlayerView() override;

    void willBeDeleted() override;

    virtual void setMedia(Media* media, MediaPlayer* player);
    virtual void linkedMedia(Media*& media, MediaPlayer*& player);
    virtual void play();
    virtual void stop();
    virtual void gotoStart();
    virtual void setTimePosition(double position, bool moveSlider, bool isFraction);
    virtual void setTimeRate(double rate);
    virtual double timeRate();
    virtual double timePosition();
    virtual void step(double direction);
    virtual void setSoundVolume(double volume);
    virtual void setPlayFlags(int flags);
    virtual void askForVolume();
    virtual void updateViewWithMediaPlayerState();
    virtual bool canCopyAsImage();
    virtual void copyAsImage();
    virtual void updatePlayViewFrame();
    virtual void updateInfoCaptions();
    void handle(Message*) override;
    void renderThreadSpendTime() override;
    virtual void updateTimeDisplay(double seconds);
    virtual void setCaption(String text);
    virtual void directCopyAsImage();

    bool findMyBestFrameForMedia(Rectangle& area);
    void drawContent(RenderContext*, Rectangle r) override;
    void notifyFrameChanged() override;

    // The time display's text for a number of seconds: hours are not wrapped.
    static String timeText(double seconds);
    // The information line's size part: "999 Bytes", "1.00 KB", ...
    static String sizeText(long long bytes);
    // The name shown for a media path: last component, no extension, ":" shown as "/".
    static String displayName(const String& path);

    BoxView* titleBar { nullptr };
    BoxView* controlBar { nullptr };
    Caption* titleCaption { nullptr };
    MediaView* mediaView { nullptr };
    Media* media { nullptr };
    RWLock mediaLock;
    // Written by layout passes on the main and the render thread.
    std::atomic<float> lastMediaSize[2] { 0.0f, 0.0f };
    int controlBarHeight { 80 };
    double soundVolume { 1.0 };
    // Restored by un-mute; full volume until mute first saves one.
    double volumeBeforeMute { 1.0 };
    Button* scaleButton { nullptr };
    Button* loopButton { nullptr };
    Button* fullScreenButton { nullptr };
    Button* muteButton { nullptr };
    Slider* timeSlider { nullptr };
    Slider* volumeSlider { nullptr };
    Caption* timeCaption { nullptr };
    Caption* infoCaption { nullptr };
    int timeControlLevel { 0 };
    Button* startButton { nullptr };
    Button* endButton { nullptr };
    Button* backButton { nullptr };
    Button* forwardButton { nullptr };
    Button* playButton { nullptr };
    Font* smallFont { nullptr };
    // Set by the main thread, read by the render tick.
    std::atomic<bool> sliderTracking { false };
    double rateBeforeTracking { 0.0 };
    std::atomic<bool> relayoutOnTick { false };
    int playFlags { 0 };
    const MediaPlayerViewSkin skin;
    FloatingMessageView* volumePrompt { nullptr };
    MediaPlayerViewFullScreenHandler* fullScreenHandler { nullptr };

private:
    Button* makeButton(int tag, int upImage, int downImage, bool toggle);
    void buildControls();
    void handleControl(int tag, int kind, double value);
    void placeControls(Rectangle r);
    void showControls(float width);
    void removeVolumePromptLocked();
    void applyFitFlags(bool scaleToFrame);
    MediaPlayer* attachedPlayer() const;
};

} // namespace orvel
