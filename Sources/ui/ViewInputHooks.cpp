// The defaults of the input, drag-and-drop and menu operations. Routing, drops and contextual
// menus give them their behaviour in their own files; layout editing intercepts them in
// ViewLayoutEditing.cpp.

#include "core/RWLockGuards.h"
#include "ui/RootView.h"
#include "ui/View.h"

namespace orvel {

// Supplies what a plain view does when a subclass overrides nothing: input is declined, most
// notices do nothing, and menu commands and auto-scroll queries climb the superview chain. Two
// flags, for rollover and for root mouse events, are kept in step with subscriptions at the
// RootView under structLock(). Three type sets, guarded by the view's own lock, decide which drags
// and drops the view lets through.
bool View::handleMouseEvent(const Event&)
{
    return false;
}

void View::leftMouseDown(const Event&) { }
void View::leftMouseUp(const Event&) { }
void View::middleMouseDown(const Event&) { }
void View::middleMouseUp(const Event&) { }
void View::keyDown(const Event&) { }
void View::keyUp(const Event&) { }
void View::scrollWheel(const Event&) { }
void View::mouseDrag(const Event&) { }
void View::insertText(const Event&) { }
void View::enterRollOver() { }
void View::exitRollOver() { }
void View::enterDragAutoScroll() { }
void View::exitDragAutoScroll() { }

void View::setNeedsRollOver(bool needs)
{
    // Tree changes take this lock for writing, so m_rootView stays the same from the test to the
    // subscription call.
    ReadLockHold structHold(structLock());
    if (needs == m_needsRollOver)
        return;
    // Past the equality test the flag is certain to flip, so just one of the two root calls can
    // run. Outside a window only the flag changes.
    if (m_needsRollOver && m_rootView)
        m_rootView->unsubscribeRollOver(this);
    m_needsRollOver = needs;
    if (needs && m_rootView)
        m_rootView->subscribeRollOver(this);
}

void View::rolloverSubarea(Rectangle& area)
{
    // The frame is in superview coordinates, the area in the view's own: a frame of (10, 20, 110,
    // 70) gives (0, 0, 100, 50).
    Rectangle r = frame();
    area = { 0, 0, r.right - r.left, r.bottom - r.top };
}

void View::setNeedsRootMouseEvents(bool needs)
{
    ReadLockHold structHold(structLock());
    if (needs == m_needsRootMouseEvents)
        return;
    if (m_needsRootMouseEvents && m_rootView)
        m_rootView->unsubscribeNoticeRootMouseEvents(this);
    m_needsRootMouseEvents = needs;
    if (needs && m_rootView)
        m_rootView->subscribeNoticeRootMouseEvents(this);
}

bool View::rootMouseEvent(const Event&)
{
    return false;
}

bool View::rootKeyEvent(const Event&)
{
    return false;
}

bool View::canBecomeFirstResponder()
{
    return false;
}

bool View::holdsWindowKeys()
{
    return false;
}

bool View::dialogNavigationKey(const Event&)
{
    return false;
}

void View::enterFirstResponder() { }
void View::exitFirstResponder() { }

View* View::redirectFirstResponderTo()
{
    // No reference is added here, unlike in dropRedirectToView().
    return this;
}

void View::handleMenuMessage(int id)
{
    // Going through the superview's spBehav_ entry point lets layout editing intercept at each
    // level. A command that reaches a view without a superview is dropped silently.
    if (View* super = m_superView)
        super->spBehav_handleMenuMessage(id);
}

void View::updateMenuItem(MenuItem* item)
{
    if (View* super = m_superView)
        super->spBehav_updateMenuItem(item);
}

void View::subViewFirstResponderEnter() { }
void View::subViewFirstResponderExit() { }

void View::setDragTypes(const TypeSet& types)
{
    WriteLockHold hold(m_viewLock);
    m_dragTypes = types;
}

void View::setDragAndDropLocalExceptionTypes(const TypeSet& types)
{
    WriteLockHold hold(m_viewLock);
    m_dragAndDropLocalExceptionTypes = types;
}

bool View::isDragAndDropLocalException(const TypeSet& types)
{
    ReadLockHold hold(m_viewLock);
    // Every type must be listed: with exceptions {A, B}, {A} passes and {A, C} fails. An empty set
    // passes.
    for (ObjectTypeID type : types) {
        if (!m_dragAndDropLocalExceptionTypes.count(type))
            return false;
    }
    return true;
}

void View::setDropAcceptedTypes(const TypeSet& types)
{
    WriteLockHold hold(m_viewLock);
    m_dropAcceptedTypes = types;
}

bool View::dropAccept(float, float, const TypeSet& types, const std::vector<Object*>&)
{
    ReadLockHold hold(m_viewLock);
    // One listed type is enough: accepting {A} takes a drag of {A, C}. An empty set is refused.
    for (ObjectTypeID type : types) {
        if (m_dropAcceptedTypes.count(type))
            return true;
    }
    return false;
}

void View::dropObjects(float, float, const std::vector<Object*>&, UndoAction**) { }
void View::enterDropHighlight(float, float, const TypeSet&) { }
void View::exitDropHighlight() { }
void View::terminateDropHighlight() { }

bool View::transparentForDrop()
{
    return false;
}

void View::noticeDragFinished(bool, View*, UndoAction**) { }
void View::noticeClearedDragFinished(bool, View*) { }
void View::noticeDragWillDropToView(View*) { }
void View::notifyContextualMenuWillBegin(const Event&) { }
void View::notifyDropFinished() { }
void View::noticeDropRefused(float, float) { }
void View::notifyDroppingStart(View*) { }
void View::notifyDroppingEnd(View*) { }

View* View::doAutoScrollDragModeView(float x, float y)
{
    // Climbs until an override answers; null means that no view up to the top did.
    return m_superView ? m_superView->doAutoScrollDragModeView(x, y) : nullptr;
}

void View::handleZoneSelection(ZoneSelectionMessage, Rectangle, int) { }

bool View::handleDropZoneForSubView()
{
    return false;
}

bool View::dropCanFullUpdate(const std::vector<Object*>&)
{
    return false;
}

void View::dropFullUpdate(const std::vector<Object*>&) { }

bool View::dropRequireFullUpdate(const TypeSet&)
{
    return false;
}

View* View::dropRedirectToView()
{
    // The result carries a reference that the caller must release, so an override has to retain
    // the view it returns too.
    return static_cast<View*>(retain());
}

} // namespace orvel
