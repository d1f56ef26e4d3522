/*
 * Strokes two nested round boxes in the selection colour, the outer at alpha 1.0, the inner 1
 * further in at 0.8, sharing corner styles.
 */
#include "ui/FocusRing.h"

#include "render/Palette.h"
#include "ui/ColorWithAlpha.h"

namespace orvel {

void drawFocusRing(RenderContext* context, Rectangle box, const FocusRingCorners& c)
{
    Color ring = UISelectColor;
    context->strokeRoundBox(box, withAlpha(ring, 1.0f), c[0], c[1], c[2], c[3]);
    Rectangle inner { box.left + 1, box.top + 1, box.right - 1, box.bottom - 1 };
    context->strokeRoundBox(inner, withAlpha(ring, 0.8f), c[0], c[1], c[2], c[3]);
}

} // namespace orvel
