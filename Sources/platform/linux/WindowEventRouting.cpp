// The routing half of Window: which view gets each input event, and when.

#include "platform/linux/Event.h"
#include "platform/linux/MouseEventHitTest.h"
#include "platform/linux/OrvelNSWindow.h"
#include "platform/linux/TextInputClientProtocole.h"
#include "platform/linux/TextInputFocus.h"
#include "platform/linux/Window.h"
#include "platform/linux/WindowKeyEventSpy.h"
#include "ui/RWLockGuards.h"
#include "ui/RootView.h"

#include <SDL2/SDL.h>

namespace orvel {

namespace {

constexpr double tooltipRestSeconds = 2.0;
constexpr double tooltipShowSeconds = 2.0;

int buttonOf(int type)
{
    switch (type) {
    case RightMouseDown:
    case RightMouseUp:
        return 1;
    case MiddleMouseDown:
    case MiddleMouseUp:
        return 2;
    default:
        return 0;
    }
}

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

} // namespace

Timer& Window::tooltipTimer()
{
    static Timer& timer = *new Timer;
    return timer;
}

void Window::handleEvent(Event& event)
{
    if (event.type < LeftMouseDown || event.type > MouseDrag)
        return;
    tooltipTimer().restart();
    removeTooltip();
    if (!event.isRelease())
        Event::noteUserAction();
    switch (event.type) {
    case LeftMouseDown:
    case RightMouseDown:
    case MiddleMouseDown:
        mouseDownEvent(event);
        break;
    case LeftMouseUp:
    case RightMouseUp:
    case MiddleMouseUp:
        mouseUpEvent(event);
        break;
    case ScrollWheel:
        mouseScrollWheelEvent(event);
        break;
    case MouseDrag:
        mouseDragEvent(event);
        break;
    default:
        keyEvent(event);
        break;
    }
}

void Window::handleMouseMoved(Event& event, int x, int y)
{
    ReadLockHold hold(m_windowLock);
    tooltipTimer().restart();
    if (!m_rootView)
        return;
    m_rootView->processMouseMove(x, y);
    m_rootView->notifyRootMouseEvent(event);
}

void Window::mouseDownEvent(Event& event)
{
    {
        ReadLockHold hold(m_windowLock);
        if (m_rootView) {
            if (m_leftButtonDown && event.type == LeftMouseDown) {
                // The release of the previous press never came: make it good first.
                Event release = event;
                release.type = LeftMouseUp;
                mouseUpEvent(release);
            }
            RootView& root = *m_rootView;
            if (!root.notifyRootMouseEvent(event)) {
                m_controlClick = event.type == LeftMouseDown && (event.modifiers & ControlModifier);
                if (m_controlClick)
                    event.type = RightMouseDown;
                if (root.mouseDownView())
                    deliverPressToCapture(root, event);
                else
                    deliverPressToHit(root, event);
            }
        }
    }
    if (event.type == LeftMouseDown)
        m_leftButtonDown = true;
    m_pressedButtons.insert(buttonOf(event.type));
}

// Another button is still down: the press goes to the view that took the first one, wherever
// the pointer is now.
void Window::deliverPressToCapture(RootView& root, Event& event)
{
    View* capture = nullptr;
    {
        WriteLockHold frameHold(View::setFrameLock());
        ReadLockHold structHold(View::structLock());
        capture = root.mouseDownView();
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

void Window::deliverPressToHit(RootView& root, Event& event)
{
    View* hit = mouseEventTestSubViews(&root, event, false, false, true);
    root.setMouseDownView(hit);
    if (!hit)
        return;
    if (event.type == RightMouseDown) {
        hit->rightMouseDown(event);
    } else if (event.type == MiddleMouseDown) {
        hit->middleMouseDown(event);
    } else {
        {
            WriteLockHold frameHold(View::setFrameLock());
            ReadLockHold structHold(View::structLock());
            View* responder = hit->redirectFirstResponderTo();
            // A view that cannot take the keyboard leaves it where it was.
            if (responder && responder->spBehav_canBecomeFirstResponder())
                root.setFirstResponder(responder);
        }
        hit->spBehav_leftMouseDown(event);
    }
    hit->release();
}

void Window::mouseUpEvent(Event& event)
{
    ReadLockHold hold(m_windowLock);
    bool deliver = false;
    if (m_rootView) {
        deliver = !m_rootView->notifyRootMouseEvent(event);
        dragRelease(int(event.x), int(event.y));
    }
    if (m_controlClick && event.type == LeftMouseUp) {
        event.type = RightMouseUp;
        m_controlClick = false;
    }
    m_pressedButtons.erase(buttonOf(event.type));
    if (event.type == LeftMouseUp)
        m_leftButtonDown = false;
    if (!m_rootView)
        return;
    if (View* capture = retainedCapture(*m_rootView)) {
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
    if (m_pressedButtons.empty())
        m_rootView->setMouseDownView(nullptr);
}

void Window::mouseDragEvent(Event& event)
{
    ReadLockHold hold(m_windowLock);
    if (!m_rootView || m_rootView->notifyRootMouseEvent(event))
        return;
    dragUpdate(int(event.x), int(event.y));
    // A Control-click is a right click: its drag reaches no view.
    if (m_rootView->dragInProgress() || !m_leftButtonDown || m_controlClick)
        return;
    if (View* capture = retainedCapture(*m_rootView)) {
        setLocalPosition(event, *capture);
        capture->spBehav_mouseDrag(event);
        capture->release();
    }
}

void Window::mouseScrollWheelEvent(Event& event)
{
    ReadLockHold hold(m_windowLock);
    if (!m_rootView || m_rootView->notifyRootMouseEvent(event))
        return;
    // The view under the pointer, even while another one holds the mouse.
    if (View* hit = mouseEventTestSubViews(m_rootView, event, false, false, true)) {
        hit->scrollWheel(event);
        hit->release();
    }
}

void Window::keyEvent(Event& event)
{
    {
        ReadLockHold spyHold(m_keySpyLock);
        // The next spy is looked up before each call, so that a spy may leave from inside it.
        for (auto it = m_keySpies.begin(); it != m_keySpies.end();) {
            WindowKeyEventSpy* spy = *it;
            ++it;
            spy->spyKeyEvent(event);
        }
    }
    ReadLockHold hold(m_windowLock);
    if (!m_rootView)
        return;
    View* responder = nullptr;
    {
        ReadLockHold structHold(View::structLock());
        responder = m_rootView->firstResponder();
        if (responder)
            responder->retain();
    }
    if (!responder)
        return;
    if (event.type == KeyDown)
        responder->spBehav_keyDown(event);
    else if (event.type == KeyUp)
        responder->spBehav_keyUp(event);
    else if (event.type == InsertText)
        responder->insertText(event);
    responder->release();
}

void Window::subscribeKeyEventSpy(WindowKeyEventSpy* spy)
{
    WriteLockHold hold(m_keySpyLock);
    m_keySpies.insert(spy);
}

void Window::unsubscribeKeyEventSpy(WindowKeyEventSpy* spy)
{
    WriteLockHold hold(m_keySpyLock);
    m_keySpies.erase(spy);
}

void Window::timeForTooltip()
{
    ReadLockHold hold(m_windowLock);
    if (m_rootView)
        m_rootView->timeForTooltip();
}

void Window::removeTooltip()
{
    ReadLockHold hold(m_windowLock);
    if (m_rootView)
        m_rootView->removeTooltip();
}

void Window::processTooltip()
{
    RootView* root = rootView();
    bool shown = root && !root->tooltipClock().isStopped();
    if (tooltipTimer().elapsed() <= tooltipRestSeconds && !shown)
        return;
    ReadLockHold hold(m_windowLock);
    if (!m_rootView)
        return;
    if (!m_rootView->tooltipClock().isStopped() && m_rootView->tooltipClock().elapsed() > tooltipShowSeconds)
        removeTooltip();
    if (keyWindow())
        timeForTooltip();
}

void Window::startTextEdit(TextInputClientProtocole* client)
{
    m_textInputClient = client;
    if (m_nsWindow)
        followTextInputWish(m_nsWindow->sdlWindow(), client != nullptr);
    updateTextInputRect();
}

void Window::endTextEdit()
{
    // Whatever the input method was composing is abandoned with the edit.
    if (m_textInputClient)
        SDL_ClearComposition();
    m_textInputClient = nullptr;
    if (m_nsWindow)
        followTextInputWish(m_nsWindow->sdlWindow(), false);
}

void Window::updateTextInputRect()
{
    TextInputClientProtocole* client = m_textInputClient;
    if (!client)
        return;
    Rectangle r;
    {
        WriteLockHold frameHold(View::setFrameLock());
        WriteLockHold structHold(View::structLock());
        int start = 0;
        int end = 0;
        client->selectedRange(start, end);
        r = client->firstRectForCharacterRange(start, end);
    }
    SDL_Rect area { int(r.left), int(r.top), int(r.right - r.left), int(r.bottom - r.top) };
    SDL_SetTextInputRect(&area);
}

} // namespace orvel
