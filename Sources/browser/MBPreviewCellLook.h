#pragma once

#include "render/Color.h"
#include "render/RenderContext.h"

namespace orvel {

class Canvas;

// Drawing helpers shared by the two preview cells.

// Draws the canvas at its own size with its top-left corner at (x, y).
void drawCanvasAtOwnSize(RenderContext* rc, Canvas* canvas, float x, float y, Color color, float angle = 0.0f);
// The icon centred in the area, its position truncated toward zero; with `angle`, turned
// about its own centre.
void drawCenteredIcon(RenderContext* rc, Canvas* icon, float left, float top, float width, float height,
    Color color, float angle = 0.0f);

// The pixel offsets of a picture drawn with a display transform, and whether the transform
// turns it by a quarter (the caller then swaps widths and heights).
struct TransformedPicture {
    float dx { 0 };
    float dy { 0 };
    bool swap { false };
};
TransformedPicture transformedPicture(int orientation, float pw, float ph, float cw, float ch);

} // namespace orvel
