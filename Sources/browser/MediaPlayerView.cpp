#include "browser/MediaPlayerView.h"

#include "app/Preferences.h"
#include "media/Media.h"
#include "media/MediaPlayer.h"
#include "media/MediaPlayerChangeMessage.h"
#include "media/MediaPreview.h"
#include "media/MediaServer.h"
#include "media/MediaView.h"
#include "platform/linux/ApplicationService.h"
#include "platform/linux/File.h"
#include "render/DefaultFont.h"
#include "render/DefaultImage.h"
#include "render/Palette.h"
#include "ui/Button.h"
#include "ui/Caption.h"
#include "ui/ControlMessage.h"
#include "ui/FloatingMessageView.h"
#include "ui/RWLockGuards.h"
#include "ui/Slider.h"

#include <cinttypes>
#include <cstdio>
#include <string>

namespace orvel {

namespace {

constexpr const char* scalePreference = "MBPLAYER_SCALETOFRAME";
constexpr int fitShrinkOnly = MediaViewCenterX | MediaViewCenterY | MediaViewShrinkToFit;
constexpr int fitToFrame = fitShrinkOnly | MediaViewEnlargeToFrame;

// The two view-tree locks every change of this view's layout or playback takes, outermost first.
class ViewTreeWriteHold {
public:
    ViewTreeWriteHold()
        : m_frame(View::setFrameLock())
        , m_struct(View::structLock())
    {
    }

private:
    WriteLockHold m_frame;
    WriteLockHold m_struct;
};

} // namespace

MediaPlayerView::MediaPlayerView(MediaPlayerViewSkin skin)
    : skin(skin)
{
    Rectangle own = frame();
    float w0 = own.right - own.left;
    float h0 = own.bottom - own.top;
    smallFont = GetDefaultFont(DefaultFontSmall);
    captionRightMargin = 32;
    if (skin == MediaPlayerViewSkinPane) {
        titleBar = new BoxView;
        titleBar->link(this);
        titleBar->setFrame({ 0, 0, w0, 32 });
        titleBar->setFrameFlags(0x08);
        titleBar->setStyle(BoxStyleBarLineBottom);
        controlBar = new BoxView;
        controlBar->link(this);
        controlBar->setFrame({ 0, h0 - 55, w0, h0 });
        controlBar->setFrameFlags(0x1C);
        controlBar->setStyle(BoxStyleBarLineTop);
        {
            WriteLockHold hold(boxLock());
            colorRefs[0] = &UIDarkColor;
        }
        setStyle(BoxStyleFilled);
        titleCaption = new Caption;
        titleCaption->link(titleBar);
        titleCaption->setFrame({ 11, 5, w0 - 40, 32 });
        titleCaption->setFrameFlags(0x08);
        titleCaption->font = GetDefaultFont(DefaultFontLarge);
        titleCaption->colorRef = &UITextFieldTextColor;
        titleCaption->alignment = 2;
    } else {
        setStyle(skin == MediaPlayerViewSkinPlain ? BoxStyleDialogPanel : BoxStyleOutlinedWithCaption);
        {
            WriteLockHold hold(boxLock());
            colorRefs[0] = &UIFullScreenLightColor;
            font = GetDefaultFont(DefaultFontLarge);
        }
        setCaption(tableText(140));
    }
    mediaView = new MediaView;
    mediaView->link(this);
    mediaView->setBlendFunc(BlendFunc(6), BlendFunc(7));
    applyFitFlags(Preferences::integerValue(scalePreference, 0) != 0);
    buildControls();
}

MediaPlayerView::~MediaPlayerView()
{
    // Normally done by willBeDeleted already; here for views deleted directly.
    willBeDeleted();
}

void MediaPlayerView::willBeDeleted()
{
    ApplicationService::unregisterRenderThreadPeriodical(this, true);
    if (mediaView) {
        if (MediaPlayer* player = mediaView->mediaPlayer())
            player->broadcaster.unregisterListener(this, true);
    }
    FloatingMessageView* prompt = nullptr;
    Media* old = nullptr;
    {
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
    removeFromAllBroadcasters();
    BoxView::willBeDeleted();
}

void MediaPlayerView::applyFitFlags(bool scaleToFrame)
{
    mediaView->setFlags(scaleToFrame ? fitToFrame : fitShrinkOnly);
    mediaView->verifyOffsets();
    mediaView->refresh(false);
}

Button* MediaPlayerView::makeButton(int tag, int upImage, int downImage, bool toggle)
{
    View* parent = controlBar ? controlBar : static_cast<View*>(this);
    if (tag == PlayerScaleTag && titleBar)
        parent = titleBar;
    Button* button = Button::createButton(parent, { 0, 0, 20, 20 }, String(), nullptr, ButtonStylePushHard, toggle,
        false, tag, this);
    button->setUpImage(GetDefaultImage(DefaultImage(upImage)));
    button->setDownImage(GetDefaultImage(DefaultImage(downImage)));
    WriteLockHold hold(button->controlLock());
    button->imageColorRef = skin == MediaPlayerViewSkinFullScreen ? &UIFullScreenLightColor : &UILightColor;
    if (skin == MediaPlayerViewSkinFullScreen)
        button->skin = ButtonSkinFullScreen;
    return button;
}

void MediaPlayerView::buildControls()
{
    const bool fullScreen = skin == MediaPlayerViewSkinFullScreen;
    View* barParent = controlBar ? controlBar : static_cast<View*>(this);

    fullScreenButton = makeButton(PlayerFullScreenTag, FullScreenIconImage, FullScreenIconImage, false);
    fullScreenButton->setTooltip(tableText(303), orvel_LanguageAny);

    scaleButton = makeButton(PlayerScaleTag, MaximizeIcon1Image, MinimizeIcon1Image, true);
    {
        WriteLockHold hold(scaleButton->controlLock());
        scaleButton->skin = ButtonSkinNoBox;
    }
    scaleButton->setTooltip(tableText(153), orvel_LanguageAny);

    loopButton = makeButton(PlayerLoopTag, PlayLoopIconImage, PlayLoopIconImage, true);
    loopButton->setTooltip(tableText(179), orvel_LanguageAny);

    auto makeSlider = [&](int tag, int style, int mask) {
        auto* slider = new Slider;
        slider->setVisible(false);
        slider->link(barParent);
        slider->setTag(tag);
        WriteLockHold hold(slider->controlLock());
        slider->style = style;
        slider->messageMask = mask;
        slider->messageHandler = this;
        return slider;
    };
    timeSlider = makeSlider(PlayerTimeSliderTag, fullScreen ? SliderStyleFullScreen : SliderStyleStandard,
        ControlValueChanged | ControlTrackingBegan | ControlTrackingEnded);
    volumeSlider = makeSlider(PlayerVolumeSliderTag, fullScreen ? SliderStyleFullScreenRamp : SliderStyleRamp,
        ControlValueChanged);
    volumeSlider->setDoubleValue(1.0, 0, false);

    muteButton = makeButton(PlayerMuteTag, SmallSpeakerIconImage, SmallSpeakerIconImage, true);
    {
        WriteLockHold hold(muteButton->controlLock());
        muteButton->skin = ButtonSkinNoBox;
        muteButton->pressedImageAlpha = 0.5f;
        if (skin == MediaPlayerViewSkinPane)
            muteButton->imageColorRef = &UIDarkTextOnMiddle;
    }
    muteButton->setTooltip(tableText(379), orvel_LanguageAny);

    Color* captionColor = skin == MediaPlayerViewSkinPane ? &UIDarkTextOnMiddle
        : fullScreen                                      ? &UIFullScreenLightColor
                                                          : &UIMiddleColor;
    auto makeCaption = [&](View* parent, const String& text, int alignment) {
        auto* caption = new Caption;
        caption->setVisible(false);
        caption->link(parent);
        caption->font = smallFont;
        caption->colorRef = captionColor;
        caption->alignment = alignment;
        caption->centerTextVertically = true;
        caption->setCaption(text, orvel_LanguageAny);
        return caption;
    };
    timeCaption = makeCaption(barParent, "00:00:00", 0);
    if (titleBar) {
        infoCaption = makeCaption(titleBar, String(), 2);
        infoCaption->centerTextVertically = false;
        infoCaption->setFrame({ 11, 20, titleBar->frame().right - 40, 35 });
        infoCaption->setFrameFlags(0x08);
    } else {
        infoCaption = makeCaption(this, String(), 1);
    }

    startButton = makeButton(PlayerStartTag, PlayGotoBeginIconImage, PlayGotoBeginIconImage, false);
    endButton = makeButton(PlayerEndTag, PlayGotoBeginIconImage, PlayGotoBeginIconImage, false);
    playButton = makeButton(PlayerPlayTag, PlayIconImage, PlayPauseIconImage, true);
    forwardButton = makeButton(PlayerForwardTag, PlayFastBackwardIconImage, PlayFastBackwardIconImage, false);
    backButton = makeButton(PlayerBackTag, PlayFastBackwardIconImage, PlayFastBackwardIconImage, false);
    {
        WriteLockHold endHold(endButton->controlLock());
        endButton->imageTransform = TransformFlipX;
        WriteLockHold forwardHold(forwardButton->controlLock());
        forwardButton->imageTransform = TransformFlipX;
        forwardButton->sendOnPress = true;
        WriteLockHold backHold(backButton->controlLock());
        backButton->sendOnPress = true;
    }

    if (Preferences::integerValue(scalePreference, 0) == 0)
        scaleButton->setDown(true, false);
}

MediaPlayer* MediaPlayerView::attachedPlayer() const { return mediaView->mediaPlayer(); }

String MediaPlayerView::displayName(const String& path)
{
    std::string text = path.asCString();
    const std::string sequenceMark = "/(* IMAGE SEQUENCE)";
    for (size_t at; (at = text.find(sequenceMark)) != std::string::npos;)
        text.erase(at, sequenceMark.size());
    while (!text.empty() && text.back() == '/')
        text.pop_back();
    if (size_t slash = text.rfind('/'); slash != std::string::npos)
        text.erase(0, slash + 1);
    if (size_t dot = text.rfind('.'); dot != std::string::npos)
        text.erase(dot);
    for (char& c : text) {
        if (c == ':')
            c = '/';
    }
    return String(text.c_str());
}

void MediaPlayerView::setMedia(Media* newMedia, MediaPlayer* player)
{
    {
        ReadLockHold hold(mediaLock);
        if (newMedia == media)
            return;
    }
    ViewTreeWriteHold treeHold;
    String path;
    {
        WriteLockHold hold(mediaLock);
        timeControlLevel = 0;
        timeSlider->setDoubleValue(0.0, 0, false);
        timeCaption->setCaption("00:00:00", orvel_LanguageAny);
        infoCaption->setCaption(String(), orvel_LanguageAny);
        if (media)
            media->release();
        media = newMedia;
        if (media) {
            media->retain();
            MediaPlayer* taken = player;
            if (taken)
                taken->retain();
            else
                taken = media->generatePlayer();
            if (taken) {
                taken->broadcaster.registerListener(this);
                mediaView->setMediaPlayer(taken);
                if (player) {
                    updateViewWithMediaPlayerState();
                } else {
                    taken->setSoundVolume(soundVolume);
                    taken->setPlayFlags(playFlags);
                }
                taken->release();
            } else {
                mediaView->setMediaPlayer(nullptr);
            }
            path = media->url;
            setCaption(displayName(path));
            updateInfoCaptions();
            timeControlLevel = media->getTimeControlLevel();
            Rectangle own = frame();
            float w = own.right - own.left;
            float h = own.bottom - own.top;
            if (skin == MediaPlayerViewSkinPane) {
                if (timeControlLevel == 2)
                    controlBarHeight = 55;
                else if (timeControlLevel == 0 || timeControlLevel == 1)
                    controlBarHeight = 35;
                controlBar->setFrame({ 0, h - controlBarHeight, w, h });
            } else if (timeControlLevel == 2) {
                controlBarHeight = 80;
            } else if (timeControlLevel == 1) {
                controlBarHeight = 60;
            } else if (timeControlLevel == 0) {
                controlBarHeight = 40;
            }
        } else {
            mediaView->setMediaPlayer(nullptr);
            removeVolumePromptLocked();
        }
    }
    updatePlayViewFrame();
    if (path.length() > 0) {
        String volume;
        File::extractVolumeName(path, volume);
        if (File::volumeMounted(volume)) {
            WriteLockHold hold(mediaLock);
            removeVolumePromptLocked();
        } else {
            askForVolume();
        }
    }
    refresh(false);
}

void MediaPlayerView::removeVolumePromptLocked()
{
    if (FloatingMessageView* prompt = std::exchange(volumePrompt, nullptr)) {
        prompt->unlink();
        prompt->release();
    }
}

void MediaPlayerView::linkedMedia(Media*& outMedia, MediaPlayer*& outPlayer)
{
    ReadLockHold hold(mediaLock);
    outMedia = media;
    outPlayer = media ? attachedPlayer() : nullptr;
    if (outMedia)
        outMedia->retain();
    if (outPlayer)
        outPlayer->retain();
}

void MediaPlayerView::play() { setTimeRate(1.0); }
void MediaPlayerView::stop() { setTimeRate(0.0); }
void MediaPlayerView::gotoStart() { setTimePosition(0.0, true, true); }

void MediaPlayerView::setTimeRate(double rate)
{
    ViewTreeWriteHold treeHold;
    ReadLockHold hold(mediaLock);
    MediaPlayer* player = media ? attachedPlayer() : nullptr;
    if (!player)
        return;
    if (rate == 0.0) {
        player->setTimeRate(0.0);
        playButton->setDown(false, false);
        return;
    }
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
    ApplicationService::registerRenderThreadPeriodical(this);
}

void MediaPlayerView::setTimePosition(double position, bool moveSlider, bool isFraction)
{
    ViewTreeWriteHold treeHold;
    ReadLockHold hold(mediaLock);
    MediaPlayer* player = media ? attachedPlayer() : nullptr;
    if (!player)
        return;
    MediaPreview* preview = media->grabPreview();
    if (!preview)
        return;
    double duration = preview->duration;
    preview->release();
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

double MediaPlayerView::timeRate()
{
    ReadLockHold hold(mediaLock);
    MediaPlayer* player = media ? attachedPlayer() : nullptr;
    return player ? player->timeRate() : 0.0;
}

double MediaPlayerView::timePosition()
{
    ReadLockHold hold(mediaLock);
    MediaPlayer* player = media ? attachedPlayer() : nullptr;
    return player ? player->timePosition() : 0.0;
}

void MediaPlayerView::step(double direction)
{
    {
        ReadLockHold hold(mediaLock);
        MediaPlayer* player = media ? attachedPlayer() : nullptr;
        if (!player)
            return;
        if (direction < 0)
            player->stepBackward();
        else if (direction > 0)
            player->stepForward();
    }
    ApplicationService::registerRenderThreadPeriodical(this);
}

void MediaPlayerView::setSoundVolume(double volume)
{
    soundVolume = volume;
    ReadLockHold hold(mediaLock);
    if (MediaPlayer* player = media ? attachedPlayer() : nullptr)
        player->setSoundVolume(volume);
}

void MediaPlayerView::setPlayFlags(int flags)
{
    playFlags = flags;
    ReadLockHold hold(mediaLock);
    if (MediaPlayer* player = media ? attachedPlayer() : nullptr)
        player->setPlayFlags(flags);
}

void MediaPlayerView::updateViewWithMediaPlayerState()
{
    ViewTreeWriteHold treeHold;
    ReadLockHold hold(mediaLock);
    MediaPlayer* player = media ? attachedPlayer() : nullptr;
    if (!player)
        return;
    soundVolume = player->soundVolume();
    volumeSlider->setDoubleValue(soundVolume, 0, false);
    muteButton->setDown(volumeSlider->doubleValue(0) == 0.0, false);
    if (player->timeRate() != 0.0)
        play();
    else
        stop();
    if (MediaPreview* preview = media->grabPreview()) {
        double position = player->timePosition();
        if (preview->duration > 0)
            timeSlider->setDoubleValue(position / preview->duration, 0, false);
        updateTimeDisplay(position);
        preview->release();
    }
    loopButton->setDown((player->playFlags & 2) != 0, false);
    playFlags = player->playFlags;
}

void MediaPlayerView::handle(Message* message)
{
    if (message->id() == MediaPlayerChangeMessage::messageID) {
        relayoutOnTick = true;
        updateInfoCaptions();
        ApplicationService::registerRenderThreadPeriodical(this);
        refresh(false);
        return;
    }
    if (message->id() != ControlMessage::controlActionID)
        return;
    auto* controlMessage = static_cast<ControlMessage*>(message);
    Control* control = controlMessage->control;
    if (!control)
        return;
    handleControl(control->tag(), controlMessage->kind, control->doubleValue(0));
}

void MediaPlayerView::handleControl(int tag, int kind, double value)
{
    const bool down = value != 0.0;
    switch (tag) {
    case PlayerScaleTag:
        applyFitFlags(!down);
        updatePlayViewFrame();
        refresh(false);
        Preferences::setIntegerValue(scalePreference, down ? 0 : 1);
        break;
    case PlayerTimeSliderTag:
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
        break;
    case PlayerLoopTag:
        setPlayFlags(down ? 2 : 0);
        break;
    case PlayerStartTag:
        if (!down)
            setTimePosition(0.0, true, true);
        break;
    case PlayerEndTag:
        if (!down)
            setTimePosition(1.0, true, true);
        break;
    case PlayerPlayTag:
        setTimeRate(down ? 1.0 : 0.0);
        break;
    case PlayerForwardTag:
    case PlayerBackTag: {
        const double sign = tag == PlayerForwardTag ? 1.0 : -1.0;
        const bool playing = playButton->isDown();
        if (down) {
            if (playing)
                setTimeRate(8.0 * sign);
            else
                step(sign);
        } else {
            setTimeRate(playing ? 1.0 : 0.0);
        }
        break;
    }
    case PlayerFullScreenTag:
        if (fullScreenHandler)
            fullScreenHandler->enterMediaPlayerFullScreen(this);
        break;
    case PlayerVolumeSliderTag:
        setSoundVolume(value);
        muteButton->setDown(value == 0.0, false);
        break;
    case PlayerRetryTag: {
        Media* held = nullptr;
        {
            ReadLockHold hold(mediaLock);
            held = media;
            if (held)
                held->retain();
        }
        if (!held)
            break;
        String volume;
        File::extractVolumeName(held->url, volume);
        if (File::volumeMounted(volume)) {
            {
                ViewTreeWriteHold treeHold;
                ReadLockHold hold(mediaLock);
                removeVolumePromptLocked();
            }
            if (Media* reloaded = MediaServer::server() ? MediaServer::server()->getMedia(held->urlID, 0) : nullptr)
                reloaded->release();
        }
        held->release();
        break;
    }
    case PlayerMuteTag:
        if (down) {
            volumeBeforeMute = soundVolume;
            setSoundVolume(0.0);
            volumeSlider->setDoubleValue(0.0, 0, false);
        } else {
            setSoundVolume(volumeBeforeMute);
            volumeSlider->setDoubleValue(volumeBeforeMute, 0, false);
        }
        break;
    default:
        break;
    }
}

void MediaPlayerView::renderThreadSpendTime()
{
    if (relayoutOnTick)
        updatePlayViewFrame();
    ViewTreeWriteHold treeHold;
    ReadLockHold hold(mediaLock);
    MediaPlayer* player = media ? attachedPlayer() : nullptr;
    MediaPreview* preview = player ? media->grabPreview() : nullptr;
    if (!preview) {
        ApplicationService::unregisterRenderThreadPeriodical(this, false);
        return;
    }
    double duration = preview->duration;
    preview->release();
    if (sliderTracking)
        return;
    double position = player->timePosition();
    timeSlider->setDoubleValue(duration > 0 ? position / duration : 0.0, 0, false);
    // Without a known duration there is no end to stop at.
    if (duration > 0 && position >= duration && player->playFlags == 0 && player->timeRate() > 0
        && timeControlLevel == 2)
        stop();
    updateTimeDisplay(position);
    if (player->timeRate() == 0.0) {
        playButton->setDown(false, false);
        ApplicationService::unregisterRenderThreadPeriodical(this, false);
    }
}

String MediaPlayerView::timeText(double seconds)
{
    long long s = (long long)seconds;
    char text[64];
    std::snprintf(text, sizeof text, "%.2lld:%.2lld:%.2lld", s / 3600, (s / 60) % 60, s % 60);
    return String(text);
}

void MediaPlayerView::updateTimeDisplay(double seconds) { timeCaption->setCaption(timeText(seconds), orvel_LanguageAny); }

void MediaPlayerView::setCaption(String text)
{
    if (skin == MediaPlayerViewSkinPane)
        titleCaption->setCaption(text, orvel_LanguageAny);
    else
        BoxView::setCaption(text, orvel_LanguageAny);
}

void MediaPlayerView::notifyFrameChanged()
{
    BoxView::notifyFrameChanged();
    updatePlayViewFrame();
}

} // namespace orvel
