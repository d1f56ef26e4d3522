/*
 * Maintains a tree of reference-counted views, in which a superview's list holds one reference to
 * each subview, taken in link and given back in leaveSuperView. Shared locks guard the structure
 * and the frames, the frame lock being taken before the structure lock, while m_viewLock guards a
 * single view's own values. A frame change runs from setFrame down through
 * adjustSuperFrameChanged, after which the root view recomputes the visible rectangles. A view's
 * old area is refreshed before it moves, hides or leaves, because afterwards that place is no
 * longer known.
 */
#include "ui/View.h"
#include "core/RWLockGuards.h"
#include "render/RenderLock.h"
#include "ui/Control.h"
#include "ui/RootView.h"
#include "ui/ViewChangeSpy.h"

#include <mutex>

namespace orvel {

namespace {

class ViewFactory final : public ObjectTypeFactory {
public:
    using ObjectTypeFactory::ObjectTypeFactory;
    Object* newObject() override { return new View; }
};

ViewFactory viewFactory { "view", View::classTypeAsID() };

float width(const Rectangle& r)
{
    return r.right - r.left;
}

float height(const Rectangle& r)
{
    return r.bottom - r.top;
}

} // namespace

bool View::isTooltipsEnabled = true;

View::View() = default;

View::~View()
{
    for (Object* object : m_dragObjects)
        object->release();
    m_dragObjects.clear();
    // The set of selected views holds plain pointers without references, so an edited view takes
    // itself out before its memory goes.
    if (m_specialBehaviour == SpecialViewBehaviourEdited)
        removeFromSelection();
    // Nothing reaches a view that goes but through its subviews: one without any leaves the
    // trees' locks alone, which wait for the frame being drawn (the deletion thread frees
    // thousands of captions in an import, and the pictures queued behind them waited).
    if (!m_subViews.empty())
        deleteAllSubViews();
    discardContextualMenu();
}

RWLock& View::structLock()
{
    return viewStructureLock();
}

RWLock& View::setFrameLock()
{
    return viewFrameLock();
}

Lock& View::getRenderLock()
{
    // The namespace is needed: inside the class the plain name finds the member renderLock, which
    // locks and returns nothing.
    return orvel::renderLock();
}

void View::renderLock()
{
    getRenderLock().lock();
}

void View::renderUnlock()
{
    getRenderLock().unlock();
}

std::set<View*>& View::specialBehaviorSelectedViews()
{
    // Allocated once and never freed, so that views destroyed during program exit can still reach
    // it. The lock below is kept the same way.
    static std::set<View*>& views = *new std::set<View*>;
    return views;
}

Lock& View::specialBehaviorSelectedViewsLock()
{
    static Lock& lock = *new Lock;
    return lock;
}

void View::removeFromSelection()
{
    std::lock_guard guard(specialBehaviorSelectedViewsLock());
    specialBehaviorSelectedViews().erase(this);
}

Object* View::clone() const
{
    auto* copy = new View;
    copyTo(copy);
    return copy;
}

// Subviews are copied through the virtual clone and linked in list order; link appends, so the
// stacking stays the same. The superview and root view are not copied, so the target keeps its own
// place.
void View::copyTo(View* target) const
{
    WriteLockHold frameHold(setFrameLock());
    ReadLockHold structHold(structLock());
    {
        ReadLockHold hold(m_viewLock);
        WriteLockHold targetHold(target->m_viewLock);
        target->m_frame = m_frame;
        for (int language = 0; language < 4; ++language)
            target->m_tooltips[language] = m_tooltips[language];
        target->m_dropAcceptedTypes = m_dropAcceptedTypes;
        target->m_dragTypes = m_dragTypes;
        target->m_stringID = m_stringID;
    }
    target->m_frameFlags = m_frameFlags.load();
    target->m_visible = m_visible.load();
    target->m_tabStop = m_tabStop;
    target->m_dragAndDropLocal = m_dragAndDropLocal;
    target->m_tooltipTransparent = m_tooltipTransparent;
    // Done outside the block above, because addDragObject takes the target's m_viewLock itself. It
    // also adds the target's own reference.
    for (Object* object : m_dragObjects)
        target->addDragObject(object);
    target->m_tag = m_tag;
    target->m_specialBehaviour = m_specialBehaviour;
    target->m_viewFlags = m_viewFlags;
    for (View* sub : m_subViews) {
        auto* subClone = static_cast<View*>(sub->clone());
        subClone->link(target);
    }
}

bool View::linked() const
{
    return m_superView != nullptr;
}

void View::link(View* parent)
{
    WriteLockHold frameHold(setFrameLock());
    WriteLockHold structHold(structLock());
    if (parent == m_superView)
        return;
    // The view must survive leaving its old superview, whose list may hold its only reference.
    retain();
    unlink();
    if (parent) {
        // This reference belongs to the parent's list and is given back by leaveSuperView. The
        // iterator is kept so that leaving or restacking needs no search.
        retain();
        m_superView = parent;
        m_listPosition = parent->m_subViews.insert(parent->m_subViews.end(), this);
        // The root must be set first, since the visible rectangle is then recomputed by the new
        // root.
        updateRootView(parent->m_rootView);
        if (m_rootView)
            m_rootView->recomputeAbsVisibleRectForView(this);
    }
    release();
    refresh(true);
}

void View::unlink()
{
    {
        // This lock is released again before the frame and structure locks are taken, so it is not
        // held while waiting for them.
        std::lock_guard guard(specialBehaviorSelectedViewsLock());
        if (!specialBehaviorSelectedViews().empty())
            specialBehaviorSelectedViews().erase(this);
    }
    WriteLockHold frameHold(setFrameLock());
    WriteLockHold structHold(structLock());
    if (m_superView)
        leaveSuperView();
}

// Under both class locks for writing.
void View::leaveSuperView()
{
    // What it covered, which it no longer has at the next pass.
    refreshAreaNow();
    m_superView->m_subViews.erase(m_listPosition);
    m_listPosition = {};
    setAbsoluteRects({}, {});
    m_superView = nullptr;
    if (m_rootView)
        updateRootView(nullptr);
    // Gives back the list's reference. It comes last because it may delete the view.
    release();
}

void View::moveToFront()
{
    {
        WriteLockHold structHold(structLock());
        if (!m_superView)
            return;
        auto& siblings = m_superView->m_subViews;
        // The end of the list is the front, where link also adds. splice moves the node without
        // copying it, so m_listPosition stays valid and the reference count is unchanged.
        siblings.splice(siblings.end(), siblings, m_listPosition);
    }
    refresh(false);
}

void View::moveToBack()
{
    {
        WriteLockHold structHold(structLock());
        if (!m_superView)
            return;
        auto& siblings = m_superView->m_subViews;
        siblings.splice(siblings.begin(), siblings, m_listPosition);
    }
    refresh(false);
}

void View::deleteAllSubViews()
{
    WriteLockHold frameHold(setFrameLock());
    WriteLockHold structHold(structLock());
    // unlink erases the front entry, which moves the loop on. The outer holds keep other threads
    // from changing the list between two rounds.
    while (!m_subViews.empty())
        m_subViews.front()->unlink();
}

// Moves the view and its whole subtree to another root, or to none when root is null. The old root
// forgets the view first, and the pending refresh is withdrawn under the same hold that changes
// m_rootView, so no request can slip in between. Subscriptions are then made with the new root.
void View::updateRootView(RootView* root)
{
    if (RootView* old = m_rootView; old && old != root)
        old->forgetView(this);
    {
        // Its request to be drawn again leaves the tree with it.
        std::lock_guard hold(RootView::refreshRequestsLock());
        if (m_rootView && m_rootView != root)
            m_rootView->withdrawRefresh(this);
        m_rootView = root;
    }
    if (root) {
        if (m_needsRollOver)
            root->subscribeRollOver(this);
        if (m_needsRootMouseEvents)
            root->subscribeNoticeRootMouseEvents(this);
    }
    for (View* sub : m_subViews)
        sub->updateRootView(root);
}

Rectangle View::frame() const
{
    ReadLockHold hold(m_viewLock);
    return m_frame;
}

Rectangle View::absRect() const
{
    ReadLockHold hold(m_viewLock);
    return m_absRect;
}

Rectangle View::absVisibleRect() const
{
    ReadLockHold hold(m_viewLock);
    return m_absVisibleRect;
}

void View::setAbsoluteRects(Rectangle abs, Rectangle visible)
{
    WriteLockHold hold(m_viewLock);
    m_absRect = abs;
    m_absVisibleRect = visible;
}

String View::stringID() const
{
    ReadLockHold hold(m_viewLock);
    return m_stringID;
}

void View::setStringID(const String& id)
{
    WriteLockHold hold(m_viewLock);
    m_stringID = id;
}

void View::setTooltip(const String& text, int language)
{
    WriteLockHold hold(m_viewLock);
    // There are four languages, 0 to 3. Any other value, such as -1, stores one text for all in
    // slot 0, although tooltip returns an empty string for such a value.
    if (language < 0 || language > 3) {
        m_tooltips[0] = text;
        m_tooltipLocalized = false;
        return;
    }
    m_tooltips[language] = text;
    m_tooltipLocalized = true;
}

String View::tooltip(int language) const
{
    if (language < 0 || language > 3)
        return {};
    ReadLockHold hold(m_viewLock);
    return m_tooltips[language];
}

TypeSet View::dropAcceptedTypes() const
{
    ReadLockHold hold(m_viewLock);
    return m_dropAcceptedTypes;
}

TypeSet View::dragTypes() const
{
    ReadLockHold hold(m_viewLock);
    return m_dragTypes;
}

TypeSet View::dragAndDropLocalExceptionTypes() const
{
    ReadLockHold hold(m_viewLock);
    return m_dragAndDropLocalExceptionTypes;
}

void View::addDragObject(Object* object)
{
    if (!object)
        return;
    WriteLockHold hold(m_viewLock);
    m_dragObjects.push_back(object->retain());
}

void View::clearDragObjects()
{
    std::vector<Object*> dropped;
    {
        WriteLockHold hold(m_viewLock);
        dropped.swap(m_dragObjects);
    }
    // Released outside m_viewLock, since the last release of an object runs its destructor.
    for (Object* object : dropped)
        object->release();
}

std::vector<Object*> View::dragObjects() const
{
    ReadLockHold hold(m_viewLock);
    // Only the pointers are copied: the caller gets no references, and clearDragObjects may
    // release the objects.
    return m_dragObjects;
}

void View::setFrame(Rectangle r)
{
    if (frame() == r)
        return;
    WriteLockHold frameHold(setFrameLock());
    ReadLockHold structHold(structLock());
    // Where it was, before it moves; where it goes is found at the next pass.
    refreshAreaNow();
    float dw = 0;
    float dh = 0;
    {
        WriteLockHold hold(m_viewLock);
        dw = width(r) - width(m_frame);
        dh = height(r) - height(m_frame);
        m_frame = r;
    }
    if (m_superView)
        m_superView->notifySubviewFrameChanged(this);
    // Subviews are adjusted only when the size changes; a pure move leaves their frames as they
    // are.
    if (dw != 0 || dh != 0) {
        for (View* sub : m_subViews)
            sub->adjustSuperFrameChanged(dw, dh);
    }
    // Done once for the whole subtree, after the subviews have their new frames;
    // adjustSuperFrameChanged does not do it.
    if (m_rootView)
        m_rootView->recomputeAbsVisibleRectForView(this);
    refresh(true);
    notifyFrameChanged();
    if (m_frameSpy)
        m_frameSpy->viewFrameChanged(this);
}

// Computed in double precision as the layout always was, so that fractions come out the same.
void View::centredHorizontally(Rectangle& r, const Rectangle& superFrame)
{
    // In a superview 200 wide, a view 50 wide gets left 100 - 25 = 75 and right 125.
    float w = width(r);
    r.left = float(0.5 * double(width(superFrame)) + -0.5 * double(w));
    r.right = r.left + w;
}

void View::centredVertically(Rectangle& r, const Rectangle& superFrame)
{
    float h = height(r);
    r.top = float(0.5 * double(height(superFrame)) - 0.5 * double(h));
    r.bottom = r.top + h;
}

// dw and dh are the superview's growth. If it grows by 20, a view from 10 to 50 that follows with
// its right edge only ends at 10 to 70 and passes 20 on; following with both edges it moves to 30
// to 70 and passes on 0. Without flags its size cannot change, so its subviews need nothing.
void View::adjustSuperFrameChanged(float dw, float dh)
{
    if (m_frameFlags == 0)
        return;
    float ddw = 0;
    float ddh = 0;
    {
        WriteLockHold hold(m_viewLock);
        Rectangle r = m_frame;
        if (m_frameFlags & FrameLeftFollowsWidth)
            r.left += dw;
        if (m_frameFlags & FrameTopFollowsHeight)
            r.top += dh;
        if (m_frameFlags & FrameRightFollowsWidth)
            r.right += dw;
        if (m_frameFlags & FrameBottomFollowsHeight)
            r.bottom += dh;
        // Centring overrides the edges moved above and uses the superview's new frame, which was
        // stored before its subviews were called.
        if ((m_frameFlags & (FrameCenterHorizontally | FrameCenterVertically)) && m_superView) {
            Rectangle superFrame = m_superView->frame();
            if (m_frameFlags & FrameCenterHorizontally)
                centredHorizontally(r, superFrame);
            if (m_frameFlags & FrameCenterVertically)
                centredVertically(r, superFrame);
        }
        ddw = width(r) - width(m_frame);
        ddh = height(r) - height(m_frame);
        m_frame = r;
    }
    if (m_superView)
        m_superView->notifySubviewFrameChanged(this);
    for (View* sub : m_subViews)
        sub->adjustSuperFrameChanged(ddw, ddh);
    notifyFrameChanged();
    if (m_frameSpy)
        m_frameSpy->viewFrameChanged(this);
}

void View::setFrameFlags(int flags)
{
    m_frameFlags = flags;
    // Edge flags act only when the superview next changes size, but centring is applied at once.
    // The structure lock is released before setFrame, which takes the frame lock first.
    if (!(flags & (FrameCenterHorizontally | FrameCenterVertically)))
        return;
    Rectangle centred;
    {
        ReadLockHold structHold(structLock());
        if (!m_superView)
            return;
        Rectangle superFrame = m_superView->frame();
        centred = frame();
        if (flags & FrameCenterHorizontally)
            centredHorizontally(centred, superFrame);
        if (flags & FrameCenterVertically)
            centredVertically(centred, superFrame);
    }
    setFrame(centred);
}

void View::center()
{
    WriteLockHold frameHold(setFrameLock());
    WriteLockHold structHold(structLock());
    if (!m_superView)
        return;
    Rectangle superFrame = m_superView->frame();
    Rectangle r = frame();
    // An offset that keeps the size: a view from 10 to 60 in a superview 200 wide gets -10 + 100 -
    // 25 = 65 and ends at 75 to 125.
    float ox = float(-double(r.left) + 0.5 * double(width(superFrame)) + -0.5 * double(width(r)));
    float oy = float(-double(r.top) + 0.5 * double(height(superFrame)) + -0.5 * double(height(r)));
    setFrame({ r.left + ox, r.top + oy, r.right + ox, r.bottom + oy });
}

void View::setVisible(bool visible)
{
    if (m_visible == visible)
        return;
    ReadLockHold structHold(structLock());
    // Shown for the refresh, so that hiding repaints what the view covered.
    m_visible = true;
    refreshAreaNow();
    m_refreshPending = true;
    m_visible = visible;
}

void View::setMessageHandlerSubViews(MessageHandler* handler)
{
    WriteLockHold frameHold(setFrameLock());
    WriteLockHold structHold(structLock());
    for (View* sub : m_subViews) {
        // Comes before the test below, so the handler also reaches controls inside plain views and
        // inside views that keep their own handler.
        sub->setMessageHandlerSubViews(handler);
        auto* control = dynamic_cast<Control*>(sub);
        if (!control || (sub->viewFlags() & ViewFlagKeepHandler))
            continue;
        WriteLockHold controlHold(control->controlLock());
        control->messageHandler = handler;
    }
}

void View::setSpecialViewBehaviourSubViews(SpecialViewBehaviour behaviour)
{
    ReadLockHold structHold(structLock());
    for (View* sub : m_subViews) {
        // Set on the whole subtree below this view, while the view itself keeps its behaviour.
        sub->m_specialBehaviour = behaviour;
        sub->refresh(false);
        sub->setSpecialViewBehaviourSubViews(behaviour);
    }
}

float View::widthWithoutScroller()
{
    return width(frame());
}

float View::heightWithoutScroller()
{
    return height(frame());
}

bool View::superScrollViewCanShowHScroller()
{
    return true;
}

bool View::superScrollViewCanShowVScroller()
{
    return true;
}

void View::notifySubviewFrameChanged(View*) { }
void View::notifyFrameChanged() { }

} // namespace orvel
