/*
 * Paints one group's row from back to front: box, drop tint, icon or arrow, name and, if the look
 * asks for it, a gradient. The group's type and its parent decide which icon is drawn and how much
 * width the name loses to it. The icon painters stack image layers at one point and take their
 * colours from the selection and focus state. Hit testing and the edit field leave out the same 10
 * pixels on the left.
 */
#include "browser/MBHieraFolderCell.h"

#include "browser/FolderIconLayer.h"
#include "catalog/MediaBrowserGroup.h"
#include "render/DefaultFont.h"
#include "render/TextLayout.h"
#include "render/UILook.h"

namespace orvel {

namespace {

// Cuts toward zero: 12.9 becomes 12 and -0.5 becomes 0.
int trunc(float value) { return int(value); }

// An opaque layer colour takes the painter's alpha; any other alpha stays.
void layer(RenderContext* ctx, int image, int x, int y, Color color, float alpha)
{
    if (color.alpha == 1.0f)
        color.alpha = alpha;
    drawFolderIconLayer(ctx, image, float(x), float(y), color);
}

Color lightOrSel(bool selected, bool focused) { return selected ? folderSelectColor(focused) : UILightColor; }

} // namespace

MBHieraFolderCell::MBHieraFolderCell() { font = GetDefaultFont(DefaultFontSmall); }

void MBHieraFolderCell::draw(RenderContext* ctx, TableView*, Object* object, Rectangle r, int, int, bool selected,
    Rectangle tableRect, Rectangle visibleRect, bool dragImage, bool focused, int, bool dropHighlight)
{
    // Objects of another class give null here and are not painted. A drag image shows only the
    // selected rows.
    auto* group = dynamic_cast<MediaBrowserGroup*>(object);
    if (!font || !group || (dragImage && !selected))
        return;
    Rectangle inner { r.left + 11, r.top + 1, r.right - 1, r.bottom - 1 };
    bool dark = UIDarkAndMiddleSameColors();
    MediaBrowserGroup* super = group->superGroup();
    bool diskChild = super && super->type == DISKGROUP;
    Color box = dark ? folderIconAlpha(UILightColor, 0.3f) : UIDarkColor;
    if (dragImage)
        box.alpha *= 0.8f;
    // The row's edges are shifted by the table's top to compare them with the visible area. A row
    // cut off at either end takes this factor instead of the one for a missing focus, not both.
    if (tableRect.top + inner.top < visibleRect.top || tableRect.top + inner.bottom > visibleRect.bottom)
        box.alpha *= 0.8f;
    else if (!focused)
        box.alpha *= 0.9f;
    if (dropHighlight)
        box.alpha *= 0.7f;
    // The factors multiply: a cut-off row under a disk group that is also a drop target ends at
    // 0.8 * 0.7 * 0.5 = 0.28 of its starting alpha.
    if (diskChild)
        box.alpha *= 0.5f;
    // Only the light look fills the box, and not for children of a disk group. The other rows get
    // an outline, which also carries the selection colour; in a filled row the selection shows in
    // the name and the icon or arrow.
    if (!dark && !diskChild)
        ctx->drawRoundBox(inner, box, CornerHard, CornerHard, CornerHard, CornerHard);
    else
        ctx->strokeRoundBox(inner, selected ? folderIconAlpha(folderSelectColor(focused), 0.5f) : box, CornerHard,
            CornerHard, CornerHard, CornerHard);
    // Painted before the name and icons, so the tint lies beneath them.
    if (dropHighlight)
        ctx->drawRoundBox(inner, folderIconAlpha(UISelectColor, 0.3f), CornerHard, CornerHard, CornerHard, CornerHard);

    float alpha = dragImage ? 0.8f : 1.0f;
    int reserved = 0;
    // The parent is tested first, so a child of a disk group is drawn like a plain group whatever
    // its own type.
    if (diskChild || group->type == GROUP) {
        if (!group->subgroups.empty()) {
            renderArrow(ctx, trunc(r.right - 1), trunc(r.bottom - 1), alpha, selected, focused);
            reserved = 16;
        } else {
            reserved = 6;
        }
    } else if (group->type == SMARTGROUP) {
        renderSmartFolder(ctx, trunc(r.right - 19), trunc(r.top + 3), alpha, selected, focused);
        reserved = 28;
    } else if (group->type == LASTIMPORTS) {
        renderLastImportsFolder(ctx, trunc(r.left + 14), trunc(r.top + 3), alpha, selected, focused);
    } else if (group->type == DISKGROUP) {
        renderAutoRefreshDiskFolder(ctx, trunc(r.right - 19), trunc(r.top + 5), alpha, selected, focused);
        reserved = 28;
    }
    Color name = dropHighlight ? UITextFieldTextColor : lightOrSel(selected, focused);
    // The width runs between the box's edges less the reserved part: a row from 0 to 200 with an
    // arrow leaves 199 - 11 - 16 = 172. A longer name ends in an ellipsis.
    ctx->drawText(group->asString(), font, trunc((r.right - 1) - (r.left + 11) - float(reserved)), r.left + 15,
        r.top + 5, 0, name, TextAlignement::Left, TextClipMode::Ellipsis, TextWrap::OneLine);
    if (UIGetGradient())
        drawGradient(ctx, inner);
}

// True when the zone and the row overlap; merely touching edges do not count. For a row starting
// at 0, a zone from 0 to 10 misses and one from 9 to 11 can hit.
bool MBHieraFolderCell::hitTest(Rectangle zone, TableView*, Object*, Rectangle r, int, int)
{
    return zone.left < r.right && zone.right > r.left + 10 && zone.top < r.bottom && zone.bottom > r.top;
}

Rectangle MBHieraFolderCell::findTextEditFieldSubFrame(TableView*, Rectangle r) { return { r.left + 10, r.top, r.right, r.bottom }; }

void MBHieraFolderCell::renderLibraryFolder(RenderContext* ctx, int x, int y, float alpha, bool selected, bool focused)
{
    // The layers are found by counting on from the first image id, so these three ids must stay
    // consecutive and in this order.
    layer(ctx, SmallLibraryIcon1Image, x, y, UIShadowColor, alpha);
    layer(ctx, SmallLibraryIcon1Image + 1, x, y, lightOrSel(selected, focused), alpha);
    layer(ctx, SmallLibraryIcon1Image + 2, x, y, lightOrSel(selected, focused), alpha);
}

void MBHieraFolderCell::renderSmartFolder(RenderContext* ctx, int x, int y, float alpha, bool selected, bool focused)
{
    layer(ctx, SmallSmartGroupIcon1Image, x, y, UIShadowColor, alpha);
    layer(ctx, SmallSmartGroupIcon2Image, x, y, lightOrSel(selected, focused), alpha);
    layer(ctx, SmallSmartGroupIcon3Image, x, y, UIDarkColor, alpha);
}

void MBHieraFolderCell::renderLastImportsFolder(RenderContext* ctx, int x, int y, float alpha, bool selected,
    bool focused)
{
    Color third = UIMiddleColor;
    if (selected) {
        // A selected row takes the selection colour at 60 percent, so a red of 0.5 becomes 0.3.
        // Unlike the layer below it, this one does not depend on the focus.
        third = UISelectColor;
        third.red *= 0.6f;
        third.green *= 0.6f;
        third.blue *= 0.6f;
    }
    layer(ctx, SmallLastImportGroupIcon1Image, x, y, UIShadowColor, alpha);
    layer(ctx, SmallLastImportGroupIcon1Image + 1, x, y, lightOrSel(selected, focused), alpha);
    layer(ctx, SmallLastImportGroupIcon1Image + 2, x, y, third, alpha);
    layer(ctx, SmallLastImportGroupIcon1Image + 3, x, y, UIDarkColor, alpha);
}

void MBHieraFolderCell::renderAutoRefreshDiskFolder(RenderContext* ctx, int x, int y, float alpha, bool selected,
    bool focused)
{
    layer(ctx, HieraAutoRefreshFolderImage, x, y, lightOrSel(selected, focused), alpha);
}

void MBHieraFolderCell::renderArrow(RenderContext* ctx, int x, int y, float, bool selected, bool focused)
{
    // The arrow is drawn first and its shadow image after it. Each is placed by its own size: with
    // x at 199, an image 8 wide starts at 187. An image that is not available is left out.
    for (auto [image, color] : { std::pair { SmallRightArrowImage, lightOrSel(selected, focused) },
             std::pair { SmallRightArrowShadowImage, UIShadowColor } }) {
        Canvas* canvas = GetDefaultImage(image);
        if (canvas)
            drawFolderIconLayer(ctx, image, float(x - canvas->width() - 4), float(y - canvas->height() - 4), color);
    }
}

} // namespace orvel
