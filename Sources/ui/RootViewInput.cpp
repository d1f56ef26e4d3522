// The RootView's share of input: the first responder, roll-over, the views that see every
// mouse event first, and the hit search that roll-over and tooltips use.

#include "core/RWLockGuards.h"
#include "platform/linux/Event.h"
#include "ui/RootView.h"

#include <mutex>
#include <optional>
#include <vector>

namespace orvel {

namespace {

bool containsPoint(const Rectangle& r, int x, int y)
{
    float fx = float(x);
    float fy = float(y);
    return r.left <= fx && fx < r.right && r.top <= fy && fy < r.bottom;
}

// From the view up to and including its root.
template<typename Call>
void forEachAncestor(View* view, Call call)
{
    for (View* v = view; v; v = v->superView())
        call(v);
}

} // namespace

View* findFrontMostViewAtSubViews(View* v, int x, int y, bool lock, bool forTooltip)
{
    if (!v || v->isDragImage() || !v->isVisible() || !containsPoint(v->absVisibleRect(), x, y))
        return nullptr;
    if (forTooltip && v->tooltipTransparent())
        return nullptr;
    {
        std::optional<ReadLockHold> structHold;
        if (lock)
            structHold.emplace(View::structLock());
        const auto& subViews = v->subViews();
        for (auto it = subViews.rbegin(); it != subViews.rend(); ++it) {
            if (View* found = findFrontMostViewAtSubViews(*it, x, y, false, forTooltip))
                return found;
        }
    }
    v->retain();
    return v;
}

View* RootView::findFrontMostViewAt(int x, int y)
{
    return findFrontMostViewAtSubViews(this, x, y, true, false);
}

void RootView::setFirstResponder(View* view)
{
    WriteLockHold frameHold(setFrameLock());
    WriteLockHold structHold(structLock());
    if (view == m_firstResponder)
        return;
    if (View* previous = m_firstResponder) {
        forEachAncestor(previous, [](View* v) { v->subViewFirstResponderExit(); });
        m_firstResponder = nullptr;
        previous->m_isFirstResponder = false;
        previous->spBehav_exitFirstResponder();
        previous->release();
        // The view passed the keyboard on while it let go of it.
        if (m_firstResponder)
            return;
    }
    if (view && view->spBehav_canBecomeFirstResponder()) {
        view->retain();
        m_firstResponder = view;
        view->m_isFirstResponder = true;
        view->spBehav_enterFirstResponder();
    }
    if (View* current = m_firstResponder)
        forEachAncestor(current, [](View* v) { v->subViewFirstResponderEnter(); });
}

void RootView::subscribeRollOver(View* view)
{
    std::lock_guard guard(m_rollOverLock);
    m_rollOverViews.insert(view);
}

void RootView::unsubscribeRollOver(View* view)
{
    std::lock_guard guard(m_rollOverLock);
    m_rollOverViews.erase(view);
    // Leaving the subscribers is no exit of the pointer: nobody is told.
    if (view == m_rollOverView)
        m_rollOverView = nullptr;
}

void RootView::subscribeNoticeRootMouseEvents(View* view)
{
    std::lock_guard guard(m_rootMouseEventLock);
    m_rootMouseEventViews.insert(view);
}

void RootView::unsubscribeNoticeRootMouseEvents(View* view)
{
    std::lock_guard guard(m_rootMouseEventLock);
    m_rootMouseEventViews.erase(view);
}

bool RootView::notifyRootMouseEvent(Event& event)
{
    event.localX = event.x;
    event.localY = event.y;
    return offerToRootEventViews(event, &View::rootMouseEvent);
}

bool RootView::notifyRootKeyEvent(const Event& event)
{
    return offerToRootEventViews(event, &View::rootKeyEvent);
}

bool RootView::offerToRootEventViews(const Event& event, bool (View::*offer)(const Event&))
{
    // A subscriber may leave the set from inside its call, so the next one is looked up after
    // each call. Each is called outside the set's lock, which a subscriber's own locks must not
    // come after, and held by a reference meanwhile.
    View* previous = nullptr;
    for (;;) {
        View* subscriber = nullptr;
        {
            std::lock_guard guard(m_rootMouseEventLock);
            auto it = previous ? m_rootMouseEventViews.upper_bound(previous) : m_rootMouseEventViews.begin();
            if (it == m_rootMouseEventViews.end())
                return false;
            subscriber = *it;
            subscriber->retain();
        }
        bool taken = (subscriber->*offer)(event);
        subscriber->release();
        if (taken)
            return true;
        previous = subscriber;
    }
}

void RootView::processMouseMove(int x, int y)
{
    m_mouseX = x;
    m_mouseY = y;
    {
        std::lock_guard guard(m_rollOverLock);
        if (m_rollOverViews.empty())
            return;
    }
    // Outside the lock: the search reads the tree, and the render thread may subscribe.
    View* hit = findFrontMostViewAt(x, y);
    if (!hit)
        return;
    {
        std::lock_guard guard(m_rollOverLock);
        // Only the front-most view under the pointer counts, not its ancestors.
        View* current = m_rollOverViews.count(hit) ? hit : nullptr;
        if (current != m_rollOverView) {
            if (m_rollOverView)
                m_rollOverView->exitRollOver();
            m_rollOverView = current;
            if (current)
                current->enterRollOver();
        }
    }
    hit->release();
}

} // namespace orvel
