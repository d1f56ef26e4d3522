/*
 * Draws one catalogue row in layers: background and selection, then the texts, the thumbnail and,
 * on some rows, a gloss. The draw method reads the load state and percent once and hands them on,
 * so that the fill, the selection and the second line agree. The helpers work on the box inset
 * from the cell, while the texts and the thumbnail are placed from the cell's own edges and share
 * its width between them.
 */
#include "browser/CatalogCell.h"

#include "catalog/MediaBrowserLibrary.h"
#include "media/MediaPreview.h"
#include "platform/linux/Language.h"
#include "render/Canvas.h"
#include "render/DefaultFont.h"
#include "render/Palette.h"
#include "render/RenderContext.h"
#include "render/TextLayout.h"
#include "render/UILook.h"

#include <algorithm>
#include <string>

namespace orvel {

namespace {

// Slots of the language table: the first is used for a count of exactly 1, the second for other
// counts, 0 included.
constexpr int clipSlot = 123;
constexpr int clipsSlot = 67;
constexpr int thumbnailSlotWidth = 40;

Color withAlpha(Color color, float alpha)
{
    color.alpha = alpha;
    return color;
}

void fillHard(RenderContext* ctx, Rectangle box, Color color)
{
    ctx->drawRoundBox(box, color, CornerHard, CornerHard, CornerHard, CornerHard);
}

void strokeHard(RenderContext* ctx, Rectangle box, Color color)
{
    ctx->strokeRoundBox(box, color, CornerHard, CornerHard, CornerHard, CornerHard);
}

// The first two alphas belong to the top corners and the last two to the bottom ones; any alpha in
// rgb is replaced.
void gradientHard(RenderContext* ctx, Rectangle box, Color rgb, float a0, float a1, float a2, float a3)
{
    ctx->drawGradientRoundBox(box, withAlpha(rgb, a0), withAlpha(rgb, a1), withAlpha(rgb, a2), withAlpha(rgb, a3),
        CornerHard, CornerHard, CornerHard, CornerHard);
}

// A loading selection shows in another hue: the channels turn by one.
Color selectionBase(bool focused, bool loaded)
{
    Color base = focused ? UISelectColor : UIRelaxedSelectColor;
    if (loaded)
        return base;
    return { base.alpha, base.green, base.blue, base.red };
}

// The selection grows stronger as the catalogue loads and is weaker at the bottom. At 100 percent
// the alphas are 1, 0.8, 0.1 and 0.1; at 40 percent they are 0.4, 0.32, 0.04 and 0.04.
void drawSelection(RenderContext* ctx, Rectangle box, bool focused, bool loaded, double percent)
{
    float p = float(percent);
    gradientHard(ctx, box, selectionBase(focused, loaded), p * 0.01f, p * 0.008f, p * 0.001f, p * 0.001f);
}

struct ShownThumbnail {
    float width;
    float height;
    float offsetX;
    float offsetY;
};

// Gives the size of the picture once turned, and the shift that brings it to the origin. pw and ph
// are the picture's size, cw and ch the canvas's, which may be larger, with the picture in its top
// left corner. A 120 by 80 picture on a 128 by 128 canvas, turned by 180 degrees, has its unused
// margin at the left and top, so the shift is -8, -48. Quarter turns swap width and height.
ShownThumbnail shownThumbnail(SimpleRenderTransform orientation, float pw, float ph, float cw, float ch)
{
    switch (orientation) {
    case TransformRotate90:
        return { ph, pw, ph - ch, 0 };
    case TransformRotate180:
        return { pw, ph, pw - cw, ph - ch };
    case TransformRotate90CC:
        return { ph, pw, 0, pw - cw };
    case TransformFlipX:
        return { pw, ph, pw - cw, 0 };
    case TransformFlipY:
        return { pw, ph, 0, ph - ch };
    case TransformFlipXRotate90CC:
        return { ph, pw, 0, 0 };
    case TransformFlipYRotate90CC:
        return { ph, pw, ph - ch, pw - cw };
    default:
        return { pw, ph, 0, 0 };
    }
}

} // namespace

CatalogCell::CatalogCell()
{
    font = GetDefaultFont(DefaultFontSmall);
    nameFont = GetDefaultFont(DefaultFontLarge);
}

// The percent is cut to a whole number, and 0 and 100 fall through to the count: 45.9 gives "
// (45%)", while 0.7 gives the count, or nothing when the count is negative.
String CatalogCell::secondLine(double percent, int count)
{
    int whole = int(percent);
    if (whole != 0 && whole != 100)
        return String((" (" + std::to_string(whole) + "%)").c_str());
    if (count < 0)
        return String();
    std::string line = std::to_string(count) + " " + tableText(count == 1 ? clipSlot : clipsSlot).asCString();
    return String(line.c_str());
}

void CatalogCell::draw(RenderContext* ctx, TableView*, Object* object, Rectangle cellRect, int, int, bool selected,
    Rectangle, Rectangle, bool dragImage, bool focused, int, bool)
{
    // Objects that are not catalogues draw nothing, and a drag image holds just the selected rows.
    auto* catalogue = dynamic_cast<MediaBrowserLibrary*>(object);
    if (!catalogue || (dragImage && !selected))
        return;
    bool loaded = catalogue->loadState() == LibraryLoaded;
    double percent = loaded ? 100.0 : catalogue->loadingPercent();
    Rectangle box { cellRect.left + 6, cellRect.top + 3, cellRect.right - 6, cellRect.bottom - 1 };
    drawBackground(ctx, box, loaded, percent, selected, focused);

    SimpleRenderTransform orientation = TransformNone;
    // If the count stays at -1, secondLine leaves the line empty.
    int count = -1;
    MediaPreview* preview = catalogue->thumbnailPreview(orientation, count);
    Canvas* canvas = preview ? preview->canvas : nullptr;
    int pictureWidth = preview ? preview->pictureWidth : 0;
    int pictureHeight = preview ? preview->pictureHeight : 0;
    // The canvas gets its own reference before the preview is released, since it is still drawn
    // further down; the release after drawCanvas pairs with it.
    if (canvas)
        canvas->retain();
    if (preview)
        preview->release();

    drawTexts(ctx, cellRect, catalogue->asString(), secondLine(percent, count), selected);
    if (canvas) {
        // The thumbnail slot is 40 wide and ends 10 before the cell's right edge. Its height is
        // the cell's less 12, so a cell 40 high leaves 28.
        float x0 = cellRect.right - 50;
        float y0 = cellRect.top + 7;
        float h = cellRect.bottom - cellRect.top - 12;
        float cw = float(canvas->width());
        float ch = float(canvas->height());
        ShownThumbnail shown = shownThumbnail(orientation, float(pictureWidth), float(pictureHeight), cw, ch);
        // Starting from 1 means a small picture is never enlarged, and the tests for 0 avoid a
        // division by zero. A picture shown at 120 by 80 in a 40 by 28 slot gets the smaller of
        // 0.333 and 0.35, so it becomes about 40 by 26.7.
        float scale = 1;
        if (shown.width > 0)
            scale = std::min(scale, thumbnailSlotWidth / shown.width);
        if (shown.height > 0)
            scale = std::min(scale, h / shown.height);
        // Centres the picture, not the canvas, in the slot; the shift is scaled too because the
        // whole canvas is drawn at that scale.
        float x = shown.offsetX * scale + thumbnailSlotWidth / 2.0f - shown.width * scale / 2 + x0;
        float y = shown.offsetY * scale + h / 2 - shown.height * scale / 2 + y0;
        ctx->drawCanvas(canvas, x, y, 0, cw * scale, ch * scale, Color { 1, 1, 1, 1 }, Color { 0, 0, 0, 0 },
            orientation, 0, 0, 0, false);
        canvas->release();
    }
    // The gloss comes last because it lies over the texts and the thumbnail.
    if (UIGetGradient() && !selected && loaded)
        drawGloss(ctx, box);
}

void CatalogCell::drawBackground(RenderContext* ctx, Rectangle box, bool loaded, double percent, bool selected,
    bool focused)
{
    float outlineAlpha = focused ? 0.3f : 0.27f;
    if (!loaded) {
        // The fill's alpha follows the loading: nothing at 0 percent, 0.4 at 40 percent. The
        // outline shows the row's place from the start.
        fillHard(ctx, box, withAlpha(UIDarkColor, float(percent / 100)));
        if (!(UIGetInverse() && selected))
            strokeHard(ctx, box, withAlpha(UILightColor, outlineAlpha));
    } else if (UIDarkAndMiddleSameColors()) {
        // No fill is drawn in this case; the outline alone marks the row.
        strokeHard(ctx, box, withAlpha(UIRelaxedSelectColor, outlineAlpha));
    } else {
        fillHard(ctx, box, focused ? UIDarkColor : withAlpha(UIDarkColor, 0.9f));
        if (selected && !UIGetInverse())
            strokeHard(ctx, box, withAlpha(UILightColor, outlineAlpha));
    }
    if (selected)
        drawSelection(ctx, box, focused, loaded, percent);
}

void CatalogCell::drawTexts(RenderContext* ctx, Rectangle cellRect, const String& name, const String& line,
    bool selected)
{
    // The width is the cell's less 72. In a cell 300 wide the text gets 228, from 12 to 240, which
    // leaves 10 free before the thumbnail slot at 250.
    int width = int((cellRect.right - 6) - (cellRect.left + 6) - 60);
    auto text = [&](const String& s, Font* face, float x, float y, Color color) {
        ctx->drawText(s, face, width, x, y, 0, color, TextAlignement::Left, TextClipMode::Ellipsis, TextWrap::OneLine);
    };
    Color textColor = selected ? UISelectedText : UILightColor;
    // The name is drawn twice: the shadow goes first, one unit right and down, so that the
    // coloured text covers it.
    text(name, nameFont, cellRect.left + 13, cellRect.top + 8, UIShadowColor);
    text(name, nameFont, cellRect.left + 12, cellRect.top + 7, textColor);
    if (!line.isEmpty())
        text(line, font, cellRect.left + 12, cellRect.top + 20, withAlpha(textColor, 0.7f));
}

void CatalogCell::drawGloss(RenderContext* ctx, Rectangle box)
{
    if (UIGetInverse()) {
        gradientHard(ctx, box, UIVeryLightColor, 0, 0, 0.3f, 0.3f);
        return;
    }
    // Two gradients overlap: a shadow growing over the lower half and a light fading over the
    // upper 80 percent. In a box 36 high they cover 18 to 36 and 0 to 28.8. Their corners are
    // square on the edges that lie inside the box, and rounded just where they meet its outline.
    strokeHard(ctx, box, withAlpha(UILightColor, 0.2f));
    float height = box.bottom - box.top;
    Rectangle lower { box.left, box.top + height / 2, box.right, box.bottom };
    ctx->drawGradientRoundBox(lower, withAlpha(UIShadowColor, 0), withAlpha(UIShadowColor, 0),
        withAlpha(UIShadowColor, 0.5f), withAlpha(UIShadowColor, 0.5f), CornerSquare, CornerSquare, CornerHard,
        CornerHard);
    Rectangle upper { box.left, box.top, box.right, box.top + height * 0.8f };
    ctx->drawGradientRoundBox(upper, withAlpha(UIVeryLightColor, 0.2f), withAlpha(UIVeryLightColor, 0.2f),
        withAlpha(UIVeryLightColor, 0), withAlpha(UIVeryLightColor, 0), CornerHard, CornerHard, CornerSquare,
        CornerSquare);
}

} // namespace orvel
