/*
 * Draws one folder cell of the icon grid and decides whether a zone touches it. Drawing and hit
 * testing both take their geometry from layoutFor(), so the name box that reacts is the name box
 * on screen. draw() picks the transparency from the drag, clipping and focus state, then hands the
 * icon to the render method of the group's kind, and puts the name box, name and count over it.
 * The render methods turn the palette and the selection into a list of tinted layers, where a
 * layer without a colour is left out.
 */
#include "browser/MBFolderCell.h"

#include "browser/FolderIconLayer.h"
#include "catalog/MediaBrowserGroup.h"
#include "platform/linux/Language.h"
#include "render/DefaultFont.h"
#include "render/Font.h"
#include "render/TextLayout.h"
#include "render/UILook.h"

#include <algorithm>
#include <optional>
#include <string>

namespace orvel {

namespace {

// Cuts towards zero, so 2.7 becomes 2 and -4.5 becomes -4; positions thus land on whole pixels.
int trunc(float value) { return int(value); }

// One image of an icon with its tint. No colour means the layer is skipped, which lets a list keep
// its fixed order while the palette or the selection switches layers on and off.
struct Layer {
    int image;
    std::optional<Color> color;
};

// Draws the layers whose colour is set; `scale` multiplies each alpha, else `alpha` replaces it.
void drawLayers(RenderContext* ctx, const std::vector<Layer>& layers, int x, int y, float alpha, bool scale)
{
    // The list runs from the bottom layer to the top one, so its order decides what covers what.
    for (const Layer& layer : layers) {
        if (!layer.color)
            continue;
        Color color = *layer.color;
        // A layer of alpha 0.5 drawn at 0.8 ends at 0.4 when scaled and at 0.8 when replaced. At
        // exactly 1 both ways leave the colour its own alpha.
        if (alpha != 1.0f)
            color.alpha = scale ? color.alpha * alpha : alpha;
        drawFolderIconLayer(ctx, layer.image, float(x), float(y), color);
    }
}

// The light colour at 30 percent brightness with its alpha untouched, used where dark and middle
// are the same colour.
Color dimLight()
{
    Color color = UILightColor;
    color.red *= 0.3f;
    color.green *= 0.3f;
    color.blue *= 0.3f;
    return color;
}

// Turns a condition into a layer's presence: the selection layer exists only while the cell is
// selected.
std::optional<Color> when(bool condition, Color color) { return condition ? std::optional<Color>(color) : std::nullopt; }

} // namespace

// Positions in whole pixels, derived from the cell's rectangle and the group's name.
struct MBFolderCell::Layout {
    bool big;
    int iconX;
    int iconY;
    int textX;
    int textY;
    int maxWidth;
    int nameWidth;
    int height;
    Rectangle nameBox() const
    {
        // The box hugs a short name and stops at maxWidth for a long one, whose text is cut with
        // an ellipsis. Padding is 4 pixels at the sides and 1 above and below.
        return { float(textX - 4), float(textY - 1), float(textX + std::min(nameWidth, maxWidth) + 4),
            float(textY + height + 1) };
    }
};

// draw() and hitTest() give up without this font; layoutFor() uses it unchecked, so they test it
// first.
MBFolderCell::MBFolderCell() { font = GetDefaultFont(DefaultFontSmall); }

// Subgroups win over items: 5 items and 2 subgroups give the count 2 with the plural of slot 132.
// A count of one takes the singular slots, 434 or 123.
String MBFolderCell::countText(int items, int subgroups)
{
    if (subgroups != 0)
        return String((std::to_string(subgroups) + " " + tableText(subgroups == 1 ? 434 : 132).asCString()).c_str());
    if (items != 0)
        return String((std::to_string(items) + " " + tableText(items == 1 ? 123 : 67).asCString()).c_str());
    return String();
}

MBFolderCell::Layout MBFolderCell::layoutFor(MediaBrowserGroup* group, Rectangle r) const
{
    Layout layout {};
    // The controller's row heights of 88 and 49 fall on either side of this limit. hitTest() and
    // findTextEditFieldSubFrame() repeat the 60, so a change here has to be made there too.
    layout.big = (r.bottom - r.top) >= 60;
    int offset = layout.big ? 17 : 10;
    layout.iconX = layout.big ? trunc(r.left - 4) : trunc(r.left - 25);
    layout.iconY = layout.big ? trunc(r.top - 20) : trunc(r.top - 33);
    layout.textX = trunc(r.left + float(offset));
    layout.textY = layout.big ? trunc(r.top + 58) : trunc(r.top + 32);
    // Leaves the text offset on the left and 10 pixels on the right: a large cell 128 wide gives
    // 128 - 27 = 101 pixels, a small one 80 wide gives 80 - 20 = 60.
    layout.maxWidth = trunc((r.right - r.left) - float(offset + 10));
    layout.nameWidth = font->stringWidth(group->asString());
    layout.height = font->height();
    return layout;
}

void MBFolderCell::draw(RenderContext* ctx, TableView*, Object* object, Rectangle r, int, int, bool selected,
    Rectangle tableRect, Rectangle visibleRect, bool dragImage, bool focused, int, bool dropHighlight)
{
    auto* group = dynamic_cast<MediaBrowserGroup*>(object);
    // A drag image shows the selected cells alone, so the others draw nothing into it.
    if ((dragImage && !selected) || !group || !font)
        return;
    Layout layout = layoutFor(group, r);
    Color box = UIDarkColor;
    float iconAlpha = 0.9f;
    // The cell counts as cut when more than 17 pixels are hidden at a side. For a cell from 0 to
    // 128 in a table at 0, a visible area starting at 20 cuts it, one starting at 10 does not.
    bool cut = visibleRect.left > tableRect.left + r.left + 17 || visibleRect.right < tableRect.left + r.right - 17;
    if (dragImage) {
        iconAlpha = 0.5f;
    } else if (cut) {
        box.alpha = 0.9f;
        iconAlpha = 0.8f;
    } else if (focused) {
        iconAlpha = 1.0f;
    } else {
        box.alpha = 0.9f;
    }
    // A folder below a disk group gets the plain group icon whatever its own type, smart groups
    // aside. This has to be tested before DISKGROUP, or nested disk folders would take the auto
    // refresh icon.
    MediaBrowserGroup* super = group->superGroup();
    bool diskChild = super && super->type == DISKGROUP;
    int x = layout.iconX;
    int y = layout.iconY;
    if (group->type == SMARTGROUP)
        renderSmartFolder(ctx, x, y, selected, layout.big, iconAlpha, focused);
    else if (group->type == GROUP || diskChild)
        renderGroupFolder(ctx, x, y, selected, layout.big, iconAlpha, focused);
    else if (group->type == LIBRARY)
        renderLibraryFolder(ctx, x, y, selected, layout.big, iconAlpha, focused);
    else if (group->type == LASTIMPORTS)
        renderLastImportsFolder(ctx, x, y, selected, layout.big, iconAlpha, group->nObjects() != 0, focused);
    else if (group->type == DISKGROUP)
        renderAutoRefreshDiskFolder(ctx, x, y, selected, layout.big, iconAlpha, focused);

    String count = countText(group->nObjects(), int(group->subgroups.size()));
    Rectangle nameBox = layout.nameBox();
    ctx->drawRoundBox(nameBox, box, CornerHard, CornerHard, CornerHard, CornerHard);
    ctx->setBlend(BlendFunc(6), BlendFunc(7));
    // The highlight goes over the box and under the name, so the text stays readable during a
    // drop.
    if (dropHighlight)
        ctx->drawRoundBox(nameBox, folderIconAlpha(UISelectColor, 0.1f), CornerHard, CornerHard, CornerHard, CornerHard);
    ctx->drawText(group->asString(), font, layout.maxWidth, float(layout.textX), float(layout.textY), 0,
        selected ? folderSelectColor(focused) : UILightColor, TextAlignement::Left, TextClipMode::Ellipsis,
        TextWrap::OneLine);
    // The count sits 3 pixels below the name and needs the height of the large layout; a drag
    // image leaves it out.
    if (layout.big && !dragImage)
        ctx->drawText(count, font, std::min(layout.maxWidth, font->stringWidth(count)), float(layout.textX),
            float(layout.textY + layout.height + 3), 0, UIDarkTextOnMiddle, TextAlignement::Left,
            TextClipMode::Ellipsis, TextWrap::OneLine);
}

bool MBFolderCell::hitTest(Rectangle zone, TableView*, Object* object, Rectangle r, int, int)
{
    auto* group = dynamic_cast<MediaBrowserGroup*>(object);
    if (!group || !font)
        return false;
    bool big = (r.bottom - r.top) >= 60;
    // The area covers the visible folder, not the whole cell, so a press in the margins misses the
    // group.
    Rectangle icon = big ? Rectangle { r.left + 13, r.top + 4, r.left + 96, r.top + 59 }
                         : Rectangle { r.left + 5, r.top, r.left + 54, r.top + 30 };
    auto overlaps = [&](Rectangle area) {
        // The comparisons are strict: zones that merely touch at an edge do not overlap, while a
        // zone without size strictly inside the area does.
        return zone.left < area.right && zone.right > area.left && zone.top < area.bottom && zone.bottom > area.top;
    };
    return overlaps(icon) || overlaps(layoutFor(group, r).nameBox());
}

Rectangle MBFolderCell::findTextEditFieldSubFrame(TableView*, Rectangle r)
{
    bool big = (r.bottom - r.top) >= 60;
    // The field starts 4 pixels above the name and is 19 high. In a large cell at 0 it spans 54 to
    // 73, in a small one 29 to 48, just inside a row of 49.
    float y0 = float((big ? trunc(r.top + 58) : trunc(r.top + 33)) - 4);
    return { r.left + (big ? 8 : 4), y0, r.right - 5, y0 + 19 };
}

void MBFolderCell::renderGroupFolder(RenderContext* ctx, int x, int y, bool selected, bool big, float alpha,
    bool focused)
{
    // The images of a folder are consecutive, so an offset from the first names a layer in either
    // size.
    int first = big ? GroupFolderBig1Image : GroupFolderSmall1Image;
    Color sel = folderSelectColor(focused);
    Color lightOrSel = selected ? sel : UILightColor;
    Color darkOrLight = UIGetInverse() ? UILightColor : UIDarkColor;
    std::vector<Layer> layers;
    // With dark and middle alike the separate selection layer is dropped, and the selection
    // colours layers 5 and 6 instead.
    if (UIDarkAndMiddleSameColors())
        layers = { { first, std::nullopt }, { first + 1, std::nullopt }, { first + 2, std::nullopt },
            { first + 3, dimLight() }, { first + 4, std::nullopt }, { first + 5, lightOrSel }, { first + 6, lightOrSel },
            { first + 7, UILightColor } };
    else
        layers = { { first, darkOrLight }, { first + 1, UIMiddleColor }, { first + 2, when(selected, sel) },
            { first + 3, darkOrLight }, { first + 4, UIMiddleColor }, { first + 5, UIDarkColor },
            { first + 6, UILightColor }, { first + 7, darkOrLight } };
    // The one icon whose alpha is scaled; the others have theirs replaced.
    drawLayers(ctx, layers, x, y, alpha, true);
}

void MBFolderCell::renderSmartFolder(RenderContext* ctx, int x, int y, bool selected, bool big, float alpha,
    bool focused)
{
    // When dark and middle are the same, the icon is reduced to its last three images and the
    // selection tints the middle one.
    int first = big ? SmartFolderBig1Image : SmartFolderSmall1Image;
    Color sel = folderSelectColor(focused);
    Color darkOrLight = UIGetInverse() ? UILightColor : UIDarkColor;
    std::vector<Layer> layers;
    if (UIDarkAndMiddleSameColors())
        layers = { { first + 3, dimLight() }, { first + 4, selected ? sel : UILightColor }, { first + 5, dimLight() } };
    else
        layers = { { first, darkOrLight }, { first + 1, UIMiddleColor }, { first + 2, when(selected, sel) },
            { first + 3, darkOrLight }, { first + 4, UILightColor }, { first + 5, UIDarkColor } };
    drawLayers(ctx, layers, x, y, alpha, false);
}

void MBFolderCell::renderLibraryFolder(RenderContext* ctx, int x, int y, bool selected, bool big, float alpha,
    bool focused)
{
    int first = big ? LibraryFolderBig1Image : LibraryFolderSmall1Image;
    drawLayers(ctx,
        { { first, UIDarkColor }, { first + 1, UIMiddleColor }, { first + 2, when(selected, folderSelectColor(focused)) },
            { first + 3, UIDarkColor }, { first + 4, UIMiddleColor }, { first + 5, UIDarkColor },
            { first + 6, UIDarkColor } },
        x, y, alpha, false);
}

void MBFolderCell::renderLastImportsFolder(RenderContext* ctx, int x, int y, bool selected, bool big, float alpha,
    bool hasItems, bool focused)
{
    // The last layer appears only when the group holds items, so an empty one looks different.
    int first = big ? LastImportsFolderBig1Image : LastImportsFolderSmall1Image;
    drawLayers(ctx,
        { { first, UIDarkColor }, { first + 1, UIMiddleColor }, { first + 2, when(selected, folderSelectColor(focused)) },
            { first + 3, UIDarkColor }, { first + 4, when(hasItems, UILightColor) } },
        x, y, alpha, false);
}

void MBFolderCell::renderAutoRefreshDiskFolder(RenderContext* ctx, int x, int y, bool selected, bool big, float alpha,
    bool focused)
{
    int folder = big ? AutoRefreshFlatFolder1Image : AutoRefreshFlatSmallFolder1Image;
    // The selection shape is borrowed from the smart folder's third image; this folder's own three
    // images hold none.
    int selection = big ? SmartFolderBig1Image + 2 : SmartFolderSmall1Image + 2;
    Color sel = folderSelectColor(focused);
    bool dark = UIDarkAndMiddleSameColors();
    bool inverse = UIGetInverse();
    std::optional<Color> layers[4] = {
        dark ? dimLight() : (inverse ? UILightColor : UIDarkColor),
        when(!dark && selected, sel),
        dark ? (selected ? sel : UILightColor) : (inverse ? UIDarkColor : UILightColor),
        when(!dark, inverse ? UILightColor : UIDarkColor),
    };
    // Runs parallel to the colours above: entry i of one belongs to entry i of the other.
    int images[4] = { folder, selection, folder + 1, folder + 2 };
    for (int i = 0; i < 4; ++i) {
        if (!layers[i])
            continue;
        Canvas* canvas = GetDefaultImage(DefaultImage(images[i]));
        if (!canvas)
            continue;
        Color color = *layers[i];
        if (alpha != 1.0f)
            color.alpha = alpha;
        // The images differ in size, so each is centred in a square of 100: a canvas 60 wide is
        // drawn 20 pixels to the right of x.
        drawFolderIconLayer(ctx, images[i], float(x + (100 - canvas->width()) / 2), float(y + (100 - canvas->height()) / 2),
            color);
    }
}

} // namespace orvel
