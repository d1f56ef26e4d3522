#pragma once

#include "render/Canvas.h"
#include "render/RenderContext.h"
#include "render/ShapeCache.h"

namespace orvel {

// Draws a cached pattern of the given size at (x, y), its white tinted with tint. Nothing is
// drawn for an empty size, nor while the pattern cache is not running.
inline void drawShape(RenderContext* context, ShapeToCanvasDesc kind, float x, float y, int width, int height,
    Color tint)
{
    if (width <= 0 || height <= 0)
        return;
    Canvas* shape = ShapeToCanvas(kind, width, height, true);
    if (!shape)
        return;
    context->drawCanvas(shape, x, y, 0, float(width), float(height), tint, Color { 0, 0, 0, 0 }, TransformNone, 0,
        0, 0, false);
    shape->release();
}

} // namespace orvel
