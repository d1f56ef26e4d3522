/*
 * Paints one row of a thesaurus column and tells where it can be hit and edited. `draw` first
 * derives a base colour from the row's state, then paints the box or its outline, the drop
 * highlight, the arrow, the text and finally the gradient, each over what came before. The arrow
 * is settled ahead of the text because it narrows the room the text may take.
 */
#include "thesaurus/MBThesaurusCell.h"

#include "render/Canvas.h"
#include "render/DefaultImage.h"
#include "render/Font.h"
#include "render/Palette.h"
#include "render/RenderContext.h"
#include "render/UILook.h"
#include "thesaurus/MBThesaurusEntry.h"
#include "ui/ColorWithAlpha.h"

namespace orvel {

namespace {

constexpr BoxCornerStyle corner = CornerHard;
constexpr Color nothingAdded { 0, 0, 0, 0 };

// The row's box colour before the selection: lighter outside the visible part, for a drag
// image, a drop target and for categories and synonyms.
Color baseColor(const MBThesaurusEntry* entry, Rectangle cell, Rectangle listRect, Rectangle visibleRect,
    bool dragImage, bool focused, bool dropTarget)
{
    // The factors below multiply. Starting from alpha 1, a category in sight in an unfocused list
    // gets 0.9 * 0.5 = 0.45, and a focused plain keyword keeps 1.
    Color base = UIDarkAndMiddleSameColors() ? withAlpha(UILightColor, 0.3f) : UIDarkColor;
    if (dragImage)
        base.alpha *= 0.8f;
    // Cell coordinates are relative to the list, so `listRect.top` is added. With the list at 100
    // and a cell from 40 to 60, the box covers 141 to 159 and must lie wholly inside the visible
    // part; a row cut by an edge counts as out of sight.
    bool inSight = cell.top + 1 + listRect.top >= visibleRect.top && listRect.top + cell.bottom - 1 <= visibleRect.bottom;
    if (!inSight)
        base.alpha *= 0.8f;
    else if (!focused)
        base.alpha *= 0.9f;
    if (dropTarget)
        base.alpha *= 0.7f;
    if (entry && entry->flags() != 0)
        base.alpha *= 0.5f;
    return base;
}

Color textColor(const MBThesaurusEntry* entry, bool selected, bool focused, bool dropTarget)
{
    // The drop target is tested first, so it overrides the selection colour.
    if (dropTarget)
        return UITextFieldTextColor;
    if (selected)
        return focused ? UISelectColor : UIRelaxedSelectColor;
    return entry && entry->isCategory() ? UITextFieldTextColor : UILightColor;
}

void drawTinted(RenderContext* ctx, DefaultImage id, int x, int y, Color tint)
{
    Canvas* image = GetDefaultImage(id);
    if (!image)
        return;
    float w = float(image->width());
    float h = float(image->height());
    // (x, y) is a lower right corner: an image 8 wide drawn for x = 200 covers 188 to 196.
    ctx->drawCanvas(image, float(x) - w - 4, float(y) - h - 4, 0, w, h, tint, nothingAdded, TransformNone, 0, 0, 0,
        false);
}

} // namespace

void MBThesaurusCell::draw(RenderContext* ctx, TableView*, Object* object, Rectangle cell, int, int, bool selected,
    Rectangle listRect, Rectangle visibleRect, bool dragImage, bool focused, int, bool dropTarget)
{
    // A drag image shows just the selected rows; the others draw nothing.
    if (!font || (dragImage && !selected))
        return;
    // An object of another type gives null here and is drawn as a plain keyword with its own text.
    auto* entry = dynamic_cast<MBThesaurusEntry*>(object);
    Rectangle box { cell.left + 11, cell.top + 1, cell.right - 1, cell.bottom - 1 };
    Color base = baseColor(entry, cell, listRect, visibleRect, dragImage, focused, dropTarget);
    if (UIDarkAndMiddleSameColors() || (entry && entry->isSynonym())) {
        Color outline = selected ? withAlpha(focused ? UISelectColor : UIRelaxedSelectColor, 0.5f) : base;
        ctx->strokeRoundBox(box, outline, corner, corner, corner, corner);
    } else {
        ctx->drawRoundBox(box, base, corner, corner, corner, corner);
    }
    if (dropTarget)
        ctx->drawRoundBox(box, withAlpha(UISelectColor, 0.3f), corner, corner, corner, corner);

    float margin = 6;
    if (entry && !entry->children().empty()) {
        renderArrow(ctx, int(cell.right - 1), int(cell.bottom - 1), 0, selected, focused);
        margin = 16;
    }
    if (object) {
        // For a cell from 0 to 200 the text starts at 15 and may be 182 wide, or 172 beside an
        // arrow.
        int width = int(cell.right - 1 - (cell.left + 11) - margin);
        ctx->drawText(object->asString(), font, width, cell.left + 15, cell.top + 5, 0,
            textColor(entry, selected, focused, dropTarget), TextAlignement::Left, TextClipMode::Ellipsis,
            TextWrap::OneLine);
    }
    if (UIGetGradient())
        drawGradient(ctx, box);
}

void MBThesaurusCell::renderArrow(RenderContext* ctx, int x, int y, float, bool selected, bool focused)
{
    Color tint = selected ? (focused ? UISelectColor : UIRelaxedSelectColor) : UILightColor;
    drawTinted(ctx, SmallRightArrowImage, x, y, tint);
    drawTinted(ctx, SmallRightArrowShadowImage, x, y, UIShadowColor);
}

bool MBThesaurusCell::hitTest(Rectangle r, TableView*, Object*, Rectangle cell, int, int)
{
    // Strict comparisons: a probe that merely touches an edge misses.
    return cell.right > r.left && cell.left + 10 < r.right && r.top < cell.bottom && r.bottom > cell.top;
}

Rectangle MBThesaurusCell::findTextEditFieldSubFrame(TableView*, Rectangle cell)
{
    return { cell.left + 10, cell.top, cell.right, cell.bottom };
}

} // namespace orvel
