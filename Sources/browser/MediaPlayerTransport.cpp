/*
 * Connects a set of playback controls to the player of a MediaView and keeps both in step. User
 * input enters through handleTransportControl, which sets rate, position, volume and flags on the
 * player; renderThreadSpendTime carries the player's position back to the slider and read-out and
 * unregisters itself once playback rests. switchMedia and releaseMediaBinding make and break the
 * link to a media, and a prompt is shown while the media's volume is not mounted. Methods reach
 * the player under mediaLock, and where the view-tree locks are wanted as well, they are taken
 * before it.
 */
#include "browser/MediaPlayerTransport.h"

#include "browser/MediaBrowser.h"
#include "core/RWLockGuards.h"
#include "media/Media.h"
#include "media/MediaPlayer.h"
#include "media/MediaPreview.h"
#include "media/MediaServer.h"
#include "media/MediaView.h"
#include "platform/linux/ApplicationService.h"
#include "platform/linux/File.h"
#include "platform/linux/Language.h"
#include "render/DefaultFont.h"
#include "render/Font.h"
#include "ui/Button.h"
#include "ui/Caption.h"
#include "ui/ControlMessage.h"
#include "ui/FloatingMessageView.h"
#include "ui/RootView.h"
#include "ui/Slider.h"
#include "ui/View.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <utility>

namespace orvel {

namespace {

// A preview's duration when the stream states a finite one; 0 (unknown) otherwise, so that no
// position is scaled by a NaN or an infinity.
double knownDuration(const MediaPreview* preview)
{
    return std::isfinite(preview->duration) ? preview->duration : 0.0;
}

} // namespace

// View::setFrameLock, then View::structLock, each for writing, when the widget asks for them.
class MediaPlayerTransport::Hold {
public:
    // Members are destroyed in reverse order, so structLock is released before setFrameLock. With
    // take false both stay empty and nothing is locked.
    explicit Hold(bool take)
    {
        if (!take)
            return;
        m_frame.emplace(View::setFrameLock());
        m_struct.emplace(View::structLock());
    }

private:
    std::optional<WriteLockHold> m_frame;
    std::optional<WriteLockHold> m_struct;
};

MediaPlayerTransport::MediaPlayerTransport(bool holdsViewTree)
    : m_holdsViewTree(holdsViewTree)
{
}

// Callers hold mediaLock. Without a media the result is null even if the view still has a player.
// The pointer is not retained, so it should not be used after the lock is released; linkedMedia is
// for that.
MediaPlayer* MediaPlayerTransport::attachedPlayer() const { return media ? mediaView->mediaPlayer() : nullptr; }

// Hands out a matching pair of media and player, each with a reference of its own that the caller
// must release. Either may be null.
void MediaPlayerTransport::linkedMedia(Media*& outMedia, MediaPlayer*& outPlayer)
{
    ReadLockHold hold(mediaLock);
    outMedia = media;
    outPlayer = attachedPlayer();
    if (outMedia)
        outMedia->retain();
    if (outPlayer)
        outPlayer->retain();
}

void MediaPlayerTransport::play() { setTimeRate(1.0); }
void MediaPlayerTransport::stop() { setTimeRate(0.0); }
void MediaPlayerTransport::gotoStart() { setTimePosition(0.0, true, true); }

// Sets the rate and the play button together; the button's change is made without a report, so it
// does not come back as a click. Zero pauses, negative rates run backwards. Does nothing without a
// player.
void MediaPlayerTransport::setTimeRate(double rate)
{
    Hold treeHold(m_holdsViewTree);
    ReadLockHold hold(mediaLock);
    MediaPlayer* player = attachedPlayer();
    if (!player)
        return;
    if (rate == 0.0) {
        player->setTimeRate(0.0);
        playButton->setDown(false, false);
        return;
    }
    // With a duration of 10 and a position of 10, playing would end at once, so the position goes
    // back to 0 first. Backward rates skip this, as they can start from the end.
    if (rate > 0.0 && timeControlLevel == 2) {
        if (MediaPreview* preview = media->grabPreview()) {
            // Playing again after the end starts from the beginning.
            if (!(preview->duration > player->timePosition()))
                player->setTimePosition(0.0);
            preview->release();
        }
    }
    player->setTimeRate(rate);
    playButton->setDown(true, false);
    // The tick moves the slider and read-out while playing. Pausing needs no counterpart here,
    // because the tick unregisters itself when it finds a rate of 0.
    ApplicationService::registerRenderThreadPeriodical(this);
}

// Takes seconds, or a fraction of the duration if isFraction is set. In a 200 second media, the
// fraction 0.25 and the position 50 both mean 50 seconds with the slider at 0.25. The slider's own
// messages pass moveSlider as false, since moving it again would report another change.
void MediaPlayerTransport::setTimePosition(double position, bool moveSlider, bool isFraction)
{
    Hold treeHold(m_holdsViewTree);
    ReadLockHold hold(mediaLock);
    MediaPlayer* player = attachedPlayer();
    if (!player)
        return;
    MediaPreview* preview = media->grabPreview();
    if (!preview)
        return;
    double duration = knownDuration(preview);
    preview->release();
    // Level 1 is let through with an unknown duration. A fraction then yields 0 seconds, which is
    // what gotoStart needs.
    if (!(duration > 0.0 || timeControlLevel == 1))
        return;
    if (moveSlider) {
        // Reported like a user's move, which sets the player's position.
        timeSlider->setDoubleValue(isFraction ? position : (duration > 0 ? position / duration : 0.0), 0, true);
    }
    double seconds = isFraction ? position * duration : position;
    player->setTimePosition(seconds);
    updateTimeDisplay(seconds);
}

double MediaPlayerTransport::timeRate()
{
    ReadLockHold hold(mediaLock);
    MediaPlayer* player = attachedPlayer();
    return player ? player->timeRate() : 0.0;
}

double MediaPlayerTransport::timePosition()
{
    ReadLockHold hold(mediaLock);
    MediaPlayer* player = attachedPlayer();
    return player ? player->timePosition() : 0.0;
}

// Moves one step back or forward by the sign of direction; zero moves nothing. The tick registered
// afterwards brings slider and read-out up to date, and drops out again if the player is at rest.
void MediaPlayerTransport::step(double direction)
{
    {
        ReadLockHold hold(mediaLock);
        MediaPlayer* player = attachedPlayer();
        if (!player)
            return;
        if (direction < 0)
            player->stepBackward();
        else if (direction > 0)
            player->stepForward();
    }
    ApplicationService::registerRenderThreadPeriodical(this);
}

// The volume is remembered even without a player, so that switchMedia can give it to the next
// player it generates. setPlayFlags keeps its flags for the same reason.
void MediaPlayerTransport::setSoundVolume(double volume)
{
    soundVolume = volume;
    ReadLockHold hold(mediaLock);
    if (MediaPlayer* player = attachedPlayer())
        player->setSoundVolume(volume);
}

void MediaPlayerTransport::setPlayFlags(int flags)
{
    playFlags = flags;
    ReadLockHold hold(mediaLock);
    if (MediaPlayer* player = attachedPlayer())
        player->setPlayFlags(flags);
}

// Takes over the state of a player that was already in use: volume, mute, play state, position and
// loop. The controls are set without reporting, as a report would send the values back to the
// player.
void MediaPlayerTransport::updateViewWithMediaPlayerState()
{
    Hold treeHold(m_holdsViewTree);
    ReadLockHold hold(mediaLock);
    MediaPlayer* player = attachedPlayer();
    if (!player)
        return;
    soundVolume = player->soundVolume();
    volumeSlider->setDoubleValue(soundVolume, 0, false);
    muteButton->setDown(volumeSlider->doubleValue(0) == 0.0, false);
    // A running player continues at rate 1.0, whatever non-zero rate it had.
    if (player->timeRate() != 0.0)
        play();
    else
        stop();
    if (MediaPreview* preview = media->grabPreview()) {
        double position = player->timePosition();
        if (double duration = knownDuration(preview); duration > 0)
            timeSlider->setDoubleValue(position / duration, 0, false);
        updateTimeDisplay(position);
        preview->release();
    }
    loopButton->setDown((player->playFlags & 2) != 0, false);
    playFlags = player->playFlags;
}

// Applies a control's message and returns true, or returns false for an unknown tag so that the
// caller can handle it. For buttons, a non-zero value means down.
bool MediaPlayerTransport::handleTransportControl(int tag, int kind, double value)
{
    const bool down = value != 0.0;
    switch (tag) {
    case TransportTimeSliderTag:
        // The rate has to be saved before stop(), which sets it to 0. Value changes during the
        // drag then seek in a halted player, and the end of tracking restores the saved rate.
        if (kind == ControlTrackingBegan) {
            sliderTracking = true;
            rateBeforeTracking = timeRate();
            stop();
        } else if (kind == ControlTrackingEnded) {
            sliderTracking = false;
            setTimeRate(rateBeforeTracking);
        } else if (kind == ControlValueChanged) {
            setTimePosition(value, false, true);
        }
        return true;
    case TransportLoopTag:
        // Flag 2 is the loop flag that updateViewWithMediaPlayerState reads back. While it is set,
        // the tick does not stop the player at the end.
        setPlayFlags(down ? 2 : 0);
        return true;
    case TransportStartTag:
    case TransportEndTag:
        // These buttons act on release, jumping to the fraction 0.0 or 1.0 of the duration.
        if (!down)
            setTimePosition(tag == TransportStartTag ? 0.0 : 1.0, true, true);
        return true;
    case TransportPlayTag:
        setTimeRate(down ? 1.0 : 0.0);
        return true;
    case TransportForwardTag:
    case TransportBackTag: {
        const double sign = tag == TransportForwardTag ? 1.0 : -1.0;
        // Press and release both arrive here, because setUpWindButtons sets sendOnPress. While
        // playing, a press winds at 8 or -8 and the release returns to 1. While paused, a press
        // makes one step and the release keeps the rate at 0. Winding leaves the play button down,
        // so the release can still tell the two cases apart.
        const bool playing = playButton->isDown();
        if (down) {
            if (playing)
                setTimeRate(8.0 * sign);
            else
                step(sign);
        } else {
            setTimeRate(playing ? 1.0 : 0.0);
        }
        return true;
    }
    case TransportVolumeSliderTag:
        setSoundVolume(value);
        muteButton->setDown(value == 0.0, false);
        return true;
    case TransportMuteTag:
        if (down) {
            // Saved before the volume is set to 0, since setSoundVolume overwrites soundVolume.
            // Unmuting restores the saved value to the player and the slider.
            volumeBeforeMute = soundVolume;
            setSoundVolume(0.0);
            volumeSlider->setDoubleValue(0.0, 0, false);
        } else {
            setSoundVolume(volumeBeforeMute);
            volumeSlider->setDoubleValue(volumeBeforeMute, 0, false);
        }
        return true;
    default:
        return false;
    }
}

// Runs periodically while registered. The layout comes before the locks below, because
// updatePlayViewFrame does its own locking.
void MediaPlayerTransport::renderThreadSpendTime()
{
    if (relayoutOnTick)
        updatePlayViewFrame();
    Hold treeHold(m_holdsViewTree);
    ReadLockHold hold(mediaLock);
    MediaPlayer* player = attachedPlayer();
    MediaPreview* preview = player ? media->grabPreview() : nullptr;
    // With no player or no preview there is nothing to follow, so the tick removes itself.
    if (!preview) {
        ApplicationService::unregisterRenderThreadPeriodical(this, false);
        return;
    }
    double duration = knownDuration(preview);
    preview->release();
    // During a drag the slider belongs to the user. The tick stays registered and resumes once
    // tracking ends.
    if (sliderTracking)
        return;
    double position = player->timePosition();
    // Set without a report; otherwise each tick would seek the player to its own position.
    timeSlider->setDoubleValue(duration > 0 ? position / duration : 0.0, 0, false);
    // Without a known duration there is no end to stop at.
    if (duration > 0 && position >= duration && player->playFlags == 0 && player->timeRate() > 0
        && timeControlLevel == 2)
        stop();
    updateTimeDisplay(position);
    // Also true right after the stop() above, so reaching the end raises the play button and ends
    // the ticking in the same pass.
    if (player->timeRate() == 0.0) {
        playButton->setDown(false, false);
        ApplicationService::unregisterRenderThreadPeriodical(this, false);
    }
}

String MediaPlayerTransport::timeText(double seconds)
{
    // A stream that states no duration (NaN, infinite) or a negative one shows zero; the cap
    // keeps the conversion to an integer defined (about 3 million years).
    if (!std::isfinite(seconds) || seconds < 0)
        seconds = 0;
    // Whole seconds are split into hours, minutes and seconds: 3725.9 becomes 3725 and then
    // 01:02:05. Hours are not wrapped, so 360000 gives 100:00:00.
    long long s = (long long)std::min(seconds, 1e14);
    char text[64];
    std::snprintf(text, sizeof text, "%.2lld:%.2lld:%.2lld", s / 3600, (s / 60) % 60, s % 60);
    return String(text);
}

// The width never falls below that of 00:00:00, which keeps the slider's end from shifting with
// narrower digits, and it grows for longer texts. Without a caption or font it is 50.
float MediaPlayerTransport::timeReadoutWidth() const
{
    Font* font = timeCaption ? timeCaption->font : nullptr;
    if (!font)
        return 50;
    int widest = std::max(font->stringWidth(String("00:00:00")), font->stringWidth(timeCaption->caption()));
    return float(widest + 4);
}

void MediaPlayerTransport::updateTimeDisplay(double seconds)
{
    timeCaption->setCaption(timeText(seconds), orvel_LanguageAny);
}

// The slider starts hidden and is linked to its parent, so the caller has to show it, directly or
// through showTransportControls. messageMask selects which changes are reported to the handler.
Slider* MediaPlayerTransport::newSlider(View* parent, int tag, int style, int messageMask, MessageHandler* handler)
{
    auto* slider = new Slider;
    slider->setVisible(false);
    slider->link(parent);
    slider->setTag(tag);
    WriteLockHold hold(slider->controlLock());
    slider->style = style;
    slider->messageMask = messageMask;
    slider->messageHandler = handler;
    return slider;
}

// Layout runs often, so a view whose visibility stays the same is not redrawn.
void MediaPlayerTransport::setVisibleIfChanged(View* view, bool visible)
{
    if (view->isVisible() != visible) {
        view->setVisible(visible);
        view->refresh(false);
    }
}

// Shows what the level allows and the width has room for. Level 0 leaves just the corner button,
// at any width; level 1 adds play and start, with loop and sound if soundAtLevelOne is set; level
// 2 adds seeking, winding and the read-out. At level 2 and a width of 200, the time slider, play,
// start, end and wind buttons show, while loop, sound and the corner button are hidden.
void MediaPlayerTransport::showTransportControls(float w, bool soundAtLevelOne, View* cornerButton)
{
    const int level = timeControlLevel;
    const bool timed = level == 1 || level == 2;
    const bool sound = soundAtLevelOne ? timed : level == 2;
    setVisibleIfChanged(loopButton, w >= 296 && sound);
    setVisibleIfChanged(volumeSlider, w >= 297 && sound);
    setVisibleIfChanged(muteButton, w >= 297 && sound);
    setVisibleIfChanged(cornerButton, w >= 241 || level == 0);
    setVisibleIfChanged(startButton, w >= 133 && timed);
    setVisibleIfChanged(backButton, w >= 133 && level == 2);
    setVisibleIfChanged(forwardButton, w >= 133 && level == 2);
    setVisibleIfChanged(endButton, w >= 133 && level == 2);
    setVisibleIfChanged(timeSlider, w >= 117 && level == 2);
    setVisibleIfChanged(timeCaption, level == 2);
    setVisibleIfChanged(playButton, timed);
}

// The three buttons must exist already. sendOnPress lets the wind buttons report the press as
// well, which holding them down to wind depends on.
void MediaPlayerTransport::setUpWindButtons()
{
    WriteLockHold endHold(endButton->controlLock());
    endButton->imageTransform = TransformFlipX;
    WriteLockHold forwardHold(forwardButton->controlLock());
    forwardButton->imageTransform = TransformFlipX;
    forwardButton->sendOnPress = true;
    WriteLockHold backHold(backButton->controlLock());
    backButton->sendOnPress = true;
}

// Builds a prompt naming the file and its volume. Nothing is shown while offline, without a root
// view or without a media. The path is copied under mediaLock, and the lock is free while the
// views are built.
void MediaPlayerTransport::showVolumePrompt(RootView* root, bool fullScreenLook, MessageHandler* handler, int retryTag)
{
    if (MediaBrowser::isOffline.load() || !root)
        return;
    String path;
    {
        ReadLockHold hold(mediaLock);
        if (!media)
            return;
        path = media->url;
    }
    String volume;
    File::extractVolumeName(path, volume);

    auto* prompt = new FloatingMessageView(true, 20, 36);
    // This reference belongs to volumePrompt and is given back in removeVolumePromptLocked or
    // releaseMediaBinding.
    prompt->retain();
    prompt->resizable = false;
    prompt->link(root);
    prompt->setFrame({ 60, 82, 610, 232 });
    {
        WriteLockHold hold(prompt->boxLock());
        prompt->font = GetDefaultFont(DefaultFontLarge);
    }
    prompt->BoxView::setCaption(tableText(199), orvel_LanguageAny);
    if (fullScreenLook)
        prompt->setStyle(BoxStyleFloatingPanelFullScreen);
    String fileText = tableText(13);
    fileText.replace("<FILE>", path.lastPathComponent());
    prompt->addCaption(fileText, { 15, 23, 500, 35 }, nullptr);
    String volumeText = tableText(246);
    volumeText.replace("<VOLUME>", volume);
    prompt->addCaption(volumeText, { 15, 39, 500, 51 }, nullptr);
    prompt->addButton(tableText(421), { 420, 70, 490, 90 }, handler, retryTag, true, nullptr);
    prompt->addCloseButton(tableText(126), { 330, 70, 410, 90 }, nullptr);

    WriteLockHold hold(mediaLock);
    // An earlier prompt is taken down first, so at most one is kept in volumePrompt.
    removeVolumePromptLocked();
    volumePrompt = prompt;
}

// Runs with mediaLock held for writing. The new media must differ from the current one, because
// the old reference is released before the new one is taken; setMedia filters out that case.
// Returns true if a player is attached, false for a null media or one that yields no player.
bool MediaPlayerTransport::switchMedia(Media* newMedia, MediaPlayer* given, Listener* listener)
{
    timeControlLevel = 0;
    timeSlider->setDoubleValue(0.0, 0, false);
    timeCaption->setCaption("00:00:00", orvel_LanguageAny);
    // The listener leaves the old player while the view still has it; after setMediaPlayer it
    // could no longer be reached from here.
    if (MediaPlayer* old = mediaView->mediaPlayer())
        old->broadcaster.unregisterListener(listener, false);
    if (media)
        media->release();
    media = newMedia;
    if (!media) {
        mediaView->setMediaPlayer(nullptr);
        removeVolumePromptLocked();
        return false;
    }
    media->retain();
    // Either way this method holds one reference to the player: a given one is retained, a
    // generated one arrives with its own. The release at the end balances both cases.
    MediaPlayer* taken = given;
    if (taken)
        taken->retain();
    else
        taken = media->generatePlayer();
    if (!taken) {
        mediaView->setMediaPlayer(nullptr);
        return false;
    }
    taken->broadcaster.registerListener(listener);
    mediaView->setMediaPlayer(taken);
    // A given player keeps its state and the controls follow it. A generated one receives the
    // volume and flags remembered from before.
    if (given) {
        updateViewWithMediaPlayerState();
    } else {
        taken->setSoundVolume(soundVolume);
        taken->setPlayFlags(playFlags);
    }
    taken->release();
    return true;
}

// Removes the prompt if the volume is mounted and asks for the volume otherwise. An empty path, as
// for a null media, is ignored. The caller must not hold mediaLock.
void MediaPlayerTransport::checkVolume(const String& path)
{
    if (path.length() == 0)
        return;
    String volume;
    File::extractVolumeName(path, volume);
    if (File::volumeMounted(volume)) {
        WriteLockHold hold(mediaLock);
        removeVolumePromptLocked();
    } else {
        askForVolume();
    }
}

void MediaPlayerTransport::removeVolumePromptLocked()
{
    // The field is cleared before the prompt is unlinked, so a second call finds null and does
    // nothing.
    if (FloatingMessageView* prompt = std::exchange(volumePrompt, nullptr)) {
        prompt->unlink();
        prompt->release();
    }
}

// Answers the prompt's retry button. The media is retained so that its path and id can be used
// outside the lock. If the volume is still not mounted, the prompt stays up for another try.
void MediaPlayerTransport::retryVolume()
{
    Media* held = nullptr;
    {
        ReadLockHold hold(mediaLock);
        held = media;
        if (held)
            held->retain();
    }
    if (!held)
        return;
    String volume;
    File::extractVolumeName(held->url, volume);
    if (File::volumeMounted(volume)) {
        {
            Hold treeHold(m_holdsViewTree);
            ReadLockHold hold(mediaLock);
            removeVolumePromptLocked();
        }
        // The returned reference is not kept, so it is released at once. Without a server the
        // request is skipped.
        if (Media* reloaded = MediaServer::server() ? MediaServer::server()->getMedia(held->urlID, 0) : nullptr)
            reloaded->release();
    }
    held->release();
}

// Cuts the links in order: first the render tick, then the player's broadcaster, and last the
// media and the prompt, so that neither callback source is still registered when the media goes.
void MediaPlayerTransport::releaseMediaBinding(Listener* listener)
{
    ApplicationService::unregisterRenderThreadPeriodical(this, true);
    if (mediaView) {
        if (MediaPlayer* player = mediaView->mediaPlayer())
            player->broadcaster.unregisterListener(listener, true);
    }
    FloatingMessageView* prompt = nullptr;
    Media* old = nullptr;
    {
        // The pointers are taken out under the lock but released after it, so whatever the
        // releases set off does not run with mediaLock held.
        WriteLockHold hold(mediaLock);
        old = std::exchange(media, nullptr);
        prompt = std::exchange(volumePrompt, nullptr);
    }
    if (old)
        old->release();
    if (prompt) {
        prompt->unlink();
        prompt->release();
    }
}

} // namespace orvel
