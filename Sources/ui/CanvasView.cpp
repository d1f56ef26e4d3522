/*
 * Draws one retained canvas from the view's origin, in its own size or stretched to the view. The
 * setters change the canvas and the blend factors under the lock and refresh after leaving it.
 * drawContent() copies them under the same lock and draws from a reference of its own, so a canvas
 * replaced meanwhile lives until the draw ends.
 */
#include "ui/CanvasView.h"

#include "render/Canvas.h"
#include "render/RenderContext.h"

#include <mutex>

namespace orvel {

CanvasView::CanvasView() = default;

CanvasView::~CanvasView()
{
    if (m_canvas)
        m_canvas->release();
}

void CanvasView::setCanvas(Canvas* canvas)
{
    {
        std::lock_guard guard(m_canvasLock);
        // Retained before the old one goes, so that setting the same canvas keeps it alive.
        if (canvas)
            canvas->retain();
        if (m_canvas)
            m_canvas->release();
        m_canvas = canvas;
    }
    refresh(false);
}

void CanvasView::setBlendFunc(BlendFunc source, BlendFunc destination)
{
    {
        std::lock_guard guard(m_canvasLock);
        m_sourceBlend = source;
        m_destinationBlend = destination;
    }
    refresh(false);
}

Canvas* CanvasView::canvas() const
{
    // The canvas is retained before the lock opens; otherwise setCanvas() could release the last
    // reference first.
    std::lock_guard guard(m_canvasLock);
    if (m_canvas)
        m_canvas->retain();
    return m_canvas;
}

void CanvasView::drawContent(RenderContext* context, Rectangle r)
{
    Canvas* shown = nullptr;
    BlendFunc source;
    BlendFunc destination;
    {
        std::lock_guard guard(m_canvasLock);
        if (!m_canvas)
            return;
        shown = m_canvas;
        shown->retain();
        source = m_sourceBlend;
        destination = m_destinationBlend;
    }
    context->setBlend(source, destination);
    float width = stretch ? r.right - r.left : float(shown->width());
    float height = stretch ? r.bottom - r.top : float(shown->height());
    Color tint = tintColorRef ? *tintColorRef : tintColor;
    Color add = addColorRef ? *addColorRef : addColor;
    context->drawCanvas(shown, 0, 0, 0, width, height, tint, add, TransformNone, 0, 0, 0, nearest);
    // Gives back the reference taken under the lock above.
    shown->release();
}

} // namespace orvel
