/*
 * Paints two overlays of a scroll view, the zone selection band and the drop highlight box, which
 * are tested separately and so can both show in one pass.
 */
#include "render/Palette.h"
#include "render/RenderContext.h"
#include "ui/ColorWithAlpha.h"
#include "ui/RectangleGeometry.h"
#include "ui/ScrollView.h"

namespace orvel {

void ScrollView::drawContent(RenderContext* context, Rectangle r)
{
    context->setBlend(BlendFunc::SrcAlpha, BlendFunc::InvSrcAlpha);
    Color faintSelect = withAlpha(UISelectColor, 0.2f);
    if (zoneSelecting) {
        if (View* content = contentView()) {
            Rectangle origin = content->frame();
            // The zone is shifted by the content's frame origin: with content at left -30, a zone
            // starting at 50 is drawn from 20.
            Rectangle band = offset(zoneRect(), origin.left, origin.top);
            context->fillBox(band, faintSelect);
            context->strokeBox(band, UILightColor);
        }
    }
    if (dropHighlighted) {
        Rectangle box { 1, 1, r.right - r.left - 2, r.bottom - r.top - 2 };
        if (isShown(vScroller))
            box.right -= barWidth;
        if (isShown(hScroller))
            box.bottom -= barWidth;
        context->drawRoundBox(box, faintSelect, CornerMiddle, CornerMiddle, CornerMiddle, CornerMiddle);
    }
}

} // namespace orvel
