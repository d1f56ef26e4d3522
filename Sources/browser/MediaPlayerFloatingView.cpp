/*
 * Builds and runs a floating control panel for a MediaView: the constructor configures the view
 * and creates the controls, and setMedia binds a media and its player to them. Controls report
 * back as ControlMessages; handle unpacks tag, kind and value, and handleControl offers them to
 * the inherited transport code before it deals with scaling, zoom, navigation and closing itself.
 * A MediaPlayerChangeMessage instead refreshes the info block and leaves the new layout to the
 * render tick. The media pointer is shared under mediaLock, which setMedia and handle release
 * before calling updateInfo, because updateInfo takes it for writing.
 */
#include "browser/MediaPlayerFloatingView.h"

#include "browser/MediaPlayerFloatingViewHandler.h"
#include "browser/MediaPlayerView.h"
#include "core/Preferences.h"
#include "core/RWLockGuards.h"
#include "media/Media.h"
#include "media/MediaPlayer.h"
#include "media/MediaPlayerChangeMessage.h"
#include "media/MediaPreview.h"
#include "media/MediaView.h"
#include "platform/linux/ApplicationService.h"
#include "platform/linux/File.h"
#include "platform/linux/Language.h"
#include "render/Cursor.h"
#include "render/DefaultFont.h"
#include "render/DefaultImage.h"
#include "render/Palette.h"
#include "ui/Button.h"
#include "ui/Caption.h"
#include "ui/ControlMessage.h"
#include "ui/FloatingMessageView.h"
#include "ui/Slider.h"

#include <cstdio>

namespace orvel {

namespace {

constexpr const char* scalePreference = "MBFLOATPLAYER_SCALETOFRAME";
// The two fit modes differ in one flag, MediaViewEnlargeToFrame. The preference stores which one
// is in use: 0 for fitShrinkOnly, any other value for fitToFrame.
constexpr int fitShrinkOnly = MediaViewCenterX | MediaViewCenterY | MediaViewShrinkToFit | MediaViewDragScroll;
constexpr int fitToFrame = fitShrinkOnly | MediaViewEnlargeToFrame;

} // namespace

// The view passed in must not be null, since it is retained and given its flags here without a
// check. The skin is set in the initialiser list because the style below, makeButton and
// buildControls read it.
MediaPlayerFloatingView::MediaPlayerFloatingView(MediaView* view, MediaPlayerFloatingViewSkin skin)
    : FloatingView(true, 0, 0, 0)
    , MediaPlayerTransport(false)
    , skin(skin)
{
    mediaView = view;
    smallFont = GetDefaultFont(DefaultFontSmall);
    {
        WriteLockHold hold(boxLock());
        captionRightMargin = 52;
    }
    setStyle(skin == MediaPlayerFloatingViewSkinPlain ? BoxStyleFloatingPanel : BoxStyleFloatingPanelFullScreen);
    {
        WriteLockHold hold(boxLock());
        colorRefs[0] = &UIFullScreenLightColor;
        font = GetDefaultFont(DefaultFontLarge);
    }
    // Text 140 is the caption for a panel without media; updatePlayViewFrame puts the same text
    // back when media is null.
    BoxView::setCaption(tableText(140), orvel_LanguageAny);
    mediaView->retain();
    applyFitFlags(Preferences::integerValue(scalePreference, 0) != 0);
    buildControls();
}

MediaPlayerFloatingView::~MediaPlayerFloatingView() { willBeDeleted(); }

// The binding goes first, so the render tick and the player's broadcaster are detached from the
// panel before the base class tears down. The destructor calls this too; a repeated run finds
// media and volumePrompt already null and releases neither twice.
void MediaPlayerFloatingView::willBeDeleted()
{
    releaseMediaBinding(this);
    removeFromAllBroadcasters();
    FloatingView::willBeDeleted();
}

void MediaPlayerFloatingView::applyFitFlags(bool scaleToFrame)
{
    mediaView->setFlags(scaleToFrame ? fitToFrame : fitShrinkOnly);
    mediaView->verifyOffsets();
    mediaView->refresh(false);
}

// Needed after a change of zoom or offsets: the offsets are verified against the new values before
// the view is mirrored and redrawn.
void MediaPlayerFloatingView::refreshMediaView()
{
    mediaView->verifyOffsets();
    mediaView->mirrorValues();
    mediaView->refresh(false);
}

// Creates a button that reports to this panel under the given tag. A toggle button keeps its state
// between clicks, which handleControl receives as a value of zero or non-zero. The image colour
// follows the skin and is set under the control's own lock.
Button* MediaPlayerFloatingView::makeButton(int tag, int upImage, int downImage, bool toggle)
{
    Button* button = Button::createButton(this, {}, String(), nullptr, ButtonStylePushHard, toggle, false, tag, handler());
    button->setUpImage(GetDefaultImage(DefaultImage(upImage)));
    button->setDownImage(GetDefaultImage(DefaultImage(downImage)));
    WriteLockHold hold(button->controlLock());
    button->imageColorRef = skin == MediaPlayerFloatingViewSkinFullScreen ? &UIFullScreenLightColor : &UILightColor;
    return button;
}

// Creates the controls once, with provisional frames where any are given; updatePlayViewFrame
// later places them and showTransportControls decides which transport controls show. Both
// dereference the controls without null checks, so this has to run before the first layout.
void MediaPlayerFloatingView::buildControls()
{
    const bool fullScreen = skin == MediaPlayerFloatingViewSkinFullScreen;
    exitButton = makeButton(FloatingExitTag, WindowedScreenIconImage, WindowedScreenIconImage, false);
    exitButton->setTooltip(tableText(19), orvel_LanguageAny);
    scaleButton = makeButton(FloatingScaleTag, MaximizeIcon1Image, MinimizeIcon1Image, true);
    {
        WriteLockHold hold(scaleButton->controlLock());
        scaleButton->skin = ButtonSkinNoBox;
    }
    // The button is down when the picture is not enlarged, the reverse of the stored value:
    // preference 0 gives a pressed button, 1 a raised one.
    if (Preferences::integerValue(scalePreference, 0) == 0)
        scaleButton->setDown(true, false);
    scaleButton->setTooltip(tableText(153), orvel_LanguageAny);
    loopButton = makeButton(FloatingLoopTag, PlayLoopIconImage, PlayLoopIconImage, true);
    loopButton->setTooltip(tableText(189), orvel_LanguageAny);

    // The time slider also reports when tracking begins and ends, because handleTransportControl
    // halts playback during a drag and restores the earlier rate afterwards. The volume and zoom
    // sliders need value changes alone.
    timeSlider = newSlider(this, FloatingTimeSliderTag, fullScreen ? SliderStyleFullScreen : SliderStyleStandard,
        ControlValueChanged | ControlTrackingBegan | ControlTrackingEnded, handler());
    volumeSlider = newSlider(this, FloatingVolumeSliderTag, fullScreen ? SliderStyleFullScreenRamp : SliderStyleRamp,
        ControlValueChanged, handler());
    volumeSlider->setDoubleValue(1.0, 0, false);

    muteButton = makeButton(FloatingMuteTag, SmallSpeakerIconImage, SmallSpeakerIconImage, true);
    {
        WriteLockHold hold(muteButton->controlLock());
        muteButton->skin = ButtonSkinNoBox;
        muteButton->pressedImageAlpha = 0.5f;
    }
    muteButton->setTooltip(tableText(178), orvel_LanguageAny);

    timeCaption = new Caption;
    timeCaption->setVisible(false);
    timeCaption->link(this);
    timeCaption->font = smallFont;
    timeCaption->colorRef = fullScreen ? &UIFullScreenLightColor : &UIMiddleColor;
    timeCaption->alignment = 1;
    timeCaption->centerTextVertically = true;
    timeCaption->setCaption("00:00:00", orvel_LanguageAny);

    startButton = makeButton(FloatingStartTag, PlayGotoBeginIconImage, PlayGotoBeginIconImage, false);
    // The end and forward buttons borrow the images of their backward counterparts;
    // setUpWindButtons flips them horizontally.
    endButton = makeButton(FloatingEndTag, PlayGotoBeginIconImage, PlayGotoBeginIconImage, false);
    playButton = makeButton(FloatingPlayTag, PlayIconImage, PlayPauseIconImage, true);
    forwardButton = makeButton(FloatingForwardTag, PlayFastBackwardIconImage, PlayFastBackwardIconImage, false);
    backButton = makeButton(FloatingBackTag, PlayFastBackwardIconImage, PlayFastBackwardIconImage, false);
    // Has to follow the creation of the end, forward and back buttons, which it dereferences.
    setUpWindButtons();

    zoomSlider = newSlider(this, FloatingZoomTag, fullScreen ? SliderStyleFullScreen : SliderStyleStandard,
        ControlValueChanged, handler());
    zoomSlider->setVisible(true);
    zoomSlider->setFrame({ 73, 100, 270, float(100 + Slider::defaultWidth()) });
    zoomSlider->setTooltip(tableText(402), orvel_LanguageAny);
    Color* captionColor = fullScreen ? &UIFullScreenLightColor : &UIMiddleColor;
    scaleCaption = Caption::newCaption(contentView ? contentView : this, 11, 100, tableText(88), captionColor);
    zoomCaption = Caption::newCaption(this, 265, 100, "100%", captionColor);

    previousButton = makeButton(FloatingPreviousTag, PlayIconImage, PlayIconImage, false);
    previousButton->setFrame({ 343, 97, 363, 117 });
    previousButton->setVisible(true);
    {
        // Previous uses the play triangle turned by 180 degrees, while next uses it as it is.
        WriteLockHold hold(previousButton->controlLock());
        previousButton->imageTransform = TransformRotate180;
    }
    previousButton->setTooltip(tableText(406), orvel_LanguageAny);
    nextButton = makeButton(FloatingNextTag, PlayIconImage, PlayIconImage, false);
    nextButton->setFrame({ 368, 97, 388, 117 });
    nextButton->setVisible(true);
    nextButton->setTooltip(tableText(337), orvel_LanguageAny);

    if (!fullScreen)
        return;
    // The mute and scale buttons are left out, so they keep ButtonSkinNoBox in the full-screen
    // skin as well.
    for (Button* button : { previousButton, nextButton, startButton, endButton, playButton, forwardButton, backButton,
             exitButton, loopButton }) {
        WriteLockHold hold(button->controlLock());
        button->skin = ButtonSkinFullScreen;
    }
    if (closeButton) {
        WriteLockHold hold(closeButton->controlLock());
        closeButton->imageColorRef = &UIFullScreenLightColor;
    }
}

// Replaces the media and its player; a null media empties the panel. If the media is the one
// already shown, the call returns early and the player argument is ignored. With a null player,
// switchMedia asks the media to generate one.
void MediaPlayerFloatingView::setMedia(Media* newMedia, MediaPlayer* player)
{
    {
        ReadLockHold hold(mediaLock);
        if (newMedia == media)
            return;
    }
    // The path is copied out under the lock because checkVolume runs after the lock is released.
    // It stays empty for a null media, and checkVolume then does nothing.
    String path;
    {
        WriteLockHold hold(mediaLock);
        const bool played = switchMedia(newMedia, player, this);
        if (media) {
            path = media->url;
            BoxView::setCaption(MediaPlayerView::displayName(path), orvel_LanguageAny);
            // A media that yields no player has nothing to control: an empty player.
            timeControlLevel = played ? media->getTimeControlLevel() : 0;
            // drawContent draws its dividing line this far above the bottom edge. Level 2 also has
            // the time slider row and gets 80 pixels; the other levels get 60.
            controlBarHeight = timeControlLevel == 2 ? 80 : 60;
        }
    }
    // These calls stay outside the locked block: updateInfo takes View::setFrameLock before
    // mediaLock, and holding mediaLock here already would reverse that order.
    updateInfo(newMedia);
    updatePlayViewFrame();
    checkVolume(path);
    // The change is reported, so the slider's message leads to applyZoom(0), which gives a zoom of
    // 1.0 + 16.0 * 0 = 1.
    zoomSlider->setDoubleValue(0.0, 0, true);
    mediaView->offsetX = 0;
    mediaView->offsetY = 0;
    refreshMediaView();
    refresh(false);
}

void MediaPlayerFloatingView::setActionHandler(MediaPlayerFloatingViewHandler* handler) { actionHandler = handler; }

// Receives both the player's change broadcasts and the messages of the panel's controls. Other
// message ids, and control messages without a control, are ignored.
void MediaPlayerFloatingView::handle(Message* message)
{
    if (message->id() == MediaPlayerChangeMessage::messageID) {
        relayoutOnTick = true;
        // The media is retained under the read lock and used after it is released. updateInfo
        // needs mediaLock for writing, and the extra reference keeps the media alive if setMedia
        // replaces it in between.
        Media* held = nullptr;
        {
            ReadLockHold hold(mediaLock);
            held = media;
            if (held)
                held->retain();
        }
        if (held) {
            updateInfo(held);
            held->release();
        }
        // The tick sees relayoutOnTick and runs updatePlayViewFrame. Without a player or preview
        // it then unregisters itself, so registering here is enough for an idle panel too.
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

// Transport controls are tried first, with the tag made relative to FloatingScaleTag:
// FloatingPlayTag, 105, is passed on as 5. A false result means the transport code does not know
// the tag, and the switch below handles it.
void MediaPlayerFloatingView::handleControl(int tag, int kind, double value)
{
    if (tag >= FloatingScaleTag && handleTransportControl(tag - FloatingScaleTag, kind, value))
        return;
    const bool down = value != 0.0;
    switch (tag) {
    case FloatingScaleTag:
        // Down selects fitShrinkOnly and stores 0, up selects fitToFrame and stores 1, which
        // matches the state buildControls restores from the preference.
        applyFitFlags(!down);
        updatePlayViewFrame();
        refresh(false);
        Preferences::setIntegerValue(scalePreference, down ? 0 : 1);
        break;
    case FloatingExitTag:
        if (actionHandler)
            actionHandler->exitFullScreen(this);
        break;
    case FloatingRetryTag:
        retryVolume();
        break;
    case FloatingZoomTag:
        applyZoom(value);
        break;
    case FloatingPreviousTag:
        if (actionHandler)
            actionHandler->previousMedia(this);
        break;
    case FloatingNextTag:
        if (actionHandler)
            actionHandler->nextMedia(this);
        break;
    case FloatingViewCloseButtonTag:
        // Closing hides the panel and the cursor instead of destroying anything. Root mouse events
        // are requested so that rootMouseEvent can bring both back.
        if (value == 0.0) {
            setVisible(false);
            HideCursor();
            setNeedsRootMouseEvents(true);
        }
        break;
    default:
        break;
    }
}

// Maps the slider's 0 to 1 linearly to a zoom of 1 to 17, so 0.5 gives 9, and shows the resulting
// scale in per cent.
void MediaPlayerFloatingView::applyZoom(double value)
{
    mediaView->zoom = 1.0 + 16.0 * value;
    refreshMediaView();
    float w = 0, h = 0, sx = 0, sy = 0, fx = 0, fy = 0;
    mediaView->findMediaDisplaySize(w, h, &sx, &sy, &fx, &fy);
    // Truncated on purpose of the range test: a scale of 0.949 gives 94 and does not snap, while
    // 1.059 gives 105 and does.
    int percent = int(sx * 100);
    // Near 100 % the picture snaps to its own pixel size.
    if (percent >= 95 && percent <= 105 && fx > 0) {
        // With fx at 0.5, for example, the zoom becomes 2. The check for fx > 0 above keeps this
        // division defined. The size is then queried again so that the read-out shows the snapped
        // scale.
        mediaView->zoom = double(1.0f / fx);
        refreshMediaView();
        mediaView->findMediaDisplaySize(w, h, &sx, &sy, &fx, &fy);
        // Rounded here, so a scale of 0.999 reads 100% and not 99%.
        percent = int(sx * 100 + 0.5);
    }
    zoomCaption->setCaption(percentText(percent), orvel_LanguageAny);
}

String MediaPlayerFloatingView::percentText(long long percent)
{
    String text(std::to_string(percent).c_str());
    text += "%";
    return text;
}

String MediaPlayerFloatingView::zoomText() { return zoomCaption->caption(); }

// Undoes what the close button did: the first root mouse event while the panel is hidden shows
// cursor and panel and ends the request for such events. The result is false in either case.
bool MediaPlayerFloatingView::rootMouseEvent(const Event&)
{
    if (!isVisible()) {
        ShowCursor();
        setVisible(true);
        setNeedsRootMouseEvents(false);
    }
    return false;
}

// The controls have frames computed from the panel's size, so a resize has to lay them out again.
void MediaPlayerFloatingView::notifyFrameChanged()
{
    FloatingView::notifyFrameChanged();
    updatePlayViewFrame();
}

} // namespace orvel
