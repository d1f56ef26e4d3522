/*
 * Lays out and draws the floating panel and fills its block of media information.
 * updatePlayViewFrame computes control frames from the panel's size and the time control level,
 * then leaves visibility to the inherited showTransportControls. updateInfo rebuilds the
 * information captions from the media's preview, and infoTexts reads them back under the same
 * mediaLock. The volume prompt is opened here with the panel's own handler, so its retry button
 * comes back through handleControl.
 */
#include "browser/MediaPlayerFloatingView.h"

#include "browser/MediaPlayerView.h"
#include "catalog/MediaFileInfoText.h"
#include "core/RWLockGuards.h"
#include "media/Media.h"
#include "media/MediaPreview.h"
#include "media/MediaServer.h"
#include "media/MediaView.h"
#include "platform/linux/File.h"
#include "platform/linux/Language.h"
#include "render/DefaultFont.h"
#include "render/Palette.h"
#include "render/RenderContext.h"
#include "ui/Button.h"
#include "ui/Caption.h"
#include "ui/FloatingMessageView.h"
#include "ui/RootView.h"
#include "ui/Slider.h"

#include <cmath>
#include <cstdio>

namespace orvel {

namespace {

// Moves a view without changing its width or height.
void moveTo(View* view, float left, float top)
{
    Rectangle r = view->frame();
    view->setFrame({ left, top, left + (r.right - r.left), top + (r.bottom - r.top) });
}

String decimal(long long value) { return String(std::to_string(value).c_str()); }

} // namespace

// Runs on a resize, after a change of media or scaling, and from the render tick when
// relayoutOnTick is set. mediaLock is held just long enough to test for a null media and is free
// again before any control is touched.
void MediaPlayerFloatingView::updatePlayViewFrame()
{
    const Rectangle own = frame();
    const int W = int(own.right - own.left);
    const int H = int(own.bottom - own.top);
    bool empty;
    {
        ReadLockHold hold(mediaLock);
        empty = media == nullptr;
    }
    if (empty)
        BoxView::setCaption(tableText(140), orvel_LanguageAny);
    const int w = W - 40;
    // The button row starts 53 pixels above the bottom edge. The 20 pixel wide play button is
    // centred: a panel 440 wide gives c = 400 * 0.5 + 10 = 210, so it spans 210 to 230 around the
    // middle at 220.
    const float a = float(W - 50);
    const float b = float(H - 53);
    const float c = float(int((W - 40) * 0.5 + 10));
    const float d = float(Slider::defaultWidth());

    exitButton->setFrame({ a, b, a + 20, b + 20 });
    loopButton->setFrame({ a - 25, b, a - 5, b + 20 });
    volumeSlider->setFrame({ 30, b + 3, 67, b + 3 + d });
    muteButton->setFrame({ 69, b + 4, 75, b + 14 });
    // The read-out is as wide as its text needs, and the slider gives way to it with a 6 pixel
    // gap. At a width of 440 and a read-out of 60, the slider ends at 344 and the caption spans
    // 350 to 410.
    const float readout = std::ceil(timeReadoutWidth());
    timeSlider->setFrame({ 40, float(H - 73), float(W - 36) - readout, H - 73 + d });
    timeCaption->setFrame({ float(W - 30) - readout, float(H - 72), float(W - 30), H - 73 + d });
    startButton->setFrame({ c - 50, b, c - 30, b + 20 });
    backButton->setFrame({ c - 25, b, c - 5, b + 20 });
    playButton->setFrame({ c, b, c + 20, b + 20 });
    forwardButton->setFrame({ c + 25, b, c + 45, b + 20 });
    endButton->setFrame({ c + 50, b, c + 70, b + 20 });

    const int level = timeControlLevel;
    setVisibleIfChanged(scaleButton, true);
    // Without time control the zoom row sits 20 pixels lower.
    const float dy = level == 0 ? 20 : 0;
    previousButton->setFrame({ 345, 95 + dy, 365, 115 + dy });
    nextButton->setFrame({ 370, 95 + dy, 390, 115 + dy });
    zoomSlider->setFrame({ 93, 100 + dy, 255, 100 + dy + d });
    moveTo(scaleCaption, 11, 72 + dy);
    zoomCaption->setFrame({ 265, 100 + dy, 365, 120 + dy });
    scaleButton->setFrame({ 305, 96 + dy, 325, 116 + dy });

    float mw = 0, mh = 0, sx = 0, sy = 0;
    mediaView->findMediaDisplaySize(mw, mh, &sx, &sy);
    // A negative scale is shown as 0%. Adding 0.5 rounds to the nearest per cent, as applyZoom
    // does for a snapped picture.
    if (sx < 0)
        sx = 0;
    zoomCaption->setCaption(percentText((long long)(sx * 100 + 0.5)), orvel_LanguageAny);

    // The width passed is the panel's less 40, so a threshold of 297 there means a panel 337 wide.
    // The true argument shows loop and sound controls at level 1 as well as level 2.
    showTransportControls(float(w), true, exitButton);
}

// Takes setFrameLock before mediaLock, the order the transport code uses too, so the caller must
// not hold mediaLock already. The old captions are removed first; a null media or a missing
// preview therefore leaves the block empty.
void MediaPlayerFloatingView::updateInfo(Media* shown)
{
    WriteLockHold frameHold(View::setFrameLock());
    WriteLockHold hold(mediaLock);
    for (Caption* caption : infoCaptions)
        caption->unlink();
    infoCaptions.clear();
    MediaPreview* preview = shown ? shown->grabPreview() : nullptr;
    if (!preview)
        return;
    View* parent = contentView ? contentView : static_cast<View*>(this);
    // Adds a label and, 60 pixels to its right, its value. Column 1, row 2 puts the label at 211,
    // 51 and the value at 271, 51. Pushing label before value gives infoTexts its order.
    auto cell = [&](int column, int row, const String& label, const String& value) {
        const int x = column == 0 ? 11 : 211;
        const int y = 11 + 20 * row;
        infoCaptions.push_back(Caption::newCaption(parent, x, y, label, &UIFullScreenLightColor));
        infoCaptions.push_back(Caption::newCaption(parent, x + 60, y, value, &UIFullScreenVeryLightColor));
    };
    const int kind = preview->mediaType;
    cell(0, 0, tableText(98), mediaTypeName(kind));
    // The frame rate loses its fraction in the conversion, so 29.97 is shown as 29.
    if (kind == MediaTypeMovie)
        cell(1, 0, tableText(350), decimal((long long)preview->fps));
    if (kind == MediaTypeMovie || kind == MediaTypeImage) {
        cell(0, 1, tableText(72), decimal(preview->width));
        cell(1, 1, tableText(282), decimal(preview->height));
        cell(0, 2, tableText(242), preview->videoCodec);
    } else if (kind == MediaTypeSound) {
        cell(0, 2, tableText(242), preview->soundCodec);
    } else if (kind == MediaTypeDocument) {
        cell(0, 2, tableText(498), preview->videoCodec);
    }
    // Type and file size are shown for each kind of media; the rows between depend on the kind.
    cell(1, 2, tableText(107), fileSizeText(preview->fileSize));
    // Released last, because the cells above read their values from the preview.
    preview->release();
}

std::vector<String> MediaPlayerFloatingView::infoTexts()
{
    std::vector<String> texts;
    ReadLockHold hold(mediaLock);
    for (Caption* caption : infoCaptions)
        texts.push_back(caption->caption());
    return texts;
}

// Draws the base content, then a one-line gradient along the top of the control bar. The
// full-screen skin fades in from a transparent copy of its light colour; the plain skin runs
// between two solid palette colours.
void MediaPlayerFloatingView::drawContent(RenderContext* context, Rectangle r)
{
    BoxView::drawContent(context, r);
    const float y = r.bottom - controlBarHeight;
    if (skin == MediaPlayerFloatingViewSkinFullScreen) {
        Color from = UIFullScreenLightColor;
        from.alpha = 0;
        context->drawGradientLine(r.left + 41, y, r.right - 24, y, from, UIFullScreenLightColor);
    } else {
        context->drawGradientLine(r.left + 41, y, r.right - 24, y, UIDarkColor, UIMiddleColor);
    }
}

// Called by checkVolume when the media's volume is not mounted. FloatingRetryTag makes the
// prompt's button end in retryVolume.
void MediaPlayerFloatingView::askForVolume()
{
    showVolumePrompt(rootView(), skin == MediaPlayerFloatingViewSkinFullScreen, handler(), FloatingRetryTag);
}

} // namespace orvel
