/*
 * Draws a table cell as a box with one line of centred text, and answers where that box lies.
 * draw() works in layers, fill, outline, selection gradient, text and last the sheen, so each step
 * paints over the ones before it. Drawing, hit-testing and the rename field all take their
 * rectangle from innerBox(), so a change to the insets moves the three together.
 */
#include "ui/Cell.h"

#include "core/String.h"
#include "render/DefaultFont.h"
#include "render/Font.h"
#include "render/Palette.h"
#include "render/RenderContext.h"
#include "render/UILook.h"
#include "ui/ColorWithAlpha.h"

namespace orvel {

namespace {

constexpr BoxCornerStyle corner = CornerHard;

void drawSelectionGradient(RenderContext* ctx, Rectangle box, bool focused)
{
    Color base = focused ? UISelectColor : UIRelaxedSelectColor;
    ctx->drawGradientRoundBox(box, withAlpha(base, 1.0f), withAlpha(base, 0.8f), withAlpha(base, 0.1f),
        withAlpha(base, 0.1f), corner, corner, corner, corner);
}

void strokeOutline(RenderContext* ctx, Rectangle box, bool focused)
{
    ctx->strokeRoundBox(box, withAlpha(UILightColor, focused ? 0.3f : 0.27f), corner, corner, corner, corner);
}

} // namespace

Cell::Cell()
    : font(GetDefaultFont(DefaultFontSmall))
{
}

Rectangle Cell::innerBox(Rectangle r)
{
    return { r.left + sideInset, r.top + topInset, r.right - sideInset, r.bottom - bottomInset };
}

void Cell::draw(RenderContext* ctx, TableView*, Object* object, Rectangle cellRect, int, int, bool selected,
    Rectangle, Rectangle, bool dragImage, bool focused, int, bool)
{
    // The ghost of a drag shows only what is dragged.
    if (dragImage && !selected)
        return;
    Rectangle box = innerBox(cellRect);
    // With equal dark and middle colours no fill is drawn, and the outline alone marks the box of
    // an unselected cell.
    if (!UIDarkAndMiddleSameColors()) {
        Color fill = focused ? UIDarkColor : withAlpha(UIDarkColor, 0.9f);
        ctx->drawRoundBox(box, fill, corner, corner, corner, corner);
        if (selected) {
            if (!UIGetInverse())
                strokeOutline(ctx, box, focused);
            drawSelectionGradient(ctx, box, focused);
        }
    } else {
        strokeOutline(ctx, box, focused);
        if (selected)
            drawSelectionGradient(ctx, box, focused);
    }
    if (object && font) {
        float boxWidth = box.right - box.left;
        float boxHeight = box.bottom - box.top;
        // The text is anchored at its middle, and both positions are cut to whole pixels. A cell
        // from 0,0 to 100,20 has the box 6,3 to 94,19; with a font 12 high the anchor is x 50, y
        // 5, and the text gets 86 pixels before the ellipsis.
        float x = float(int(box.left + boxWidth * 0.5f));
        float y = float(int(box.top + boxHeight * 0.5f - float(font->height()) * 0.5f));
        ctx->drawText(object->asString(), font, int(boxWidth - 2), x, y, 0, selected ? UISelectedText : UILightColor,
            TextAlignement::Centered, TextClipMode::Ellipsis, TextWrap::OneLine);
    }
    if (UIGetGradient() && !selected)
        drawGradient(ctx, box);
}

void Cell::drawGradient(RenderContext* ctx, Rectangle box)
{
    if (UIGetInverse()) {
        Color top = withAlpha(UIVeryLightColor, 0);
        Color bottom = withAlpha(UIVeryLightColor, 0.3f);
        ctx->drawGradientRoundBox(box, top, top, bottom, bottom, corner, corner, corner, corner);
    } else {
        Color top = withAlpha(UILightColor, 0.1f);
        Color bottom = withAlpha(UILightColor, 0);
        ctx->drawGradientRoundBox(box, top, top, bottom, bottom, corner, corner, corner, corner);
    }
    ctx->strokeRoundBox(box, withAlpha(UILightColor, 0.2f), corner, corner, corner, corner);
}

bool Cell::hitTest(Rectangle probe, TableView*, Object*, Rectangle cellRect, int, int)
{
    Rectangle box = innerBox(cellRect);
    // Touching edges do not count. With a box from 6 to 94, a one-pixel probe at 5..6 or 94..95
    // misses, and one at 93..94 hits.
    return probe.left < box.right && probe.right > box.left && probe.top < box.bottom && probe.bottom > box.top;
}

Rectangle Cell::findTextEditFieldSubFrame(TableView*, Rectangle cellRect)
{
    return innerBox(cellRect);
}

} // namespace orvel
