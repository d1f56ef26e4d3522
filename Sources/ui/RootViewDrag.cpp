// The RootView's share of drag and drop: the drag's start and end, and the image sliding back
// to where it came from after an aborted drag.

#include "core/Timer.h"
#include "ui/RootView.h"

#include <cmath>
#include <mutex>

namespace orvel {

namespace {

constexpr double slideBackPixelsPerSecond = 3000.0;

// True when moving from `from` to `to` on one axis overshoots `target`.
bool passes(double from, double to, double target)
{
    if (from > target)
        return to < target;
    if (from < target)
        return to > target;
    return to != target;
}

// Moves r one tick of dt seconds toward (targetX, targetY); false when the slide is over: the
// image has arrived, would overshoot, or would not move.
bool nextSlideStep(Rectangle& r, double targetX, double targetY, double dt)
{
    double awayX = double(r.left) - targetX;
    double awayY = double(r.top) - targetY;
    double distance = std::sqrt(awayX * awayX + awayY * awayY);
    if (distance <= 0)
        return false;
    double stepX = awayX / distance * dt * slideBackPixelsPerSecond;
    double stepY = awayY / distance * dt * slideBackPixelsPerSecond;
    double left = double(r.left) - stepX;
    double top = double(r.top) - stepY;
    if ((stepX == 0 && stepY == 0) || passes(r.left, left, targetX) || passes(r.top, top, targetY))
        return false;
    float dx = float(left) - r.left;
    float dy = float(top) - r.top;
    r = offset(r, dx, dy);
    return true;
}

void tellSourceAborted(View* source)
{
    if (!source)
        return;
    source->noticeDragFinished(true, nullptr, nullptr);
    source->release();
}

} // namespace

void RootView::startDrag(View* dragView, int x, int y, View* source)
{
    if (!dragView)
        return;
    std::lock_guard dragHold(m_dragLock);
    if (m_dragging)
        finishDrag(true, nullptr, nullptr);
    finishAnyAbortingDrag();
    m_dragging = true;
    m_dragToSystem = false;
    m_dragSource = source ? static_cast<View*>(source->retain()) : nullptr;
    m_dragLastX = x;
    m_dragLastY = y;
    m_dragView = static_cast<View*>(dragView->retain());
    Rectangle start = dragView->frame();
    m_dragViewStartX = int(start.left);
    m_dragViewStartY = int(start.top);
    dragView->setDragImage(true);
    dragView->link(this);
}

void RootView::finishDrag(bool aborted, View* target, UndoAction** undo)
{
    View* cutShortSource = nullptr;
    View* droppedSource = nullptr;
    View* droppedImage = nullptr;
    View* clearedSource = nullptr;
    {
        std::lock_guard dragHold(m_dragLock);
        if (!m_dragging)
            return;
        if (View* scrolling = m_autoScrollView) {
            m_autoScrollView = nullptr;
            scrolling->exitDragAutoScroll();
            scrolling->release();
        }
        if (View* highlighted = m_dropHighlightView) {
            m_dropHighlightView = nullptr;
            highlighted->exitDropHighlight();
        }
        clearedSource = m_clearedDragSource;
        m_clearedDragSource = nullptr;
        if (aborted) {
            if (View* sliding = m_abortingDragView) {
                cutShortSource = m_abortingDragSource;
                m_abortingDragView = nullptr;
                m_abortingDragSource = nullptr;
                sliding->unlink();
                sliding->release();
            }
            m_abortingDragView = static_cast<View*>(m_dragView->retain());
            m_abortingDragSource = m_dragSource ? static_cast<View*>(m_dragSource->retain()) : nullptr;
        } else {
            droppedSource = m_dragSource ? static_cast<View*>(m_dragSource->retain()) : nullptr;
            droppedImage = static_cast<View*>(m_dragView->retain());
        }
        View* image = m_dragView;
        View* source = m_dragSource;
        m_dragView = nullptr;
        m_dragSource = nullptr;
        m_dragging = false;
        image->release();
        if (source)
            source->release();
    }
    if (droppedSource) {
        droppedSource->noticeDragFinished(false, target, undo);
        droppedSource->release();
    }
    if (cutShortSource) {
        cutShortSource->noticeDragFinished(true, target, undo);
        cutShortSource->release();
    }
    if (clearedSource) {
        clearedSource->noticeClearedDragFinished(aborted, target);
        clearedSource->release();
    }
    if (!aborted && target)
        target->notifyDropFinished();
    if (droppedImage) {
        droppedImage->unlink();
        droppedImage->release();
    }
}

void RootView::clearDragSource()
{
    std::lock_guard dragHold(m_dragLock);
    if (!m_dragSource)
        return;
    if (m_clearedDragSource)
        m_clearedDragSource->release();
    m_clearedDragSource = m_dragSource;
    m_dragSource = nullptr;
}

void RootView::finishAnyAbortingDrag()
{
    View* image = nullptr;
    View* source = nullptr;
    {
        std::lock_guard dragHold(m_dragLock);
        image = m_abortingDragView;
        source = m_abortingDragSource;
        m_abortingDragView = nullptr;
        m_abortingDragSource = nullptr;
        if (image) {
            image->unlink();
            image->release();
        }
    }
    if (image)
        tellSourceAborted(source);
    else if (source)
        source->release();
}

// The image is moved and unlinked outside the drag lock: the main thread takes the view
// locks while it holds that lock, and may also hold them before it (a drag started from
// inside a tree change), so the render thread never waits for them while holding it.
void RootView::renderThreadSpendTime()
{
    double now = Timer::timeStamp();
    double dt = m_lastTickTime >= 0 ? now - m_lastTickTime : 0.0;
    m_lastTickTime = now;

    View* image = nullptr;
    View* finishedSource = nullptr;
    bool over = false;
    Rectangle r;
    double targetX = 0;
    double targetY = 0;
    {
        std::lock_guard dragHold(m_dragLock);
        if (!m_abortingDragView)
            return;
        image = static_cast<View*>(m_abortingDragView->retain());
        r = image->frame();
        targetX = m_dragViewStartX;
        targetY = m_dragViewStartY;
        over = !nextSlideStep(r, targetX, targetY, dt);
        if (over) {
            // The reference finishDrag took on the image is dropped below, after the unlink.
            finishedSource = m_abortingDragSource;
            m_abortingDragView = nullptr;
            m_abortingDragSource = nullptr;
            image->release();
        }
    }
    if (over) {
        image->unlink();
        tellSourceAborted(finishedSource);
    } else {
        image->setFrame(r);
    }
    image->release();
}

} // namespace orvel
