/*
 * Draws the resize grip in the view's bottom-right corner and turns a left press on it into a
 * resize of the window. From then on the view tracks nothing itself, so the release handler is
 * empty.
 */
#include "ui/ResizeWindowBoxView.h"

#include "platform/linux/Event.h"
#include "platform/linux/Window.h"
#include "render/Canvas.h"
#include "render/DefaultImage.h"
#include "render/Palette.h"
#include "render/RenderContext.h"
#include "render/UILook.h"

namespace orvel {

int ResizeWindowBoxView::defaultWidth()
{
    return GetDefaultImage(ResizeWindow1Image)->width();
}

int ResizeWindowBoxView::defaultHeight()
{
    return GetDefaultImage(ResizeWindow2Image)->height();
}

bool ResizeWindowBoxView::handleMouseEvent(const Event& event)
{
    // Claims left presses; other event types are answered with false.
    return event.type == LeftMouseDown;
}

void ResizeWindowBoxView::leftMouseDown(const Event&)
{
    // Without a window the press has no effect.
    if (window)
        window->startResize();
}

// The host ends the resize itself when the button comes up.
void ResizeWindowBoxView::leftMouseUp(const Event&) { }

void ResizeWindowBoxView::drawContent(RenderContext* context, Rectangle r)
{
    Canvas* grip = GetDefaultImage(SmallWindowSizeBoxImage);
    float gripWidth = float(grip->width());
    float gripHeight = float(grip->height());
    float x = (r.right - r.left) - gripWidth;
    float y = (r.bottom - r.top) - gripHeight;
    constexpr Color shadow { 1, 0, 0, 0 };
    constexpr Color noAdd { 0, 0, 0, 0 };
    context->setBlend(BlendFunc::SrcAlpha, BlendFunc::InvSrcAlpha);
    // The shadow is the same image one pixel right and down, so its last column and row fall
    // outside the view. It is drawn first so that the grip covers it.
    context->drawCanvas(grip, x + 1, y + 1, 0, gripWidth, gripHeight, shadow, noAdd, TransformNone, 0, 0, 0, false);
    Color tint = UIGetInverse() ? UIDarkColor : UILightColor;
    context->drawCanvas(grip, x, y, 0, gripWidth, gripHeight, tint, noAdd, TransformNone, 0, 0, 0, false);
}

} // namespace orvel
