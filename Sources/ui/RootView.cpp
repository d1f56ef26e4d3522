/*
 * Collects the areas of a view tree that need redrawing and draws the views that touch them.
 * Requests wait in a queue until needsRender(), dirtyRects() or render() turns them into dirty
 * rectangles, which are merged so that they don't overlap. render() makes a flat list of retained
 * views under the locks and draws it after releasing structLock() and viewLock(). Locks are taken
 * in the order render lock, setFrameLock(), structLock(), viewLock(), refreshRequestsLock().
 */
#include "core/RWLockGuards.h"
#include "platform/linux/AbstractApplication.h"
#include "platform/linux/ApplicationService.h"
#include "render/Palette.h"
#include "render/RenderContext.h"
#include "ui/RootView.h"
#include "ui/TitleBarView.h"

#include <mutex>

namespace orvel {

RootView::RootView()
{
    m_rootView = this;
    // Empty until the window gives it its size.
    m_frame = {};
}

// The drag and the slide-back are ended first, while the views they point to still exist. The
// tooltip has a reference of its own, which is given up last.
RootView::~RootView()
{
    finishDrag(true, nullptr, nullptr);
    finishAnyAbortingDrag();
    deleteAllSubViews();
    if (m_tooltipView)
        m_tooltipView->release();
    m_tooltipView = nullptr;
}

void RootView::setFrame(Rectangle r)
{
    // A frame of {10, 20, 110, 70} is stored as {0, 0, 100, 50}. The walks up the tree add the
    // root's origin too, so it has to be zero for their results to be window coordinates.
    View::setFrame({ 0, 0, r.right - r.left, r.bottom - r.top });
}

void RootView::refresh()
{
    WriteLockHold hold(viewLock());
    // The whole frame covers whatever was listed, so the old areas can go; an empty frame leaves
    // the list empty.
    m_dirtyRects.clear();
    Rectangle whole = m_frame;
    if (!isEmptyRect(whole))
        m_dirtyRects.push_back(whole);
}

void RootView::refreshView(View* view)
{
    WriteLockHold hold(viewLock());
    // A view clipped away, or thinner than a whole pixel after truncation, adds no area.
    Rectangle area = truncated(view->absVisibleRect());
    if (isEmptyRect(area))
        return;
    appendDirtyRect(area);
}

// Under viewLock() for writing. Keeps the list free of overlaps by merging into bounding
// boxes until the new area touches nothing it overlaps.
void RootView::appendDirtyRect(Rectangle area)
{
    for (size_t i = 0; i < m_dirtyRects.size();) {
        if (rectsOverlap(area, m_dirtyRects[i])) {
            area = boundingBox(area, m_dirtyRects[i]);
            m_dirtyRects.erase(m_dirtyRects.begin() + long(i));
            // The grown box may now reach areas already passed, so the scan starts over. With {0,
            // 0, 10, 10} and {5, 20, 30, 30} listed, {20, 5, 25, 25} touches just the second, but
            // their box {5, 5, 30, 30} touches the first as well. Each restart follows a removal,
            // so the loop ends.
            i = 0;
        } else {
            ++i;
        }
    }
    m_dirtyRects.push_back(area);
}

std::mutex& RootView::refreshRequestsLock()
{
    // One lock serves the queues of all roots.
    static std::mutex lock;
    return lock;
}

void RootView::requestRefresh(View* view)
{
    // The set keeps a view from being queued twice, while the vector keeps the order of asking.
    // Both must change together, here and in withdrawRefresh().
    if (m_refreshRequested.insert(view).second)
        m_refreshRequests.push_back(view);
}

void RootView::withdrawRefresh(View* view)
{
    if (m_refreshRequested.erase(view))
        std::erase(m_refreshRequests, view);
}

void RootView::takeRefreshRequests()
{
    std::vector<View*> asked;
    {
        std::lock_guard hold(refreshRequestsLock());
        // The queue is swapped out so that the lock is free again before refreshView() takes
        // viewLock(); holding it across that call would reverse the lock order.
        asked.swap(m_refreshRequests);
        m_refreshRequested.clear();
    }
    // Under a hidden view a view covers nothing; its full refresh is over too, or it would
    // wait for a pass that never draws it.
    for (View* view : asked) {
        if (view->liesInHiddenView())
            view->clearRefreshPending();
        else
            refreshView(view);
    }
}

bool RootView::needsRender()
{
    ReadLockHold structHold(structLock());
    // Has to run before viewLock() is taken for reading, because refreshView() takes the same lock
    // for writing.
    takeRefreshRequests();
    ReadLockHold hold(viewLock());
    return !m_dirtyRects.empty();
}

std::vector<Rectangle> RootView::dirtyRects()
{
    ReadLockHold structHold(structLock());
    takeRefreshRequests();
    ReadLockHold hold(viewLock());
    return m_dirtyRects;
}

Rectangle RootView::computeAbsRectForView(View* view)
{
    ReadLockHold structHold(structLock());
    Rectangle abs = view->frame();
    // Adds up the origins on the way to the root without clipping: a view at (5, 5) in a parent at
    // (10, 20) comes to (15, 25).
    for (View* ancestor = view->superView(); ancestor; ancestor = ancestor->superView()) {
        Rectangle frame = ancestor->frame();
        abs = offset(abs, frame.left, frame.top);
    }
    return abs;
}

void RootView::recomputeAbsVisibleRectForView(View* view)
{
    WriteLockHold structHold(structLock());
    Rectangle abs = view->frame();
    Rectangle visible = abs;
    for (View* ancestor = view->superView(); ancestor; ancestor = ancestor->superView()) {
        Rectangle frame = ancestor->frame();
        abs = offset(abs, frame.left, frame.top);
        // The visible part is moved into the ancestor's parent's coordinates and then cut to the
        // ancestor's frame, level by level. A view {-5, 0, 20, 10} in a parent {10, 10, 50, 50} is
        // visible at {10, 10, 30, 20}.
        visible = overlap(offset(visible, frame.left, frame.top), frame);
    }
    view->setAbsoluteRects(abs, visible);
    recomputeAbsVisibleRectForSubViews(view, abs, visible);
}

// Works downward from the parent's rectangles instead of climbing for each view, so abs and
// visible must already be current for the view passed in.
void RootView::recomputeAbsVisibleRectForSubViews(View* view, Rectangle abs, Rectangle visible)
{
    WriteLockHold structHold(structLock());
    for (View* sub : view->subViews()) {
        Rectangle subAbs = offset(sub->frame(), abs.left, abs.top);
        Rectangle subVisible = overlap(visible, subAbs);
        sub->setAbsoluteRects(subAbs, subVisible);
        recomputeAbsVisibleRectForSubViews(sub, subAbs, subVisible);
    }
}

// Lists a parent before its sub-views and siblings in their order, which is the back-to-front
// order render() needs. The view passed in isn't listed itself, so the root paints its own content
// separately.
bool RootView::renderGenerateFlatLists(View* view, std::vector<RenderViewInfo>& F, std::vector<Rectangle>& L)
{
    if (!view->isVisible())
        return true;
    for (View* sub : view->subViews()) {
        // Cleared before the tests below, so that a view skipped for being hidden or clipped away
        // isn't left pending.
        sub->clearRefreshPending();
        Rectangle subVisible = sub->absVisibleRect();
        if (!sub->isVisible() || isEmptyRect(subVisible))
            continue;
        std::vector<size_t> touched;
        for (size_t i = 0; i < L.size(); ++i) {
            if (rectsOverlap(L[i], subVisible))
                touched.push_back(i);
        }
        // Sub-views are clipped to their parent's visible area, so none of them can touch a dirty
        // area either and the whole branch is skipped.
        if (touched.empty())
            continue;
        if (touched.size() > 1) {
            // Drawn once means clipped to one area: merge the areas and let the caller restart.
            Rectangle merged = L[touched[0]];
            for (size_t i : touched)
                merged = boundingBox(merged, L[i]);
            L[touched[0]] = merged;
            // Erases from the highest index down so that the remaining indices stay right. L loses
            // at least one area before each restart, so the restarts come to an end.
            for (size_t k = touched.size() - 1; k > 0; --k)
                L.erase(L.begin() + long(touched[k]));
            return false;
        }
        // render() gives this reference back, after drawing or when it discards the list for a
        // restart.
        sub->retain();
        F.push_back({ sub, sub->absRect(), subVisible });
        if (!renderGenerateFlatLists(sub, F, L))
            return false;
    }
    return true;
}

// Takes the dirty areas and the flat list under the locks, then paints the root's background for
// each area and the listed views over it. With nothing dirty it returns before touching the
// context's clips.
void RootView::render(RenderContext* rc)
{
    std::lock_guard renderHold(getRenderLock());
    ReadLockHold frameHold(setFrameLock());

    int screen = rc->getVirtualScreenID();
    // A different virtual screen needs a full redraw, whatever was dirty before.
    if (screen != m_virtualScreenID) {
        refresh();
        m_virtualScreenID = screen;
    }

    std::vector<Rectangle> L;
    std::vector<RenderViewInfo> F;
    Rectangle rootFrame;
    {
        ReadLockHold structHold(structLock());
        // For writing, because the pass empties the list: a refresh from another thread waits
        // and lands in the next pass instead of being lost.
        WriteLockHold hold(viewLock());
        // refreshView() takes viewLock() for writing again inside this call, on the thread that
        // already holds it.
        takeRefreshRequests();
        if (m_dirtyRects.empty())
            return;
        L = m_dirtyRects;
        while (!renderGenerateFlatLists(this, F, L)) {
            for (RenderViewInfo& info : F)
                info.view->release();
            F.clear();
        }
        m_dirtyRects.clear();
        rootFrame = m_frame;
    }

    Rectangle rootAbs = truncated(absRect());
    float rootWidth = rootAbs.right - rootAbs.left;
    float rootHeight = rootAbs.bottom - rootAbs.top;
    rc->prepareRenderContext(rootFrame);
    rc->prepareOrthoFor2DClip(rootAbs);

    for (const Rectangle& area : L) {
        rc->prepareBackground2DClip(truncated(area), rootWidth, rootHeight);
        // The root isn't in F, so its own drawing is done here, once per dirty area.
        willDraw(rc, rootFrame);
        drawContent(rc, rootFrame);
        didDraw(rc, rootFrame);
    }

    for (RenderViewInfo& info : F) {
        const Rectangle* area = nullptr;
        for (const Rectangle& candidate : L) {
            if (rectsOverlap(candidate, info.absVisibleRect)) {
                // The first match is enough: the last listing pass finished without a merge, so
                // each listed view touches one area of L.
                area = &candidate;
                break;
            }
        }
        if (area) {
            Rectangle abs = truncated(info.absRect);
            Rectangle clip = truncated(overlap(info.absVisibleRect, *area));
            rc->prepare2DClip(abs, clip, rootHeight);
            // Views draw in coordinates that start at their own corner; the clip above places them
            // in the window.
            Rectangle local { 0, 0, abs.right - abs.left, abs.bottom - abs.top };
            info.view->willDraw(rc, local);
            info.view->spBehav_drawContent(rc, local);
            info.view->didDraw(rc, local);
        }
        info.view->release();
    }
}

void RootView::drawContent(RenderContext* rc, Rectangle rect)
{
    // The referenced colour is read at each draw, so a change to it shows at the next redraw.
    Color background = m_backgroundColorRef ? *m_backgroundColorRef : m_backgroundColor;
    rc->clear(ColorBuffer, background);
    float w = rect.right - rect.left;
    if (m_drawTitleGradient) {
        float h = float(TitleBarView::defaultHeight());
        rc->drawGradientBox({ 0, h - 1, w, h + m_titleGradientHeight }, Color::black, Color::black, background,
            background);
    }
    if (m_drawBorder) {
        float hh = rect.bottom - rect.top;
        Color light = UILightColor;
        // Right, left and bottom lines; the top edge gets none.
        rc->drawLine(w - 2, 1, w - 2, hh - 1, light);
        rc->drawLine(1, 1, 1, hh - 1, light);
        rc->drawLine(1, hh - 1, w - 2, hh - 1, light);
    }
}

// What the root keeps of a view that leaves its tree: subscriptions, drag roles, the
// mouse-down view, the drop highlight and the first responder.
void RootView::forgetView(View* view)
{
    if (view->needsRollOver())
        unsubscribeRollOver(view);
    if (view->needsRootMouseEvents())
        unsubscribeNoticeRootMouseEvents(view);
    if (view == m_autoScrollView) {
        // The field is emptied before the reference is given up, so it never points to a view that
        // release() may have destroyed. The drag sources below follow the same order.
        m_autoScrollView = nullptr;
        view->release();
    }
    if (view == m_dragView)
        finishDrag(true, nullptr, nullptr);
    // This pointer holds no reference, so clearing it is enough.
    if (view == m_mouseDownView)
        m_mouseDownView = nullptr;
    if (view == m_dropHighlightView) {
        view->exitDropHighlight();
        m_dropHighlightView = nullptr;
    }
    // An image that left the tree has nowhere to slide back to: its slide ends here, and the
    // references the slide held go with it.
    if (view == m_abortingDragView)
        finishAnyAbortingDrag();
    if (view == m_dragSource) {
        m_dragSource = nullptr;
        view->release();
    }
    if (view == m_abortingDragSource) {
        m_abortingDragSource = nullptr;
        view->release();
    }
    if (view == m_firstResponder)
        setFirstResponder(nullptr);
}

namespace {

AbstractApplication* applicationObject()
{
    ApplicationService* service = ApplicationService::getApplicationService();
    // Without a service or an application the result is null, and the two menu calls below then do
    // nothing.
    return service ? service->application() : nullptr;
}

} // namespace

void RootView::handleMenuMessage(int id)
{
    if (AbstractApplication* application = applicationObject())
        application->handleMenuMessage(id);
}

void RootView::updateMenuItem(MenuItem* item)
{
    if (AbstractApplication* application = applicationObject())
        application->updateMenuItem(item);
}

} // namespace orvel
