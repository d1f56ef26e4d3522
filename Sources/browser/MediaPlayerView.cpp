/*
 * Builds a view that shows one media with its transport controls and reacts to what those controls
 * and the player report. Reports arrive in handle; handleControl offers them first to the
 * transport code shared with other player widgets and keeps only scaling, full screen and retry
 * for itself. setMedia swaps the media, picks the height of the control area from the media's time
 * control and lays the view out again. The view-tree locks are taken before `mediaLock`, and
 * changes to the media binding happen under both. willBeDeleted undoes the binding and can run
 * twice.
 */
#include "browser/MediaPlayerView.h"

#include "core/Preferences.h"
#include "core/RWLockGuards.h"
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
#include "ui/Slider.h"

#include <cinttypes>
#include <cstdio>
#include <string>

namespace orvel {

namespace {

// Nonzero lets small media grow to the frame; 0, also the fallback passed when reading it, only
// shrinks large media.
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
    // Member order is lock order: members are constructed as declared and destroyed in reverse, so
    // swapping these two lines would swap the locking order, whatever the initialiser list says.
    WriteLockHold m_frame;
    WriteLockHold m_struct;
};

} // namespace

// The order matters: buildControls picks its parents from the title and control bars and uses
// `smallFont`, so these are set before it runs. The two bars exist only in the pane skin;
// elsewhere both pointers stay null and the controls link to the view itself.
MediaPlayerView::MediaPlayerView(MediaPlayerViewSkin skin)
    : MediaPlayerTransport(true)
    , skin(skin)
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
            // The box's colour references, and its font below, are written under the box lock.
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

// Runs once through the normal deletion path and again from the destructor, so each step has to
// bear repetition; setKnownFile, for one, finds no preview to release the second time. The media
// binding goes before the base class tears down the view.
void MediaPlayerView::willBeDeleted()
{
    setKnownFile(-1, nullptr);
    releaseMediaBinding(this);
    removeFromAllBroadcasters();
    BoxView::willBeDeleted();
}

void MediaPlayerView::applyFitFlags(bool scaleToFrame)
{
    mediaView->setFlags(scaleToFrame ? fitToFrame : fitShrinkOnly);
    mediaView->verifyOffsets();
    mediaView->refresh(false);
}

// Creates a button that reports to this view under its tag. The scale button goes into the title
// bar where there is one, the others into the control bar. The 20 by 20 frame is only a start:
// placeControls sets the real one.
Button* MediaPlayerView::makeButton(int tag, int upImage, int downImage, bool toggle)
{
    View* parent = controlBar ? controlBar : static_cast<View*>(this);
    if (tag == PlayerScaleTag && titleBar)
        parent = titleBar;
    Button* button = Button::createButton(parent, { 0, 0, 20, 20 }, String(), nullptr, ButtonStylePushHard, toggle,
        false, tag, this);
    button->setUpImage(GetDefaultImage(DefaultImage(upImage)));
    button->setDownImage(GetDefaultImage(DefaultImage(downImage)));
    // Held until the function returns; callers that change the skin afterwards take the control
    // lock again.
    WriteLockHold hold(button->controlLock());
    button->imageColorRef = skin == MediaPlayerViewSkinFullScreen ? &UIFullScreenLightColor : &UILightColor;
    if (skin == MediaPlayerViewSkinFullScreen)
        button->skin = ButtonSkinFullScreen;
    return button;
}

// Creates the controls once, while the view is constructed. Position and visibility come later,
// from updatePlayViewFrame, which expects all of them to exist.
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

    timeSlider = newSlider(barParent, PlayerTimeSliderTag, fullScreen ? SliderStyleFullScreen : SliderStyleStandard,
        ControlValueChanged | ControlTrackingBegan | ControlTrackingEnded, this);
    volumeSlider = newSlider(barParent, PlayerVolumeSliderTag,
        fullScreen ? SliderStyleFullScreenRamp : SliderStyleRamp, ControlValueChanged, this);
    // Matches the initial `soundVolume` of 1.0.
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
        // Captions start hidden, so none shows at an unset place before the first layout.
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
        // In the pane skin the information line has this fixed place below the title, and
        // placeControls leaves it alone there.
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
    // Needs the buttons above. End and forward were created with the start and back images, and
    // this call gives them the mirrored ones.
    setUpWindButtons();

    // The scale button is down when media only shrinks, the reverse of the preference: 0 means
    // down. handleControl stores it the same way.
    if (Preferences::integerValue(scalePreference, 0) == 0)
        scaleButton->setDown(true, false);
}

// Turns "/a/shot/(* IMAGE SEQUENCE)" into "shot" and "/a/take:2.mov" into "take/2". The sequence
// mark goes first because it holds a slash and would otherwise be taken for the last component.
// Colons are replaced last, or the new slashes would cut the name.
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
    // Only the last extension goes: "a.tar.gz" becomes "a.tar".
    if (size_t dot = text.rfind('.'); dot != std::string::npos)
        text.erase(dot);
    for (char& c : text) {
        if (c == ':')
            c = '/';
    }
    return String(text.c_str());
}

// Replaces the shown media; null empties the view. Setting the media already shown does nothing,
// even when another player is given.
void MediaPlayerView::setMedia(Media* newMedia, MediaPlayer* player)
{
    {
        ReadLockHold hold(mediaLock);
        if (newMedia == media)
            return;
    }
    // Taken before `mediaLock` and kept to the end, so no layout under these locks sees the new
    // media with the old control height.
    ViewTreeWriteHold treeHold;
    String path;
    {
        WriteLockHold hold(mediaLock);
        const bool played = switchMedia(newMedia, player, this);
        // updateInfoCaptions leaves the line as it is when there is no preview, so the previous
        // media's text is cleared first.
        infoCaption->setCaption(String(), orvel_LanguageAny);
        if (media) {
            path = media->url;
            setCaption(displayName(path));
            updateInfoCaptions();
            // A media that yields no player has nothing to control: an empty player.
            timeControlLevel = played ? media->getTimeControlLevel() : 0;
            Rectangle own = frame();
            float w = own.right - own.left;
            float h = own.bottom - own.top;
            // Level 2 needs a second row for the time slider: the pane bar is 55 high instead of
            // 35. The other skins use 80, 60 and 40 for levels 2, 1 and 0. Any other level keeps
            // the height set before.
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
        }
    }
    // Runs after the new control height is known, since the media frame and the controls are
    // measured from it. Without media it also sets the title, which the block above leaves alone.
    updatePlayViewFrame();
    checkVolume(path);
    refresh(false);
}

// Takes two kinds of message: changes of the player and actions of the controls. Others are
// ignored.
void MediaPlayerView::handle(Message* message)
{
    if (message->id() == MediaPlayerChangeMessage::messageID) {
        // Raised before the tick is registered, so that even the first tick finds it set.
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
    // Tags handled by the transport end here; the cases below are those particular to this view.
    if (handleTransportControl(tag, kind, value))
        return;
    const bool down = value != 0.0;
    switch (tag) {
    case PlayerScaleTag:
        // A pressed button means shrink only, so `down` is inverted here and stored as 0 below.
        applyFitFlags(!down);
        updatePlayViewFrame();
        refresh(false);
        Preferences::setIntegerValue(scalePreference, down ? 0 : 1);
        break;
    case PlayerFullScreenTag:
        if (fullScreenHandler)
            fullScreenHandler->enterMediaPlayerFullScreen(this);
        break;
    case PlayerRetryTag:
        retryVolume();
        break;
    default:
        break;
    }
}

// The pane skin shows the title in its own caption, so `titleCaption` has to exist before the
// first call; the other skins use the caption of the box.
void MediaPlayerView::setCaption(String text)
{
    if (skin == MediaPlayerViewSkinPane)
        titleCaption->setCaption(text, orvel_LanguageAny);
    else
        BoxView::setCaption(text, orvel_LanguageAny);
}

// The layout reads the new frame, so the base class handles the change first.
void MediaPlayerView::notifyFrameChanged()
{
    BoxView::notifyFrameChanged();
    updatePlayViewFrame();
}

} // namespace orvel
