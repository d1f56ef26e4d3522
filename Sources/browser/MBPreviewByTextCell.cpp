/*
 * Draws one catalogue item as a row with a picture on the left and up to four lines of text on the
 * right. The cell's height decides how many lines, which margin and whether a picture fits, and
 * layoutFor works this out for both halves. Drawing goes from back to front: background,
 * selection, picture, rating, texts. The cut texts are cached on the item and the state of the
 * file comes from MBMissingFiles, so repeated drawing neither measures text again nor waits for
 * the disk.
 */
#include "browser/MBPreviewByTextCell.h"

#include "browser/MBMissingFiles.h"
#include "browser/MBPreviewCellLook.h"
#include "browser/MBPreviewController.h"
#include "browser/MBPreviewPictureSource.h"
#include "browser/RotateWaitIconAngle.h"
#include "catalog/MediaBrowserFile.h"
#include "media/MediaPreview.h"
#include "media/MediaPreviewCache.h"
#include "render/Canvas.h"
#include "render/DefaultImage.h"
#include "render/Font.h"
#include "render/Palette.h"
#include "render/UILook.h"
#include "ui/ColorWithAlpha.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace orvel {

namespace {

constexpr BoxCornerStyle corner = CornerHard;

struct Layout {
    // Width of the right-hand column; drawPicture also subtracts it from the right edge to find
    // where the picture must end.
    float textW;
    bool picture;
    int lines;
    float margin;
    float lineHeight;
    float contentLeft;
    float textX;
    float textY;
    // The width the texts are cut to, and the key that tells whether the cached captions still
    // fit.
    int maxWidth;
};

Layout layoutFor(Rectangle inner, Font* font)
{
    Layout layout {};
    float innerW = inner.right - inner.left;
    float innerH = inner.bottom - inner.top;
    // For an inner box 220 wide and 70 high: textW is 200 * 0.75 = 150, the margin 10, textX lies
    // 220 - 150 + 10 + 4 = 84 from the left, and maxWidth is 150 - 20 = 130.
    layout.textW = std::trunc((innerW - 20) * 0.75f);
    layout.picture = innerH > 34;
    // Gives 4 lines above 60, 3 above 48, 2 above 30 and 1 from there down. The picture goes at 34
    // or less, so a cell 32 high has two lines across its full width.
    layout.lines = 3 + (innerH > 60 ? 1 : 0) - (innerH <= 48 ? 1 : 0) - (innerH <= 30 ? 1 : 0);
    layout.margin = innerH > 40 ? 10 : 3;
    layout.lineHeight = font ? float(font->height()) : 0;
    layout.contentLeft = inner.left + layout.margin;
    layout.textX = layout.picture ? std::trunc(innerW - layout.textW + layout.contentLeft + 4) : std::trunc(layout.contentLeft);
    layout.textY = std::trunc(inner.top + layout.margin);
    layout.maxWidth = layout.picture ? int(layout.textW - 2 * layout.margin) : int(innerW - layout.margin - 4);
    return layout;
}

// Without a font there is nothing to measure with, and the text stays whole.
String fitted(Font* font, const String& text, int width) { return font ? font->stringForWidth(text, width) : text; }

} // namespace

MBPreviewByTextCell::MBPreviewByTextCell(
    MBPreviewController* controller, MBPreviewMediaKeeperMap* previewKeepers, MBMissingFiles* missingFiles)
    : controller(controller)
    , previewKeepers(previewKeepers)
    , missingFiles(missingFiles)
{
}

bool MBPreviewByTextCell::hitTest(Rectangle zone, TableView*, Object*, Rectangle r, int, int)
{
    // The same inset box that draw fills. The comparisons are strict, so a zone that only touches
    // its edge does not hit.
    return zone.left < r.right - 6 && zone.right > r.left + 6 && zone.top < r.bottom - 1 && zone.bottom > r.top + 1;
}

void MBPreviewByTextCell::draw(RenderContext* rc, TableView*, Object* object, Rectangle r, int, int, bool selected,
    Rectangle tableRect, Rectangle visibleRect, bool dragImage, bool firstResponder, int, bool dropHighlight)
{
    bool dark = UIDarkAndMiddleSameColors() || fullScreenLook;
    // A drag image shows the selected cells only; the others leave their place empty.
    if ((dragImage && !selected) || !object)
        return;
    bool drag = dragImage || dropHighlight;
    auto* item = static_cast<MediaBrowserFile*>(object);

    Rectangle inner { r.left + 6, r.top + 1, r.right - 6, r.bottom - 1 };
    float innerW = inner.right - inner.left;
    float innerH = inner.bottom - inner.top;

    Color fill = UIDarkColor;
    Color text = dark && fullScreenLook ? UIFullScreenVeryLightColor : UIVeryLightColor;
    Color sel = firstResponder ? UISelectColor : UIRelaxedSelectColor;
    float selectionAlpha = 1;
    float pictureAlpha = 1;
    // Adding tableRect.left brings the cell's edges into the coordinates of visibleRect. True when
    // the cell is cut off at the left or right, not at the top or bottom.
    bool clippedAcross = visibleRect.left > inner.left + tableRect.left || inner.right + tableRect.left > visibleRect.right;
    if (drag) {
        // Dragging takes precedence over clipping, and is the only state that also fades the
        // selection.
        selectionAlpha = pictureAlpha = fill.alpha = text.alpha = 0.4f;
    } else if (clippedAcross) {
        pictureAlpha = fill.alpha = text.alpha = 0.8f;
    } else if (!firstResponder) {
        fill.alpha = 0.9f;
    }
    bool rejected = item->rate < 0;
    // Asking at each drawing is also what keeps the id remembered and its answer renewed.
    bool missing = missingFiles && missingFiles->isMissing(item->urlID());
    if (missing)
        pictureAlpha *= 0.35f;
    if (rejected) {
        fill.alpha *= 0.5f;
        text.alpha *= 0.5f;
    }
    if (selected)
        text = dark ? Color { 1, 1, 1, 1 } : UISelectedText;

    if (dark)
        rc->strokeRoundBox(inner, fullScreenLook ? UIFullScreenDarkColor : withAlpha(UILightColor, 0.3f), corner,
            corner, corner, corner);
    else
        rc->drawRoundBox(inner, fill, corner, corner, corner, corner);

    if (selected) {
        Canvas* stripes = controller ? controller->selectionStripe(2) : nullptr;
        if (stripes) {
            float a = selectionAlpha;
            // Tall cells get a faint gradient with the stripes stretched over it; low ones, or all
            // when stripes are turned off, get a stronger gradient alone.
            if (innerH > 40 && !UIGetNoStripes()) {
                rc->drawGradientRoundBox(inner, withAlpha(sel, a * 0.1f), withAlpha(sel, a * 0.8f),
                    withAlpha(sel, a * 0.1f), withAlpha(sel, 0), corner, corner, corner, corner);
                Color tints[4] = { withAlpha(sel, 0), withAlpha(sel, a * 0.4f), withAlpha(sel, 0), withAlpha(sel, 0) };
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

    Layout layout = layoutFor(inner, font);
    if (layout.picture)
        drawPicture(rc, item, r, inner, layout.textW, layout.margin, pictureAlpha, dark, rejected, missing, fill,
            layout.textX);

    // Rating.
    Canvas* star = GetDefaultImage(StarImage);
    // Four lines leave room for the row of five stars, shown unlit for a rating of 0. With three
    // lines a rating above 0 shows as a number and one star; lower cells and rejected items show
    // none.
    if (star && item->rate >= 0 && (layout.lines == 4 || (layout.lines == 3 && item->rate > 0))) {
        float sw = float(star->width());
        float sh = float(star->height());
        if (layout.lines == 4) {
            float pitch = sw + 2;
            // With a star 10 wide and a margin of 10, the pitch is 12 and the row starts 63 from
            // the right edge; the fifth star then ends 5 from it.
            float x0 = inner.right - layout.margin - 5 * pitch + 7;
            float y = inner.bottom - sh - layout.margin + 5;
            Color lit = dark ? text : UISelectedText;
            // An unrated item's stars are half as strong as the unlit stars of a rated one.
            Color unlit = dark ? withAlpha(text, item->rate ? 0.4f : 0.2f)
                               : withAlpha(UILightColor, item->rate ? 0.5f : 0.25f);
            for (int i = 0; i < 5; ++i)
                drawCanvasAtOwnSize(rc, star, x0 + float(i) * pitch, y, i < item->rate ? lit : unlit);
        } else {
            float x = inner.right - (sw + 2 + layout.margin) + 7;
            float y = inner.bottom - (layout.margin + sh) + 5;
            drawCanvasAtOwnSize(rc, star, x, y, text);
            rc->drawText(String(std::to_string(item->rate).c_str()), font, 100, x - 1, y - 1, 0, text,
                TextAlignement::Right, TextClipMode(0), TextWrap::OneLine);
        }
    }

    // Texts.
    int maxWidth = layout.maxWidth;
    MediaBrowserFile::Captions& captions = item->captions();
    // A new width has all four texts cut again. When only listType is empty, the last three are
    // remade and the name is kept.
    bool all = maxWidth != captions.cutWidth || captions.listName.isEmpty();
    if (all) {
        captions.cutWidth = maxWidth;
        captions.listName = fitted(font, item->displayName(), maxWidth);
        // Done after the cut, so the width was measured with the colons still in place; only the
        // cached caption changes.
        captions.listName.replace(String(":"), String("/"));
    }
    if (all || captions.listType.isEmpty()) {
        captions.listType = fitted(font, typeText(item, captions.listType), maxWidth);
        captions.listFormat = fitted(font, formatText(item, captions.listFormat), maxWidth);
        captions.listSize = fitted(font, sizeText(item->fileSize), maxWidth);
    }
    // Ordered by importance, as a low cell draws only the first ones: with two lines, the name and
    // the type.
    const String* lines[4] = { &captions.listName, &captions.listType, &captions.listFormat, &captions.listSize };
    for (int k = 0; k < layout.lines; ++k)
        rc->drawText(*lines[k], font, maxWidth, layout.textX, layout.textY + float(k) * layout.lineHeight, 0, text,
            TextAlignement::Left, TextClipMode(0), TextWrap::OneLine);
}

void MBPreviewByTextCell::drawPicture(RenderContext* rc, MediaBrowserFile* item, Rectangle r, Rectangle inner,
    float textW, float margin, float pictureAlpha, bool dark, bool rejected, bool missing, Color fill, float textX)
{
    // In the 220 by 70 example this leaves 220 - 150 - 3 = 67 across and 72 - 8 = 64 down, since r
    // is 2 higher than inner.
    float availW = inner.right - textW - (r.left + 9);
    float availH = (r.bottom - 4) - (r.top + 4);
    float iconLeft = inner.left + margin;
    float iconRight = inner.right - textW;
    float iconTop = inner.top + margin;
    float iconBottom = inner.bottom - margin;
    Color pictureColor { pictureAlpha, 1, 1, 1 };
    auto centredIcon = [&](DefaultImage id, Color color, float angle = 0.0f) {
        drawCenteredIcon(rc, GetDefaultImage(id), iconLeft, iconTop, iconRight - iconLeft, iconBottom - iconTop,
            color, angle);
    };

    // Stays false while there is nothing to show yet, which brings up the turning icon at the end.
    bool drawn = false;
    {
        MBPreviewPictureSource source(item, previewKeepers);
        auto drawFileThumbnail = [&] {
            Canvas* thumbnail = source.grabFileThumbnail();
            if (!thumbnail)
                return;
            float width = float(thumbnail->width());
            float height = float(thumbnail->height());
            // Shrinks but never enlarges: 134 by 64 in a space of 67 by 64 gives 0.5, so 67 by 32.
            // An empty size gives 1 and avoids dividing by zero.
            float s = width > 0 && height > 0 ? std::min({ 1.0f, availW / width, availH / height }) : 1;
            rc->drawCanvas(thumbnail, r.left + 9, r.top + 4, 0, width * s, height * s, pictureColor, Color {},
                TransformNone, 0, 0, 0, false);
            thumbnail->release();
            drawn = true;
        };
        switch (source.outcome) {
        case MBPreviewPictureSource::Picture: {
            MediaPreview* record = source.record;
            float pw = float(record->pictureWidth);
            float ph = float(record->pictureHeight);
            float cw = float(record->canvas->width());
            float ch = float(record->canvas->height());
            int o = item->orientation;
            TransformedPicture turned = transformedPicture(o, pw, ph, cw, ch);
            // A turn that exchanges the sides has to be applied before the scale is computed, as
            // it is the turned picture that must fit the space.
            if (turned.swap) {
                std::swap(pw, ph);
                std::swap(cw, ch);
            }
            // Fitted to the picture's size but applied to the canvas's, which may differ from it.
            float s = pw > 0 && ph > 0 ? std::min({ 1.0f, availW / pw, availH / ph }) : 1;
            if (Canvas* canvas = MediaPreviewCache::grabBufferedCanvas(source.urlID, record->canvas)) {
                rc->drawCanvas(canvas, r.left + 9 + turned.dx * s, r.top + 4 + turned.dy * s, 0, cw * s, ch * s,
                    pictureColor, Color {}, SimpleRenderTransform(o), 0, 0, 0, false);
                drawn = true;
                if (rejected) {
                    if (Canvas* cross = GetDefaultImage(RejectedBigCrossImage)) {
                        // Two passes, the first one unit further right and down, so that it shows
                        // as a shadow behind the second.
                        drawCanvasAtOwnSize(rc, cross, r.left + 11, r.top + 6, Color { 0.8f, 0, 0, 0 });
                        drawCanvasAtOwnSize(rc, cross, r.left + 10, r.top + 5, Color { 0.1f, 1, 1, 1 });
                    }
                }
            }
            break;
        }
        case MBPreviewPictureSource::Icons:
            switch (source.iconForRecordWithoutCanvas()) {
            case MBPreviewPictureSource::SpeakerIcon:
                centredIcon(SpeakerIconImage, UILightColor);
                drawn = true;
                break;
            case MBPreviewPictureSource::UnknownIcon:
                centredIcon(UnknownIconImage, dark ? UILightColor : UIMiddleColor);
                drawn = true;
                break;
            case MBPreviewPictureSource::NoIcon:
                // A record with neither canvas nor icon falls back to the file's own thumbnail.
                drawFileThumbnail();
                break;
            }
            break;
        case MBPreviewPictureSource::FileThumbnail:
            drawFileThumbnail();
            break;
        case MBPreviewPictureSource::Waiting:
            break;
        }
    }
    // Laid over the faded picture if one was drawn, and shown in place of the turning icon if none
    // was.
    if (missing)
        centredIcon(UnknownIconImage, dark ? UILightColor : UIVeryLightColor);
    else if (!drawn)
        centredIcon(WorkingIconImage, pictureColor, rotateWaitIconAngle);
    // Separates picture and text, 5 left of the text column. The dark look has no filled
    // background to fade into and goes without.
    if (!dark)
        rc->drawGradientLine(textX - 5, inner.top, textX - 5, inner.bottom, UIMiddleColor, fill);
}

} // namespace orvel
