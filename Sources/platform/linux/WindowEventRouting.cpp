// The routing half of Window: which events reach the content, and when.

#include "core/RWLockGuards.h"
#include "platform/linux/Event.h"
#include "platform/linux/OrvelNSWindow.h"
#include "platform/linux/SdlLibrary.h"
#include "platform/linux/TextInputClientProtocole.h"
#include "platform/linux/TextInputFocus.h"
#include "platform/linux/Window.h"
#include "platform/linux/WindowContent.h"
#include "platform/linux/WindowKeyEventSpy.h"
#include "render/RenderLock.h"

#include <SDL2/SDL.h>

namespace orvel {

namespace {

constexpr double tooltipRestSeconds = 2.0;
constexpr double tooltipShowSeconds = 2.0;

// Anything that is neither right nor middle counts as 0, so press and release of one button map to
// the same number.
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

} // namespace

Timer& Window::tooltipTimer()
{
    // Allocated once and never destroyed, so events that arrive during program exit still find a
    // valid timer.
    static Timer& timer = *new Timer;
    return timer;
}

void Window::handleEvent(Event& event)
{
    // The range test relies on the order of the event type values; what passes it and matches no
    // mouse case below is treated as a key.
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
    if (!m_content)
        return;
    m_content->pointerMoved(x, y);
    m_content->interceptMouseEvent(event);
}

void Window::mouseDownEvent(Event& event)
{
    {
        ReadLockHold hold(m_windowLock);
        if (m_content) {
            // A copy is released, so the new press keeps its own type. mouseUpEvent takes
            // m_windowLock for reading again while this hold lasts.
            if (m_leftButtonDown && event.type == LeftMouseDown) {
                // The release of the previous press never came: make it good first.
                Event release = event;
                release.type = LeftMouseUp;
                mouseUpEvent(release);
            }
            if (!m_content->interceptMouseEvent(event)) {
                // Interceptors have already seen the press as a left one. The rewritten type also
                // steers the bookkeeping below: a Control-click stores button 1 and leaves
                // m_leftButtonDown false.
                m_controlClick = event.type == LeftMouseDown && (event.modifiers & ControlModifier);
                if (m_controlClick)
                    event.type = RightMouseDown;
                m_content->deliverPress(event);
            }
        }
    }
    if (event.type == LeftMouseDown)
        m_leftButtonDown = true;
    // Recorded even when an interceptor took the press, so that the matching release finds its
    // button to erase.
    m_pressedButtons.insert(buttonOf(event.type));
}

void Window::mouseUpEvent(Event& event)
{
    ReadLockHold hold(m_windowLock);
    bool deliver = false;
    if (m_content) {
        // An interceptor that takes the release only clears deliver: the drag is still ended, the
        // button still erased and the content still told.
        deliver = !m_content->interceptMouseEvent(event);
        dragRelease(int(event.x), int(event.y));
    }
    // Undoes the pairing made at the press: the left release becomes a right one, so button 1 is
    // erased, not 0, and the set can become empty.
    if (m_controlClick && event.type == LeftMouseUp) {
        event.type = RightMouseUp;
        m_controlClick = false;
    }
    m_pressedButtons.erase(buttonOf(event.type));
    if (event.type == LeftMouseUp)
        m_leftButtonDown = false;
    if (!m_content)
        return;
    m_content->deliverRelease(event, deliver);
    // With left and right held the set is {0, 1}; releasing left leaves {1}, and the view keeps
    // the mouse until right is released too.
    if (m_pressedButtons.empty())
        m_content->letMouseGo();
}

void Window::mouseDragEvent(Event& event)
{
    ReadLockHold hold(m_windowLock);
    if (!m_content || m_content->interceptMouseEvent(event))
        return;
    // Runs before the check below, because a drag in progress takes the movement itself and no
    // view gets it as an ordinary drag.
    dragUpdate(int(event.x), int(event.y));
    // A Control-click is a right click: its drag reaches no view.
    if (m_content->dragInProgress() || !m_leftButtonDown || m_controlClick)
        return;
    m_content->deliverDrag(event);
}

void Window::mouseScrollWheelEvent(Event& event)
{
    ReadLockHold hold(m_windowLock);
    if (!m_content || m_content->interceptMouseEvent(event))
        return;
    m_content->deliverScroll(event);
}

void Window::keyEvent(Event& event)
{
    {
        // The spies have their own lock, let go before the window lock is taken. They run first
        // and cannot hold the key back from the content.
        ReadLockHold spyHold(m_keySpyLock);
        // The next spy is looked up before each call, so that a spy may leave from inside it.
        for (auto it = m_keySpies.begin(); it != m_keySpies.end();) {
            WindowKeyEventSpy* spy = *it;
            ++it;
            spy->spyKeyEvent(event);
        }
    }
    ReadLockHold hold(m_windowLock);
    if (m_content)
        m_content->deliverKey(event);
}

bool Window::interceptKeyEvent(Event& event)
{
    ReadLockHold hold(m_windowLock);
    return m_content && m_content->interceptKey(event);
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
    if (m_content)
        m_content->timeForTooltip();
}

void Window::removeTooltip()
{
    ReadLockHold hold(m_windowLock);
    if (m_content)
        m_content->removeTooltip();
}

void Window::processTooltip()
{
    WindowContent* shown = content();
    // A stopped tooltip clock means that no tooltip is on screen.
    bool showing = shown && !shown->tooltipClock().isStopped();
    // At 1.5 seconds of rest with nothing shown this returns; at 2.1 it goes on. A shown tooltip
    // always passes, so that its own time can run out.
    if (tooltipTimer().elapsed() <= tooltipRestSeconds && !showing)
        return;
    ReadLockHold hold(m_windowLock);
    if (!m_content)
        return;
    if (!m_content->tooltipClock().isStopped() && m_content->tooltipClock().elapsed() > tooltipShowSeconds)
        removeTooltip();
    if (keyWindow())
        timeForTooltip();
}

void Window::startTextEdit(TextInputClientProtocole* client)
{
    // Stored first, because updateTextInputRect reads the member and does nothing when it is null.
    m_textInputClient = client;
    if (m_nsWindow)
        followTextInputWish(m_nsWindow->sdlWindow(), client != nullptr);
    updateTextInputRect();
}

void Window::endTextEdit()
{
    // Whatever the input method was composing is abandoned with the edit.
    if (m_textInputClient)
        sdl().SDL_ClearComposition();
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
        // Both locks are held for writing while the client works out its selection, frame lock
        // first; code that takes both must keep that order or risk a deadlock. The block releases
        // them before SDL is called.
        WriteLockHold frameHold(viewFrameLock());
        WriteLockHold structHold(viewStructureLock());
        int start = 0;
        int end = 0;
        client->selectedRange(start, end);
        r = client->firstRectForCharacterRange(start, end);
    }
    // Edges become origin and size, each cut to whole numbers: left 10.6 and right 30.2 give x 10
    // and width 19.
    SDL_Rect area { int(r.left), int(r.top), int(r.right - r.left), int(r.bottom - r.top) };
    sdl().SDL_SetTextInputRect(&area);
}

} // namespace orvel
