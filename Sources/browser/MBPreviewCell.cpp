/*
 * Paints one thumbnail cell from back to front: box, selection, picture or icon, stars, name line.
 * The alphas are settled first from the drag, clipping, focus, rejected and missing states, then
 * the layout divides the inner rectangle between picture and text. The picture source's outcome
 * selects what fills the picture area, and the turning wait icon appears when nothing was drawn.
 * Drawing also has lasting effects: it can request previews, add entries to the shared keeper map,
 * drop high-resolution canvases and store the shortened caption in the item.
 */
#include "browser/MBPreviewCell.h"

#include "browser/MBMissingFiles.h"
#include "browser/MBPreviewCellLook.h"
#include "browser/MBPreviewController.h"
#include "browser/MBPreviewMediaKeeperCache.h"
#include "browser/MBPreviewPictureSource.h"
#include "browser/RotateWaitIconAngle.h"
#include "catalog/MediaBrowserFile.h"
#include "media/Media.h"
#include "media/MediaPreview.h"
#include "media/MediaPreviewCache.h"
#include "media/MediaServer.h"
#include "media/MediaType.h"
#include "render/Canvas.h"
#include "render/DefaultImage.h"
#include "render/Font.h"
#include "render/Palette.h"
#include "render/UILook.h"
#include "ui/ColorWithAlpha.h"

#include <algorithm>
#include <cmath>

namespace orvel {

namespace {

constexpr BoxCornerStyle corner = CornerHard;
// Width above which a cell shows the five stars.
constexpr float wideCell = 250;
// Picture width above which a high-resolution thumbnail is drawn.
constexpr float highResWidth = 200;

// Positions are in the same coordinates as the inner rectangle passed to layoutFor. `lines` is 0
// or 1, and draw skips the name line when it is 0.
struct Layout {
    bool large;
    float margin;
    int lines;
    float contentLeft;
    float textX;
    float textY;
    float pictureLeft, pictureTop, pictureWidth, pictureHeight;
};

// An inner rectangle 100 wide and 120 high at the origin, with a font 12 high, is large: textY is
// 120 - 12 - 5 = 103 and the picture area is 90 by 103 - 10 - 5 = 88. A sound 60 high is small
// with one line: textY is 45 and the area is 42 high. Other small cells give the whole height,
// less the margins, to the picture.
Layout layoutFor(Rectangle inner, int mediaType, Font* font)
{
    Layout layout {};
    float height = inner.bottom - inner.top;
    layout.large = height > 90;
    layout.margin = layout.large ? 5 : 3;
    float gap = layout.large ? 10 : 0;
    if (layout.large)
        layout.lines = 1;
    else
        layout.lines = mediaType == MediaTypeSound && height >= 55 ? 1 : 0;
    float lineHeight = font ? float(font->height()) : 0;
    layout.contentLeft = inner.left + layout.margin;
    layout.textX = std::trunc(layout.contentLeft);
    layout.textY = std::trunc(inner.bottom - float(layout.lines) * lineHeight - layout.margin);
    layout.pictureLeft = layout.contentLeft;
    layout.pictureTop = inner.top + layout.margin;
    layout.pictureWidth = (inner.right - layout.margin) - layout.pictureLeft;
    layout.pictureHeight = (layout.textY - gap) - layout.pictureTop;
    return layout;
}

// A reduced preview may be enlarged; a full-size one never is.
float pictureScale(float pw, float ph, float availW, float availH, bool reducedPreview)
{
    // An empty picture gets a neutral scale, which also keeps the divisions below away from zero.
    if (pw <= 0 || ph <= 0)
        return 1;
    bool wider = pw > availW;
    bool higher = ph > availH;
    // 400 by 300 in an area of 200 by 200 takes the smaller of 0.5 and 0.67, so both sides fit and
    // the proportions hold.
    if (wider && higher)
        return std::min(availW / pw, availH / ph);
    if (wider)
        return availW / pw;
    if (higher)
        return availH / ph;
    // Here the picture fits already. A reduced preview of 100 by 50 in 200 by 200 grows by 2, the
    // smaller of 2 and 4; a full-size one stays at 1.
    return reducedPreview ? std::min(availW / pw, availH / ph) : 1;
}

String nameLine(MediaBrowserFile* item)
{
    String text = item->displayName();
    text.replace(String(":"), String("/"));
    text += " (";
    text = String(text, item->mediaType == MediaTypeSound ? item->soundCodec() : item->videoCodec());
    text += ")";
    return text;
}

} // namespace

MBPreviewCell::MBPreviewCell(MBPreviewController* controller, MBPreviewMediaKeeperMap* previewKeepers,
    MBPreviewMediaKeeperCache* keeperCache, MBMissingFiles* missingFiles)
    : controller(controller)
    , previewKeepers(previewKeepers)
    , keeperCache(keeperCache)
    , missingFiles(missingFiles)
{
}

bool MBPreviewCell::hitTest(Rectangle zone, TableView*, Object*, Rectangle r, int, int)
{
    // The 5-pixel rim that draw leaves around the box doesn't count as a hit, and the comparisons
    // are strict: a zone that merely touches the box's edge misses.
    return zone.left < r.right - 5 && zone.right > r.left + 5 && zone.top < r.bottom - 5 && zone.bottom > r.top + 5;
}

void MBPreviewCell::draw(RenderContext* rc, TableView*, Object* object, Rectangle r, int, int, bool selected,
    Rectangle tableRect, Rectangle visibleRect, bool dragImage, bool firstResponder, int nSelected,
    bool dropHighlight)
{
    bool dark = UIDarkAndMiddleSameColors() || fullScreenLook;
    bool wide = r.right - r.left > wideCell;
    bool drag = dragImage || dropHighlight;
    bool multiOther = !selected && nSelected >= 2;
    // A drag image or drop highlight shows selected cells alone. The null test has to come before
    // the item is used below.
    if ((drag && !selected) || !object)
        return;
    auto* item = static_cast<MediaBrowserFile*>(object);

    Rectangle inner { r.left + 5, r.top + 5, r.right - 5, r.bottom - 5 };
    float innerW = inner.right - inner.left;
    float innerH = inner.bottom - inner.top;

    Color fill = UIDarkColor;
    Color text = UIVeryLightColor;
    Color sel = firstResponder ? UISelectColor : UIRelaxedSelectColor;
    float selectionAlpha = 1;
    float pictureAlpha = 1;
    // The inner rectangle is shifted by the table's left edge before it is compared with the
    // visible one. Cells cut off at the top or bottom don't count as clipped.
    bool clippedAcross = visibleRect.left > inner.left + tableRect.left || inner.right + tableRect.left > visibleRect.right;
    // The first match wins, so a dragged cell gets 0.4 even when it is clipped as well. The
    // selection is dimmed by dragging alone.
    if (drag) {
        selectionAlpha = pictureAlpha = fill.alpha = text.alpha = 0.4f;
    } else if (clippedAcross) {
        pictureAlpha = fill.alpha = text.alpha = 0.8f;
    } else if (firstResponder) {
    } else if (multiOther) {
        fill.alpha = 0.5f;
    } else {
        fill.alpha = 1.0f;
    }
    bool rejected = item->rate < 0;
    bool missing = missingFiles && missingFiles->isMissing(item->urlID());
    // Multiplied rather than set, so a dragged missing file fades further: 0.4 * 0.35 = 0.14.
    if (missing)
        pictureAlpha *= 0.35f;
    if (rejected) {
        fill.alpha *= 0.5f;
        text.alpha *= 0.5f;
    }
    // Replaces the whole colour, alpha included, so the dimming of the text worked out above no
    // longer applies to a selected cell. This must stay after those steps.
    if (selected)
        text = UISelectedText;

    // Box.
    if (dark)
        rc->strokeRoundBox(inner, fullScreenLook ? UIFullScreenDarkColor : withAlpha(UILightColor, 0.3f), corner,
            corner, corner, corner);
    else
        rc->drawRoundBox(inner, fill, corner, corner, corner, corner);

    // Selection.
    if (selected) {
        Canvas* stripes = nullptr;
        // Inner heights from 200 up take stripe 0, lower ones stripe 1. Both ways of painting the
        // selection below depend on getting a canvas here.
        if (controller)
            stripes = controller->selectionStripe(innerH >= 200 ? 0 : 1);
        if (stripes) {
            float a = selectionAlpha;
            // The same limit of 90 as the large layout; smaller cells get a plain gradient without
            // stripes.
            if (innerH > 90 && !UIGetNoStripes()) {
                rc->drawGradientRoundBox(inner, withAlpha(sel, a * 0.2f), withAlpha(sel, a * 0.9f),
                    withAlpha(sel, a * 0.2f), withAlpha(sel, 0), corner, corner, corner, corner);
                Color tints[4] = { withAlpha(sel, a * 0.2f), withAlpha(sel, a * 0.8f), withAlpha(sel, a * 0.2f),
                    withAlpha(sel, 0) };
                Color adds[4] = {};
                rc->drawCanvas(stripes, inner.left, inner.top, 0, innerW, innerH, tints, adds, TransformNone, 0, 0, 0,
                    false);
            } else {
                rc->drawGradientRoundBox(inner, withAlpha(sel, a * 0.3f), withAlpha(sel, a * 0.9f),
                    withAlpha(sel, a * 0.3f), withAlpha(sel, a * 0.1f), corner, corner, corner, corner);
            }
        }
    } else if (UIGetGradient()) {
        drawGradient(rc, inner);
    }

    Layout layout = layoutFor(inner, item->mediaType, font);
    float availW = layout.pictureWidth;
    float availH = layout.pictureHeight;
    // Outside a drag, pictureAlpha isn't used here: the 0.8 of a clipped cell reaches the wait
    // icon and, through the minimum below, the picture of a missing file.
    Color pictureColor { drag ? pictureAlpha : (multiOther ? 0.5f : 1.0f), 1, 1, 1 };
    // A picture of a file that is gone stays, faint, under the unknown mark.
    if (missing)
        pictureColor.alpha = std::min(pictureColor.alpha, pictureAlpha);

    // Places a picture of the drawn size: large layout at the area's top left, small layout
    // centred in the inner rectangle.
    auto placeFor = [&](float width, float height, float& x, float& y) {
        if (layout.large) {
            x = layout.pictureLeft;
            y = layout.pictureTop;
        } else {
            x = std::trunc(inner.left + innerW * 0.5f - width * 0.5f);
            y = std::trunc(inner.top + innerH * 0.5f - height * 0.5f);
        }
    };

    bool drawn = false;
    bool pictureFromRecord = false;
    {
        // The source holds the record and media for this block, so whatever is drawn from them has
        // to be drawn before it closes.
        MBPreviewPictureSource source(item, previewKeepers);
        auto drawFileThumbnail = [&] {
            Canvas* thumbnail = source.grabFileThumbnail();
            if (!thumbnail)
                return;
            float width = float(thumbnail->width());
            float height = float(thumbnail->height());
            // The cap of 1 means a file thumbnail is shrunk to fit but never enlarged, unlike a
            // reduced preview.
            float s = width > 0 && height > 0 ? std::min({ 1.0f, availW / width, availH / height }) : 1;
            float x, y;
            placeFor(width * s, height * s, x, y);
            rc->drawCanvas(thumbnail, x, y, 0, width * s, height * s, pictureColor, Color {}, TransformNone, 0, 0, 0,
                false);
            thumbnail->release();
            drawn = true;
        };
        switch (source.outcome) {
        case MBPreviewPictureSource::Picture: {
            MediaPreview* record = source.record;
            Canvas* highRes = nullptr;
            int recordType = record->mediaType;
            bool highResKind = recordType == MediaTypeMovie || recordType == MediaTypeImage || recordType == MediaTypeDocument;
            // The extra detail is sought only for pictures wider than 200 and only for kinds that
            // have one; other cells use the record's canvas.
            if (availW > highResWidth && source.media && highResKind) {
                // Read before the map access below, which may create the entry. On the first wide
                // draw this is null and a preview is requested; later draws can find the keeper
                // and its canvas.
                MBPreviewMediaKeeper* before = source.keeperAtStart;
                if (!before) {
                    if (keeperCache)
                        keeperCache->needsPreview(source.urlID);
                } else if (before->highResCanvas) {
                    // The extra reference is given back by the common release after drawing, so
                    // the keeper's own one stays intact.
                    highRes = static_cast<Canvas*>(before->highResCanvas->retain());
                } else if (before->noHighRes) {
                    highRes = source.media->grabCanvas();
                    if (!highRes) {
                        // Nothing better at hand: a full load makes the media's own picture.
                        if (Media* loading = MediaServer::server()->getMedia(source.urlID, 0))
                            loading->release();
                    }
                } else if (keeperCache) {
                    keeperCache->needsPreview(source.urlID);
                }
                if (previewKeepers) {
                    MBPreviewMediaKeeper& keeper = (*previewKeepers)[source.urlID];
                    // Retained just once per keeper: repeated draws find the media set and add no
                    // further references.
                    if (!keeper.media) {
                        source.media->retain();
                        keeper.media = source.media;
                    }
                }
            } else if (availW <= highResWidth && source.keeperAtStart) {
                // Exactly 200 counts as narrow. Shrinking the cells thus frees the high-resolution
                // canvases as they are redrawn.
                source.keeperAtStart->releaseHighRes();
            }

            // pw and ph measure the picture, cw and ch the canvas that carries it. The two may
            // differ for a record, so fitting and placing use the picture while drawing uses the
            // canvas, both at one scale.
            float pw, ph, cw, ch;
            if (highRes) {
                pw = cw = float(highRes->width());
                ph = ch = float(highRes->height());
            } else {
                pw = float(record->pictureWidth);
                ph = float(record->pictureHeight);
                cw = float(record->canvas->width());
                ch = float(record->canvas->height());
            }
            int o = item->orientation;
            // The offsets are worked out from the unturned sizes, so this call must come before
            // the swap; the scale must come after it, since it has to fit the turned picture.
            TransformedPicture turned = transformedPicture(o, pw, ph, cw, ch);
            if (turned.swap) {
                std::swap(pw, ph);
                std::swap(cw, ch);
            }
            // Both sides must be smaller than the media's own. The record decides this even when a
            // high-resolution canvas is drawn.
            bool reduced = record->pictureWidth < record->width && record->pictureHeight < record->height;
            float s = pictureScale(pw, ph, availW, availH, reduced);
            float x, y;
            placeFor(pw * s, ph * s, x, y);
            Canvas* canvas = highRes ? highRes : MediaPreviewCache::grabBufferedCanvas(source.urlID, record->canvas);
            // Without a canvas `drawn` stays false, and the cell shows the wait icon.
            if (canvas) {
                rc->drawCanvas(canvas, x + turned.dx * s, y + turned.dy * s, 0, cw * s, ch * s, pictureColor, Color {},
                    SimpleRenderTransform(o), 0, 0, 0, false);
                drawn = pictureFromRecord = true;
            }
            if (highRes)
                highRes->release();
            break;
        }
        case MBPreviewPictureSource::Icons:
            // A record without a canvas gets an icon for its kind, or else the file's own
            // thumbnail.
            switch (source.iconForRecordWithoutCanvas()) {
            case MBPreviewPictureSource::SpeakerIcon:
                drawCenteredIcon(rc, GetDefaultImage(SpeakerIconImage), layout.pictureLeft, layout.pictureTop, availW,
                    availH, UILightColor);
                drawn = true;
                break;
            case MBPreviewPictureSource::UnknownIcon:
                drawCenteredIcon(rc, GetDefaultImage(UnknownIconImage), layout.pictureLeft, layout.pictureTop, availW,
                    availH, dark ? UILightColor : UIMiddleColor);
                drawn = true;
                break;
            case MBPreviewPictureSource::NoIcon:
                drawFileThumbnail();
                break;
            }
            break;
        case MBPreviewPictureSource::FileThumbnail:
            drawFileThumbnail();
            break;
        // Leaves `drawn` false on purpose, which brings up the turning icon below.
        case MBPreviewPictureSource::Waiting:
            break;
        }

        // File thumbnails and icons get no cross; for them the rejection shows in the dimmed box
        // and the absent stars.
        if (pictureFromRecord && rejected) {
            if (Canvas* cross = GetDefaultImage(RejectedBigCrossImage)) {
                float px = inner.left + 6, py = inner.top + 6;
                // Small cells without a name line centre the cross, as they do the picture;
                // otherwise it sits at the top left.
                if (!(layout.large || layout.lines > 0)) {
                    px = inner.left + innerW * 0.5f - float(cross->width()) * 0.5f;
                    py = inner.top + innerH * 0.5f - float(cross->height()) * 0.5f;
                }
                // A dark copy one pixel down and right goes first, so the faint white one lies
                // over it.
                drawCanvasAtOwnSize(rc, cross, px + 1, py + 1, Color { 0.8f, 0, 0, 0 });
                drawCanvasAtOwnSize(rc, cross, px, py, Color { 0.1f, 1, 1, 1 });
            }
        }
        // The media goes back here, the record at the end of the scope too: nothing below
        // reads them.
    }

    // Tested before `drawn`, so a lost file without a picture never shows the wait icon.
    if (missing)
        drawCenteredIcon(rc, GetDefaultImage(UnknownIconImage), layout.pictureLeft, layout.pictureTop, availW, availH,
            dark ? UILightColor : UIVeryLightColor);
    else if (!drawn)
        drawCenteredIcon(rc, GetDefaultImage(WorkingIconImage), layout.pictureLeft, layout.pictureTop, availW, availH,
            Color { pictureAlpha, 1, 1, 1 }, rotateWaitIconAngle);

    // Stars.
    if (wide && !rejected) {
        if (Canvas* star = GetDefaultImage(StarImage)) {
            float sw = float(star->width());
            float sh = float(star->height());
            float pitch = sw + 2;
            // Counted back from the right edge: with inner.right 300, margin 5 and stars 12 wide,
            // the pitch is 14 and the first star starts at 300 - 5 - 70 = 225.
            float x0 = inner.right - layout.margin - 5 * pitch;
            float y = inner.bottom - sh - layout.margin - 2;
            int rating = item->rate;
            Color lit = dark ? text : UISelectedText;
            // The empty stars are fainter still while the item has no rating.
            Color unlit = dark ? withAlpha(text, rating ? 0.4f : 0.2f) : withAlpha(UILightColor, rating ? 0.5f : 0.25f);
            for (int i = 0; i < 5; ++i)
                drawCanvasAtOwnSize(rc, star, x0 + float(i) * pitch, y, i < rating ? lit : unlit);
        }
    }

    // Name line.
    if (layout.lines > 0) {
        if (!dark)
            rc->drawGradientLine(inner.left, layout.textY - 5, inner.right, layout.textY - 5, fill, UIMiddleColor);
        // Wide cells keep 70 pixels free for the stars, even when a rejected item shows none: an
        // inner width of 290 with margin 5 leaves 211.
        int maxWidth = int(innerW - layout.margin - 4) - (wide ? 70 : 0);
        MediaBrowserFile::Captions& captions = item->captions();
        // Fitting text is done once per width and kept in the item. A changed name or codec
        // therefore shows only after thumbnailName is emptied or the width changes.
        if (maxWidth != captions.cutWidth || captions.thumbnailName.isEmpty()) {
            String line = nameLine(item);
            captions.thumbnailName = font ? font->stringForWidth(line, maxWidth) : line;
            captions.cutWidth = maxWidth;
        }
        Color color = dark ? (fullScreenLook ? UIFullScreenVeryLightColor : UILightColor) : text;
        rc->drawText(captions.thumbnailName, font, maxWidth, layout.textX, layout.textY, 0, color,
            TextAlignement::Left, TextClipMode(0), TextWrap::OneLine);
    }
}

} // namespace orvel
