#pragma once

#include "core/RWLock.h"
#include "core/String.h"
#include "platform/linux/ApplicationPeriodical.h"

#include <atomic>

namespace orvel {

class Button;
class Caption;
class FloatingMessageView;
class Listener;
class MessageHandler;
class RootView;
class View;
class Font;
class Media;
class MediaPlayer;
class MediaPreview;
class MediaView;
class Slider;

// Tags of the transport controls, as the player view numbers them; the floating player's
// tags are these plus 100.
enum MediaPlayerTransportTag : int {
    TransportTimeSliderTag = 1,
    TransportLoopTag = 2,
    TransportStartTag = 3,
    TransportEndTag = 4,
    TransportPlayTag = 5,
    TransportForwardTag = 6,
    TransportBackTag = 7,
    TransportVolumeSliderTag = 10,
    TransportMuteTag = 12,
};

// What every player widget does with the player its media view shows: play, pause, wind,
// step, seek, volume with mute and loop, the controls kept in line with the player, and the
// render tick that follows the position while something plays. `mediaLock` guards the
// media and the binding of the player; widgets whose layout runs under the view-tree locks
// ask for those around every player operation too.
class MediaPlayerTransport : public ApplicationRenderThreadPeriodical {
public:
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
    virtual void updateViewWithMediaPlayerState();
    virtual void updateTimeDisplay(double seconds);
    virtual void updatePlayViewFrame() = 0;
    virtual void askForVolume() = 0;
    void renderThreadSpendTime() override;

    // The time display's text for a number of seconds: hours are not wrapped; a duration that
    // is not a number, infinite or negative reads as zero.
    static String timeText(double seconds);
    // The width the time display needs for its text in its font, "00:00:00" at least.
    float timeReadoutWidth() const;

    MediaView* mediaView { nullptr };
    Media* media { nullptr };
    RWLock mediaLock;
    double soundVolume { 1.0 };
    // Restored by un-mute; full volume until mute first saves one.
    double volumeBeforeMute { 1.0 };
    Button* loopButton { nullptr };
    Button* muteButton { nullptr };
    Slider* timeSlider { nullptr };
    Slider* volumeSlider { nullptr };
    Caption* timeCaption { nullptr };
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
    // The prompt for a missing volume while one exists; retained, under `mediaLock`.
    FloatingMessageView* volumePrompt { nullptr };

protected:
    explicit MediaPlayerTransport(bool holdsViewTree);
    ~MediaPlayerTransport() override = default;

    // A transport control's report, by its tag in the player view's numbering; false for
    // any other control.
    bool handleTransportControl(int tag, int kind, double value);
    // The attached player, without a reference; under `mediaLock`, null without media.
    MediaPlayer* attachedPlayer() const;
    // A hidden slider in the parent reporting the kinds of the mask to the handler.
    static Slider* newSlider(View* parent, int tag, int style, int messageMask, MessageHandler* handler);
    // Shows the transport controls that fit the width w and the media's time control; the
    // loop and sound controls need full time control unless `soundAtLevelOne`. The corner
    // button (full screen or exit) shows when wide enough or without time control.
    void showTransportControls(float w, bool soundAtLevelOne, View* cornerButton);
    // Shows or hides the view and redraws it when that changes anything.
    static void setVisibleIfChanged(View* view, bool visible);
    // The end and forward buttons show the mirrored images; forward and back wind while held.
    void setUpWindButtons();
    // Asks, in the root view, for the volume of the media's file; Retry reports with the tag.
    // Nothing while the browser works offline or without media.
    void showVolumePrompt(RootView* root, bool fullScreenLook, MessageHandler* handler, int retryTag);
    // Under `mediaLock` for writing: the media (null: none) replaces the current one, shown
    // through the given player or a new one of its own, which gets the widget's volume and
    // loop. The controls are reset; false when the media yields no player.
    bool switchMedia(Media* newMedia, MediaPlayer* given, Listener* listener);
    // After a switch to the media of the path: the prompt goes when its volume is online and
    // comes up when it is not.
    void checkVolume(const String& path);
    // Under `mediaLock` for writing.
    void removeVolumePromptLocked();
    // Once the volume is back: the prompt goes and the media loads again.
    void retryVolume();
    // Before the widget goes: the tick, the player's listener, the media and the prompt.
    void releaseMediaBinding(Listener* listener);

private:
    // The view-tree locks, for the widgets that take them.
    class Hold;

    const bool m_holdsViewTree;
};

} // namespace orvel
