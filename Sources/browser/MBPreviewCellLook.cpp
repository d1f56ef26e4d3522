/*
 * Places canvases and icons for the preview cells and works out how far a transformed canvas must
 * shift so that its picture part lands where the cell wants it.
 */
#include "browser/MBPreviewCellLook.h"

#include "render/Canvas.h"

#include <cmath>

namespace orvel {

void drawCanvasAtOwnSize(RenderContext* rc, Canvas* canvas, float x, float y, Color color, float angle)
{
    float width = float(canvas->width());
    float height = float(canvas->height());
    rc->drawCanvas(canvas, x, y, 0, width, height, color, Color {}, TransformNone, x + width * 0.5f,
        y + height * 0.5f, angle, false);
}

void drawCenteredIcon(RenderContext* rc, Canvas* icon, float left, float top, float width, float height,
    Color color, float angle)
{
    // Lets callers pass an image lookup's result without testing it.
    if (!icon)
        return;
    float x = std::trunc(left + width * 0.5f - float(icon->width()) * 0.5f);
    float y = std::trunc(top + height * 0.5f - float(icon->height()) * 0.5f);
    drawCanvasAtOwnSize(rc, icon, x, y, color, angle);
}

// With no transform the picture lies at the canvas's top left. A turn or flip can move the unused
// part to the left or top, and a negative offset pulls it out of the way: 100 by 75 in a 128 by
// 128 canvas, rotated by 180, gives -28 and -53.
TransformedPicture transformedPicture(int orientation, float pw, float ph, float cw, float ch)
{
    switch (orientation) {
    case TransformRotate90:
        return { ph - ch, 0, true };
    case TransformRotate180:
        return { pw - cw, ph - ch, false };
    case TransformRotate90CC:
        return { 0, pw - cw, true };
    case TransformFlipX:
        return { pw - cw, 0, false };
    case TransformFlipY:
        return { 0, ph - ch, false };
    case TransformFlipXRotate90CC:
        return { 0, 0, true };
    case TransformFlipYRotate90CC:
        return { ph - ch, pw - cw, true };
    default:
        return {};
    }
}

} // namespace orvel
