// The root view's share of a window's input: which view gets each event the window passes on.

#include "core/RWLockGuards.h"
#include "platform/linux/Event.h"
#include "ui/FloatingView.h"
#include "ui/MenuBar.h"
#include "ui/MouseEventHitTest.h"
#include "ui/ResizeWindowBoxView.h"
#include "ui/RootView.h"
#include "ui/TextField.h"
#include "ui/TitleBarView.h"

#include <algorithm>
#include <vector>

namespace orvel {

namespace {

void setLocalPosition(Event& event, View& view)
{
    Rectangle abs = view.absRect();
    event.localX = event.x - abs.left;
    event.localY = event.y - abs.top;
}

// The view that holds the mouse, with a reference, or null.
View* retainedCapture(RootView& root)
{
    ReadLockHold structHold(View::structLock());
    View* capture = root.mouseDownView();
    if (capture)
        capture->retain();
    return capture;
}

// The front-most shown view below `view` that holds the keys, or null. Under structLock().
View* keyHolderIn(View* view)
{
    const std::list<View*>& subs = view->subViews();
    for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
        View* sub = *it;
        if (!sub->isVisible())
            continue;
        if (View* inner = keyHolderIn(sub))
            return inner;
        if (sub->holdsWindowKeys())
            return sub;
    }
    return nullptr;
}

// Whether `branch` lies in front of `other`, both sub-views of one view.
bool inFrontOf(View* parent, View* branch, View* other)
{
    const std::list<View*>& subs = parent->subViews();
    for (auto it = subs.rbegin(); it != subs.rend(); ++it) {
        if (*it == branch)
            return true;
        if (*it == other)
            return false;
    }
    return false;
}

// Whether a press or a wheel turn on the view may act while the holder waits for an answer:
// inside it or in front of it (a menu or a picker it opened), or on the window's own frame, so
// that the window still moves and Quit can still be chosen.
bool reachableBeside(View* hit, View* holder)
{
    ReadLockHold structHold(View::structLock());
    std::vector<View*> holderChain;
    for (View* up = holder; up; up = up->superView())
        holderChain.push_back(up);
    View* branch = nullptr;
    for (View* view = hit; view; branch = view, view = view->superView()) {
        if (view == holder || dynamic_cast<MenuBar*>(view) || dynamic_cast<TitleBarView*>(view)
            || dynamic_cast<ResizeWindowBoxView*>(view))
            return true;
        auto shared = std::find(holderChain.begin(), holderChain.end(), view);
        if (shared != holderChain.end())
            return branch && shared != holderChain.begin() && inFrontOf(view, branch, *(shared - 1));
    }
    return false;
}

// The panel around the view that ESCAPE closes: the nearest one with a close icon. A text
// field keeps the key, and a panel that has the keyboard itself closes on its own. Retained.
FloatingView* retainedPanelClosedByEscape(View* responder)
{
    if (dynamic_cast<FloatingView*>(responder) || dynamic_cast<TextField*>(responder))
        return nullptr;
    ReadLockHold structHold(View::structLock());
    for (View* up = responder->superView(); up; up = up->superView()) {
        auto* panel = dynamic_cast<FloatingView*>(up);
        if (panel && panel->closeButton) {
            panel->retain();
            return panel;
        }
    }
    return nullptr;
}

// A press behind a dialog that waits for an answer goes nowhere.
View* retainedReachableHit(RootView& root, Event& event)
{
    View* hit = mouseEventTestSubViews(&root, event, false, false, true);
    if (!hit)
        return nullptr;
    View* holder = root.retainedKeyHolder();
    if (holder && !reachableBeside(hit, holder)) {
        hit->release();
        hit = nullptr;
    }
    if (holder)
        holder->release();
    return hit;
}

} // namespace

View* RootView::retainedKeyHolder()
{
    ReadLockHold structHold(View::structLock());
    View* holder = keyHolderIn(this);
    if (holder)
        holder->retain();
    return holder;
}

View* RootView::retainedKeyTarget()
{
    View* holder = retainedKeyHolder();
    WriteLockHold frameHold(View::setFrameLock());
    ReadLockHold structHold(View::structLock());
    if (holder && !(firstResponder() && firstResponder()->isWithin(holder)))
        setFirstResponder(holder);
    if (holder)
        holder->release();
    View* target = firstResponder();
    // A view kept as the first responder while it, or a view around it, is hidden (a tab not
    // shown) takes no key: it would act on what the user does not see.
    for (View* view = target; view; view = view->superView()) {
        if (!view->isVisible())
            return nullptr;
    }
    if (target)
        target->retain();
    return target;
}

bool RootView::interceptMouseEvent(Event& event)
{
    return notifyRootMouseEvent(event);
}

void RootView::pointerMoved(int x, int y)
{
    processMouseMove(x, y);
}

void RootView::deliverPress(Event& event)
{
    if (mouseDownView())
        deliverPressToCapture(event);
    else
        deliverPressToHit(event);
}

// Another button is still down: the press goes to the view that took the first one, wherever
// the pointer is now.
void RootView::deliverPressToCapture(Event& event)
{
    View* capture = nullptr;
    {
        WriteLockHold frameHold(View::setFrameLock());
        ReadLockHold structHold(View::structLock());
        capture = mouseDownView();
        if (!capture)
            return;
        capture->retain();
    }
    setLocalPosition(event, *capture);
    if (event.type == RightMouseDown)
        capture->rightMouseDown(event);
    else if (event.type == MiddleMouseDown)
        capture->middleMouseDown(event);
    else
        capture->spBehav_leftMouseDown(event);
    capture->release();
}

void RootView::deliverPressToHit(Event& event)
{
    View* hit = retainedReachableHit(*this, event);
    setMouseDownView(hit);
    if (!hit)
        return;
    if (event.type == RightMouseDown) {
        hit->rightMouseDown(event);
    } else if (event.type == MiddleMouseDown) {
        hit->middleMouseDown(event);
    } else {
        {
            View* holder = retainedKeyHolder();
            WriteLockHold frameHold(View::setFrameLock());
            ReadLockHold structHold(View::structLock());
            View* responder = hit->redirectFirstResponderTo();
            // A view that cannot take the keyboard leaves it where it was, and so does one behind
            // a dialog that waits for an answer.
            if (responder && responder->spBehav_canBecomeFirstResponder() && (!holder || responder->isWithin(holder)))
                setFirstResponder(responder);
            if (holder)
                holder->release();
        }
        hit->spBehav_leftMouseDown(event);
    }
    hit->release();
}

void RootView::deliverRelease(Event& event, bool deliver)
{
    View* capture = retainedCapture(*this);
    if (!capture)
        return;
    setLocalPosition(event, *capture);
    if (deliver) {
        if (event.type == RightMouseUp)
            capture->rightMouseUp(event);
        else if (event.type == MiddleMouseUp)
            capture->middleMouseUp(event);
        else
            capture->spBehav_leftMouseUp(event);
    }
    capture->release();
}

void RootView::deliverDrag(Event& event)
{
    if (View* capture = retainedCapture(*this)) {
        setLocalPosition(event, *capture);
        capture->spBehav_mouseDrag(event);
        capture->release();
    }
}

void RootView::letMouseGo()
{
    setMouseDownView(nullptr);
}

void RootView::deliverScroll(Event& event)
{
    // The view under the pointer, even while another one holds the mouse.
    if (View* hit = retainedReachableHit(*this, event)) {
        hit->scrollWheel(event);
        hit->release();
    }
}

namespace {

// The first menu bar of the tree, retained, or null. Under structLock().
MenuBar* retainedMenuBarIn(View* view)
{
    for (View* sub : view->subViews()) {
        if (auto* bar = dynamic_cast<MenuBar*>(sub)) {
            bar->retain();
            return bar;
        }
        if (MenuBar* found = retainedMenuBarIn(sub))
            return found;
    }
    return nullptr;
}

bool opensMenuBar(const Event& event)
{
    if (event.type == KeyUp)
        return event.key == String(altAloneKeyName);
    return event.type == KeyDown && event.key == String("F10") && (event.modifiers & ~ShiftModifiers) == 0
        && !event.isRepeat;
}

} // namespace

bool RootView::interceptKey(Event& event)
{
    if (event.type == KeyDown && notifyRootKeyEvent(event))
        return true;
    if (event.type == KeyDown && offerToKeyHolder(event))
        return true;
    if (!opensMenuBar(event))
        return false;
    MenuBar* bar = nullptr;
    {
        ReadLockHold structHold(View::structLock());
        bar = retainedMenuBarIn(this);
    }
    if (!bar)
        return false;
    bool opened = bar->openFirstMenuFromKeyboard();
    bar->release();
    return opened;
}

// A dialog's own navigation keys, while one of its fields or lists has the keyboard; also
// while a text field edits, whose keys do not come as events.
bool RootView::offerToKeyHolder(const Event& event)
{
    View* target = retainedKeyTarget();
    if (!target)
        return false;
    View* holder = retainedKeyHolder();
    bool taken = holder && target != holder && holder->dialogNavigationKey(event);
    if (holder)
        holder->release();
    target->release();
    return taken;
}

void RootView::deliverKey(Event& event)
{
    View* responder = retainedKeyTarget();
    if (!responder)
        return;
    // A list or a tree inside a panel has no use of ESCAPE, which closes the panel.
    FloatingView* panel = event.type == KeyDown && event.key == "ESCAPE" ? retainedPanelClosedByEscape(responder) : nullptr;
    if (panel) {
        panel->spBehav_keyDown(event);
        panel->release();
    } else if (event.type == KeyDown)
        responder->spBehav_keyDown(event);
    else if (event.type == KeyUp)
        responder->spBehav_keyUp(event);
    else if (event.type == InsertText)
        responder->insertText(event);
    responder->release();
}

} // namespace orvel
