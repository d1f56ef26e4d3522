/*
 * Accepts left presses on the strip, stamps them with the timer and hands them to pressAt, which
 * decides between minimising and dragging; drawing is independent of that state.
 */
#include "ui/TitleBarView.h"

#include "core/Timer.h"
#include "platform/linux/Event.h"
#include "platform/linux/Window.h"
#include "render/Palette.h"
#include "render/RenderContext.h"
#include "render/UILook.h"

namespace orvel {

bool TitleBarView::handleMouseEvent(const Event& event)
{
    return event.type == LeftMouseDown;
}

void TitleBarView::leftMouseDown(const Event&)
{
    pressAt(Timer::timeStamp());
}

void TitleBarView::pressAt(double now)
{
    // Presses at 10.0 and 10.2 seconds minimise on the second; one at 10.4 would do so again,
    // because each press becomes the one the next is measured from.
    if (m_pressedBefore && now - m_lastPressTime < minimizeClickInterval && window)
        window->minimize();
    m_pressedBefore = true;
    m_lastPressTime = now;
    // After a minimise the button is usually up by now, and the host ignores the drag.
    if (window)
        window->startDragging();
}

void TitleBarView::drawContent(RenderContext* context, Rectangle r)
{
    // The gradient below starts fully transparent, so it needs alpha blending to let the dark fill
    // show through.
    context->setBlend(BlendFunc::SrcAlpha, BlendFunc::InvSrcAlpha);
    context->fillBox({ 0, 0, r.right - r.left, r.bottom - r.top }, UIDarkColor);
    if (UIGetInverse()) {
        Color top { 0, UILightColor.red, UILightColor.green, UILightColor.blue };
        Color bottom { 0.5f, UILightColor.red, UILightColor.green, UILightColor.blue };
        context->drawGradientBox(r, top, top, bottom, bottom);
    }
}

} // namespace orvel
