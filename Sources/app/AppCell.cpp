/*
 * Paints one list row in layers: a filled or outlined box, a gradient over it when the row is
 * selected, the centred name, and a last gradient that unselected rows get when the look has
 * gradients. Each layer covers the one before, so the order of the calls decides what stays
 * visible.
 */
#include "app/AppCell.h"

#include "core/String.h"
#include "platform/linux/DesktopEntryName.h"
#include "render/Font.h"
#include "render/Palette.h"
#include "render/RenderContext.h"
#include "render/UILook.h"
#include "ui/ColorWithAlpha.h"

namespace orvel {

namespace {

// Radius 4 at every corner.
constexpr BoxCornerStyle corner = CornerHard;

} // namespace

String AppCell::applicationName(const String& path) { return applicationShownName(path); }

void AppCell::draw(RenderContext* ctx, TableView*, Object* object, Rectangle cellRect, int, int, bool selected,
    Rectangle, Rectangle, bool dragImage, bool focused, int, bool)
{
    // A drag image holds the selected rows alone; the others leave their place in it empty.
    if (dragImage && !selected)
        return;
    Rectangle box = innerBox(cellRect);
    if (!UIDarkAndMiddleSameColors()) {
        Color fill = focused ? UIDarkColor : withAlpha(UIDarkColor, 0.9f);
        ctx->drawRoundBox(box, fill, corner, corner, corner, corner);
    } else {
        ctx->strokeRoundBox(box, withAlpha(UILightColor, focused ? 0.3f : 0.27f), corner, corner, corner, corner);
    }
    if (selected) {
        Color base = focused ? UISelectColor : UIRelaxedSelectColor;
        ctx->drawGradientRoundBox(box, withAlpha(base, 1.0f), withAlpha(base, 0.8f), withAlpha(base, 0.1f),
            withAlpha(base, 0.1f), corner, corner, corner, corner);
    }
    if (object && font) {
        float boxWidth = box.right - box.left;
        float boxHeight = box.bottom - box.top;
        float x = float(int(box.left + boxWidth * 0.5f));
        // Cut to whole pixels: a box from 10 to 31 with a font 14 high gives 10 + 10.5 - 7 = 13.5,
        // so y is 13.
        float y = float(int(box.top + boxHeight * 0.5f - float(font->height()) * 0.5f));
        ctx->drawText(applicationName(object->asString()), font, int(boxWidth - 2), x, y, 0,
            selected ? UISelectedText : UILightColor, TextAlignement::Centered, TextClipMode::Ellipsis,
            TextWrap::OneLine);
    }
    if (UIGetGradient() && !selected)
        drawGradient(ctx, box);
}

} // namespace orvel
