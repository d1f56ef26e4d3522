#include "core/RWLockGuards.h"
#include "ui/RootView.h"
#include "ui/View.h"

#include <mutex>

namespace orvel {

void View::refresh(bool full)
{
    // A pending full refresh already covers the view, and a hidden view has nothing to show;
    // a full refresh still goes through, so that hiding can repaint what the view covered.
    if (!full && (m_refreshPending || !m_visible))
        return;
    // Under a hidden view (a tab page not shown) the view covers nothing, hidden or not: a pane
    // that rebuilds there would otherwise have the shown views in front of it drawn again. The
    // root tells at its next pass.
    std::lock_guard hold(RootView::refreshRequestsLock());
    if (!m_rootView)
        return;
    if (full)
        m_refreshPending = true;
    m_rootView->requestRefresh(this);
}

void View::refreshAreaNow()
{
    if (m_visible && m_rootView && !liesInHiddenView())
        m_rootView->refreshView(this);
}

void View::scrollToRect(Rectangle r)
{
    Rectangle visible = absVisibleRect();
    Rectangle abs = absRect();
    Rectangle current = frame();
    Rectangle target { r.left + abs.left, r.top + abs.top, r.right + abs.left, r.bottom + abs.top };
    if (visible == abs || isEmptyRect(visible))
        return;
    if (target.left >= visible.left && target.top >= visible.top && target.right <= visible.right
        && target.bottom <= visible.bottom)
        return;

    // Right and bottom first, then left and top, each test on the target as already moved:
    // a target larger than the visible part shows its top-left corner.
    Rectangle moved = current;
    auto shiftHorizontally = [&](float by) {
        moved.left += by;
        moved.right += by;
        target.left += by;
        target.right += by;
    };
    auto shiftVertically = [&](float by) {
        moved.top += by;
        moved.bottom += by;
        target.top += by;
        target.bottom += by;
    };
    if (target.right > visible.right)
        shiftHorizontally(visible.right - target.right);
    if (target.left < visible.left)
        shiftHorizontally(visible.left - target.left);
    if (target.bottom > visible.bottom)
        shiftVertically(visible.bottom - target.bottom);
    if (target.top < visible.top)
        shiftVertically(visible.top - target.top);
    if (moved == current)
        return;

    bool scrolledBySuperView = false;
    {
        WriteLockHold frameHold(setFrameLock());
        ReadLockHold structHold(structLock());
        if (m_superView)
            scrolledBySuperView = m_superView->notifySubviewShouldScrollTo(moved.left, moved.top);
    }
    if (!scrolledBySuperView)
        setFrame(moved);
}

bool View::notifySubviewShouldScrollTo(float, float)
{
    return false;
}

void View::willDraw(RenderContext*, Rectangle) { }
void View::drawContent(RenderContext*, Rectangle) { }
void View::didDraw(RenderContext*, Rectangle) { }

} // namespace orvel
