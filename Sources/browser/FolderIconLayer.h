#pragma once

#include "render/Canvas.h"
#include "render/Color.h"
#include "render/DefaultImage.h"
#include "render/Palette.h"
#include "render/RenderContext.h"

namespace orvel {

// One layer of a folder icon: a built-in image at its own size, multiplied by the colour.
inline void drawFolderIconLayer(RenderContext* ctx, int image, float x, float y, Color color)
{
    Canvas* canvas = GetDefaultImage(DefaultImage(image));
    if (!canvas)
        return;
    ctx->drawCanvas(canvas, x, y, 0, float(canvas->width()), float(canvas->height()), color, Color { 0, 0, 0, 0 },
        SimpleRenderTransform(0), 0, 0, 0, false);
}

inline Color folderIconAlpha(Color color, float alpha)
{
    color.alpha = alpha;
    return color;
}

// The selection colour of a focused or an unfocused list.
inline Color folderSelectColor(bool focused) { return focused ? UISelectColor : UIRelaxedSelectColor; }

} // namespace orvel
