/*
 * Lays out the media and its controls, draws the box around them, composes the information line
 * and copies the shown picture to the clipboard. updatePlayViewFrame drives the layout: it sizes
 * the media view, has findMyBestFrameForMedia work out the box, then places and shows the
 * controls; drawContent uses the same calculation for painting. The media and the known file are
 * read under `mediaLock`, and previews or players used beyond it are held by a reference. Copying
 * starts in copyAsImage and continues on another thread in directCopyAsImage, which gives up the
 * lock while it waits.
 */
#include "browser/MediaPlayerView.h"

#include "browser/MediaPlayerViewCopyAsImageThread.h"
#include "core/RWLockGuards.h"
#include "core/Thread.h"
#include "core/Timer.h"
#include "media/Media.h"
#include "media/MediaPlayer.h"
#include "media/MediaPreview.h"
#include "media/MediaView.h"
#include "platform/linux/File.h"
#include "render/Canvas.h"
#include "render/DefaultFont.h"
#include "render/Palette.h"
#include "render/RenderContext.h"
#include "ui/Button.h"
#include "ui/Caption.h"
#include "ui/Clipboard.h"
#include "ui/FloatingMessageView.h"
#include "ui/RootView.h"
#include "ui/Slider.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <string>

namespace orvel {

namespace {

float widthOf(Rectangle r) { return r.right - r.left; }
float heightOf(Rectangle r) { return r.bottom - r.top; }

// Widens [low, high] to at least `minimum` around its centre, keeping it inside 0..`limit`.
void enforceMinimum(float& low, float& high, float minimum, float limit)
{
    // 100..140 with a minimum of 80 grows by 20 on each side to 80..160. The minimum wins over the
    // limit: 10..50 with minimum 80 and limit 60 first becomes 0..70, then 0..80.
    if (high - low < minimum) {
        float d = std::trunc((minimum - (high - low)) / 2);
        low -= d;
        high += d;
        if (low < 0)
            low = 0;
        if (high - low > limit) {
            low = 0;
            high = std::max(limit, minimum);
        }
    }
}

} // namespace

// Replaces `area` with the box for the media, including margins and, outside the pane skin, the
// caption and control area. Returns whether the media view reported a real display size; the box
// is filled in either way. It takes `mediaLock` for reading and also updates `lastMediaSize`.
bool MediaPlayerView::findMyBestFrameForMedia(Rectangle& area)
{
    const bool pane = skin == MediaPlayerViewSkinPane;
    const float mx = pane ? 6 : 10;
    const float my = pane ? 6 : 10;
    const Rectangle a = area;
    const Rectangle own = frame();
    const float fw = widthOf(own);
    const float fh = heightOf(own);

    float w = 0, h = 0;
    mediaView->findMediaDisplaySize(w, h);
    const bool displayed = w > 0 && h > 0;
    // Leaves room for the controls around tiny media: a 16 by 16 image gets a box made for 280 by
    // 120.
    if (!pane && displayed) {
        w = std::max(w, 280.0f);
        h = std::max(h, 120.0f);
    }
    if (!displayed) {
        // With a media that has no display size yet, the last size is used again, so the box does
        // not jump while it loads. Without media it is 640 by 480. A negative width from the media
        // view selects the flat 400 by 1 box instead.
        if (w >= 0) {
            bool hasMedia;
            {
                ReadLockHold hold(mediaLock);
                hasMedia = media != nullptr;
            }
            w = hasMedia ? lastMediaSize[0].load() : 640;
            h = hasMedia ? lastMediaSize[1].load() : 480;
        } else {
            w = 400;
            h = 1;
        }
        // An empty area sets no cap. Otherwise the fallback size is cut to fit inside the margins:
        // 640 in an area 500 wide becomes 480 outside the pane skin.
        if (widthOf(a) > 0 && heightOf(a) > 0) {
            w = std::min(w, widthOf(a) - 2 * mx);
            h = std::min(h, heightOf(a) - 2 * my);
        }
    }
    float minW = 80, minH = 120;
    if (pane) {
        minW = minH = 8;
    } else if (timeControlLevel == 1 || timeControlLevel == 2) {
        minW = 120;
        minH = 150;
    }
    Rectangle r = a;
    if (w != 0 && h != 0) {
        // Fallback sizes are stored too, after capping, so this is the size last laid out rather
        // than the media's own.
        lastMediaSize[0].store(w);
        lastMediaSize[1].store(h);
        float frameW = w + 2 * mx;
        float frameH;
        if (pane) {
            frameH = h + 2 * my;
            // The pane centres the box between its bars. In a 640 by 480 view with bars of 32 and
            // 55, a 320 by 200 media gives a 332 by 212 box at left 154 and top 122.5, later cut
            // to 122.
            float titleH = heightOf(titleBar->frame());
            float barH = heightOf(controlBar->frame());
            r.left = a.left + (std::trunc(fw) - frameW) / 2;
            r.top = a.top + titleH + (std::trunc(fh - titleH - barH) - frameH) / 2;
        } else {
            // The other skins include 24 for the caption and the control area. A 640 by 360 media
            // with a control height of 80 makes a 660 by 484 box, at 70, 58 in an 800 by 600 area.
            frameH = h + 2 * my + 24 + controlBarHeight;
            r.left = a.left + (widthOf(a) - frameW) / 2;
            r.top = a.top + (heightOf(a) - frameH) / 2;
        }
        r.right = r.left + frameW;
        r.bottom = r.top + frameH;
        // Shifts the box instead of clipping it: -20..100 becomes 0..120. The top edge is treated
        // likewise.
        if (r.left < 0) {
            r.right -= r.left;
            r.left = 0;
        }
        if (r.top < 0) {
            r.bottom -= r.top;
            r.top = 0;
        }
        // A box larger than the view is cut to the view, though not below the minimum size.
        if (widthOf(r) > fw) {
            r.left = 0;
            r.right = std::max(fw, minW);
        }
        if (heightOf(r) > fh) {
            r.top = 0;
            r.bottom = std::max(fh, minH);
        }
        // Whole coordinates keep the edges of the box from falling between pixels.
        r = { std::trunc(r.left), std::trunc(r.top), std::trunc(r.right), std::trunc(r.bottom) };
    }
    enforceMinimum(r.left, r.right, minW, fw);
    enforceMinimum(r.top, r.bottom, minH, fh);
    area = r;
    return displayed;
}

// Recomputes the whole layout from the current frame, media and control height. It has to run
// after a change to any of these, as setMedia and notifyFrameChanged do.
void MediaPlayerView::updatePlayViewFrame()
{
    const Rectangle own = frame();
    const float w = widthOf(own);
    const float h = heightOf(own);
    const bool pane = skin == MediaPlayerViewSkinPane;
    const float side = pane ? 6 : 10;
    const float top = pane ? heightOf(titleBar->frame()) + 6 : 34;
    bool empty;
    {
        ReadLockHold hold(mediaLock);
        empty = media == nullptr;
    }
    if (empty)
        setCaption(tableText(140));
    // Set before the box is computed, because findMyBestFrameForMedia asks this view for the
    // media's display size. A 640 by 480 pane with bars of 32 and 55 gives 6, 38, 634, 419.
    mediaView->setFrame({ side, top, w - side, h - side - controlBarHeight });
    Rectangle r { 0, 0, w, h };
    findMyBestFrameForMedia(r);
    if (pane) {
        Rectangle bar = controlBar->frame();
        // Pane controls live in the control bar and use its coordinates, not the box just found.
        // The extra 5 moves the rows down: in a bar of 55 the bottom is taken as 60, which puts
        // the time slider at 10 and the buttons at 29.
        r = { 0, 0, widthOf(bar), heightOf(bar) + 5 };
    }
    placeControls(r);
    showControls(widthOf(r));
}

void MediaPlayerView::placeControls(Rectangle r)
{
    const bool pane = skin == MediaPlayerViewSkinPane;
    const float L = r.left, T = r.top, R = r.right, B = r.bottom;
    const float x = std::trunc(R - 30);
    const float y = std::trunc(B - 31);
    // Left edge of the play button, which is 20 wide and so centred in the box. For a box 0..400
    // it is 190; the neighbours follow in steps of 25, from start at 140 to end at 240.
    const float c = std::trunc(L + (R - L) * 0.5f - 10);
    const float scaleTop = std::trunc(T + 2) + (pane ? 4 : 0);
    const float sh = float(Slider::defaultWidth());

    // In the pane skin this button sits in the title bar while the rectangle comes from the
    // control bar; that works because both start at the left edge and span the view.
    scaleButton->setFrame({ x, scaleTop, x + 20, scaleTop + 20 });
    fullScreenButton->setFrame({ x, y, x + 20, y + 20 });
    loopButton->setFrame({ x - 25, y, x - 5, y + 20 });
    volumeSlider->setFrame({ L + 10, y + 3, L + 47, y + 3 + sh });
    muteButton->setFrame({ L + 49, y + 4, L + 55, y + 14 });
    const float sliderTop = pane ? B - 50 : B - 70;
    // The read-out keeps clear of the bar's edge, and the slider of the read-out.
    const float readout = std::ceil(timeReadoutWidth());
    timeSlider->setFrame({ L + 10, sliderTop, R - readout - 14, sliderTop + sh });
    timeCaption->setFrame({ R - readout - 8, sliderTop + 1, R - 8, sliderTop + sh });
    // With time control the line has a row of its own between slider and buttons. Without it, the
    // line drops to the button row, and the inset of 40 keeps it clear of the corner button.
    if (!pane) {
        if (timeControlLevel == 1 || timeControlLevel == 2)
            infoCaption->setFrame({ L + 10, B - 51, R - 10, B - 40 });
        else
            infoCaption->setFrame({ L + 40, B - 26, R - 40, B - 14 });
    }
    startButton->setFrame({ c - 50, y, c - 30, y + 20 });
    backButton->setFrame({ c - 25, y, c - 5, y + 20 });
    playButton->setFrame({ c, y, c + 20, y + 20 });
    forwardButton->setFrame({ c + 25, y, c + 45, y + 20 });
    endButton->setFrame({ c + 50, y, c + 70, y + 20 });
}

void MediaPlayerView::showControls(float w)
{
    setVisibleIfChanged(scaleButton, true);
    setVisibleIfChanged(infoCaption, true);
    showTransportControls(w, false, fullScreenButton);
}

void MediaPlayerView::drawContent(RenderContext* context, Rectangle rectangle)
{
    Rectangle r = rectangle;
    if (skin != MediaPlayerViewSkinPane) {
        findMyBestFrameForMedia(r);
        BoxView::drawContent(context, r);
        // The line parts the media from the control area, so it follows `controlBarHeight`.
        float lineY = r.bottom - controlBarHeight;
        if (skin == MediaPlayerViewSkinFullScreen) {
            Color from = UIFullScreenLightColor;
            from.alpha = 0;
            context->drawGradientLine(r.left, lineY, r.right, lineY, from, UIFullScreenLightColor);
        } else {
            context->drawGradientLine(r.left, lineY, r.right, lineY, UIDarkColor, UIMiddleColor);
        }
        return;
    }
    bool hasMedia;
    {
        ReadLockHold hold(mediaLock);
        hasMedia = media != nullptr;
    }
    // The pane draws a backdrop only behind media with a real size, never behind a fallback box.
    if (!hasMedia || !findMyBestFrameForMedia(r))
        return;
    Color backdrop = UIDarkColor;
    backdrop.alpha = 0.4f;
    // The box has a margin of 6 around the media, so an inset of 3 leaves a rim of 3: a 100 wide
    // media gets a backdrop of 106.
    context->drawRoundBox({ r.left + 3, r.top + 3, r.right - 3, r.bottom - 3 }, backdrop, CornerHard, CornerHard,
        CornerHard, CornerHard);
}

// Units step by 1000, not 1024: 2500000 gives "2.50" and the unit from entry 432.
String MediaPlayerView::sizeText(long long s)
{
    char text[64];
    if (s < 1000)
        std::snprintf(text, sizeof text, "%d %s", int(s), tableText(299).asCString().c_str());
    else if (s < 1000000)
        std::snprintf(text, sizeof text, "%.2f %s", double(s) * 0.001, tableText(86).asCString().c_str());
    else if (s < 1000000000)
        std::snprintf(text, sizeof text, "%.2f %s", double(s) * 0.000001, tableText(432).asCString().c_str());
    else
        std::snprintf(text, sizeof text, "%.2f %s", double(s) * 0.000000001, tableText(352).asCString().c_str());
    return String(text);
}

void MediaPlayerView::setKnownFile(int urlID, MediaPreview* known, String unreadable)
{
    // The new preview is retained before the old one is released, so passing the same one again
    // cannot free it in between.
    if (known)
        known->retain();
    MediaPreview* previous;
    {
        WriteLockHold hold(mediaLock);
        previous = m_knownFile;
        m_knownFile = known;
        m_knownFileID = known ? urlID : -1;
        m_knownFileProblem = known ? unreadable : String();
    }
    if (previous)
        previous->release();
}

// Whichever preview is returned carries a reference the caller has to release. `unreadable` is
// written only when a known file stands in for one that is there but cannot be read.
MediaPreview* MediaPlayerView::grabInfoPreview(String& unreadable)
{
    if (!media)
        return nullptr;
    MediaPreview* preview = media->grabPreview();
    // The catalogue's preview is considered only for the same file and only when the media's own
    // preview is of unknown type.
    if (!preview || !m_knownFile || m_knownFileID != media->urlID || preview->mediaType != MediaTypeUnknown)
        return preview;
    // A file deleted or moved away still shows what was known of it, not "0 Bytes"; so does
    // one known before that cannot be read now, with why.
    bool known = m_knownFile->mediaType != MediaTypeUnknown && m_knownFile->mediaType != MediaTypeNotImported;
    bool missing = preview->isErrorOfMissingFile(media->url);
    if (!missing && !(known && !m_knownFileProblem.isEmpty()))
        return preview;
    // Swaps one reference for another, so the caller's release fits both cases.
    preview->release();
    preview = m_knownFile;
    preview->retain();
    if (!missing)
        unreadable = m_knownFileProblem;
    return preview;
}

// Joins the parts with slashes and skips those that are zero: an 800 by 600 image with codec "PNG"
// and no duration or rate reads "800 x 600 / PNG / " and its size. Without a preview the old text
// stays.
void MediaPlayerView::updateInfoCaptions()
{
    MediaPreview* preview = nullptr;
    String unreadable;
    {
        ReadLockHold hold(mediaLock);
        preview = grabInfoPreview(unreadable);
    }
    if (!preview)
        return;
    std::string line;
    char part[64];
    if (preview->mediaType == MediaTypeMovie || preview->mediaType == MediaTypeImage) {
        std::snprintf(part, sizeof part, "%d x %d / ", int(preview->width), int(preview->height));
        line += part;
    }
    if (preview->duration != 0)
        line += timeText(preview->duration).asCString() + " / ";
    const String& codec = preview->mediaType == MediaTypeSound ? preview->soundCodec : preview->videoCodec;
    if (codec.length() > 0)
        line += codec.asCString();
    line += " / ";
    if (preview->fps != 0) {
        std::snprintf(part, sizeof part, "%d fps / ", int(preview->fps));
        line += part;
    }
    line += sizeText(preview->fileSize).asCString();
    if (!unreadable.isEmpty())
        line += " / " + unreadable.asCString();
    // `codec` refers into the preview, so the release comes after its last use.
    preview->release();
    infoCaption->setCaption(String(line.c_str()), orvel_LanguageAny);
}

void MediaPlayerView::askForVolume()
{
    showVolumePrompt(rootView(), skin == MediaPlayerViewSkinFullScreen, this, PlayerRetryTag);
}

double MediaPlayerView::copyLoadWaitLimit = 10.0;

// True for movies and images, the two kinds directCopyAsImage can turn into a canvas.
bool MediaPlayerView::canCopyAsImage()
{
    ReadLockHold hold(mediaLock);
    if (!media)
        return false;
    MediaPreview* preview = media->grabPreview();
    if (!preview)
        return false;
    bool copyable = preview->mediaType == MediaTypeMovie || preview->mediaType == MediaTypeImage;
    preview->release();
    return copyable;
}

// Returns at once; the thread object holds its own reference to the view.
void MediaPlayerView::copyAsImage()
{
    auto* thread = new MediaPlayerViewCopyAsImageThread(this);
    thread->startThread();
}

// Blocks while the media loads and while a movie frame is captured, so it belongs on a thread that
// may wait.
void MediaPlayerView::directCopyAsImage()
{
    mediaLock.lock();
    // A media that never loads, fails or gives way to another one ends the wait: nothing
    // reaches the clipboard then.
    Media* waitedFor = media;
    // With the limit of 10 seconds and naps of 0.01, the loop looks about 1000 times at most.
    const double deadline = Timer::timeStamp() + copyLoadWaitLimit;
    while (media && media == waitedFor && media->loadState.load() == MediaNotLoaded
        && Timer::timeStamp() < deadline) {
        // The lock is dropped for each nap so that the media can be switched meanwhile.
        // `waitedFor` is therefore only compared, never dereferenced.
        mediaLock.unlock();
        Thread::sleep(0.01);
        mediaLock.lock();
    }
    // No media or a different one counts as failed, so `ready` also means that `media` is not
    // null. After a timeout the state is still not loaded, and nothing is copied.
    const int state = media && media == waitedFor ? media->loadState.load() : MediaLoadFailed;
    const bool ready = state == MediaLoaded || state == MediaPreviewOnlyLoaded;
    Canvas* canvas = nullptr;
    MediaPlayer* framePlayer = nullptr;
    MediaPreview* preview = ready ? media->grabPreview() : nullptr;
    if (preview) {
        if (preview->mediaType == MediaTypeImage) {
            canvas = media->grabCanvas();
        } else if (preview->mediaType == MediaTypeMovie) {
            // attachedPlayer gives no reference, so one is taken before the lock goes.
            framePlayer = attachedPlayer();
            if (framePlayer)
                framePlayer->retain();
        }
        preview->release();
    }
    mediaLock.unlock();
    // The wait for a movie frame holds no lock of the view: the player, kept alive by its
    // reference, may meanwhile be replaced or the view laid out.
    if (framePlayer) {
        canvas = static_cast<Canvas*>(framePlayer->waitCaptureFrame(framePlayer->startCaptureFrame()));
        framePlayer->release();
    }
    // The canvas, from either branch, is released here once the clipboard has been set.
    if (canvas) {
        Clipboard::setClip(canvas, ClipboardFromProgram);
        canvas->release();
    }
}

} // namespace orvel
