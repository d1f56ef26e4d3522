/*
 * Passes the host's ticks, front window commands and SDL events on to the windows. An event is
 * matched to its window by SDL id: window events update drawing, text input and keyboard focus
 * here, while input events go to the window's view. The window list is read under
 * Window::globalLock().
 */
#include "platform/linux/WindowTicks.h"
#include "platform/linux/OrvelOpenGLView.h"
#include "platform/linux/SdlLibrary.h"
#include "platform/linux/TextInputFocus.h"
#include "platform/linux/Window.h"
#include "platform/linux/WindowContent.h"

#include <mutex>

namespace orvel {

void windowsMainThreadTick()
{
    Window::mainThreadPeriodical();
}

void windowsRenderThreadTick()
{
    Window::renderThreadPeriodical();
}

bool hasFrontWindow()
{
    // The answer holds only while the lock is held, so minimizeFrontWindow and zoomFrontWindow
    // look the window up again for themselves.
    std::lock_guard guard(Window::globalLock());
    return Window::frontWindow() != nullptr;
}

void minimizeFrontWindow()
{
    // The lock covers both the lookup and the call, so minimize() runs with it held.
    std::lock_guard guard(Window::globalLock());
    if (Window* window = Window::frontWindow())
        window->minimize();
}

void zoomFrontWindow()
{
    std::lock_guard guard(Window::globalLock());
    if (Window* window = Window::frontWindow())
        window->zoom();
}

namespace {

Window* windowOf(uint32_t id)
{
    // The lock is released on return and does not protect the pointer afterwards; callers must be
    // on the main thread, where windows are deleted.
    std::lock_guard guard(Window::globalLock());
    return Window::windowForSDLID(id);
}

} // namespace

namespace {

// The window an SDL input event belongs to; 0 for other events.
uint32_t inputWindowID(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        return event.button.windowID;
    case SDL_MOUSEMOTION:
        return event.motion.windowID;
    case SDL_MOUSEWHEEL:
        return event.wheel.windowID;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        return event.key.windowID;
    case SDL_TEXTINPUT:
        return event.text.windowID;
    case SDL_TEXTEDITING:
        return event.edit.windowID;
    case SDL_DROPBEGIN:
    case SDL_DROPFILE:
    case SDL_DROPTEXT:
    case SDL_DROPCOMPLETE:
        return event.drop.windowID;
    default:
        return 0;
    }
}

// SDL gives the receiver of a dropped file or text the string to free.
void freeDroppedString(const SDL_Event& event)
{
    // For SDL_DROPTEXT the same field holds the text. Begin and complete events carry no string to
    // free.
    if (event.type == SDL_DROPFILE || event.type == SDL_DROPTEXT)
        sdl().SDL_free(event.drop.file);
}

void routeToWindow(const SDL_Event& event)
{
    uint32_t id = inputWindowID(event);
    if (!id)
        return;
    // Routed without the window list's lock: only the main tick, on this thread, deletes
    // windows.
    if (Window* window = windowOf(id)) {
        if (OrvelOpenGLView* view = window->nativeView())
            view->handleInputEvent(event);
    }
}

} // namespace

void windowsHandleEvent(const SDL_Event& event)
{
    if (event.type == SDL_WINDOWEVENT) {
        // After these events the window's buffers may lack the earlier picture, so redrawing only
        // the changed parts would not be enough.
        bool buffersMayBeNew = event.window.event == SDL_WINDOWEVENT_EXPOSED
            || event.window.event == SDL_WINDOWEVENT_SHOWN || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED;
        if (buffersMayBeNew) {
            if (Window* window = windowOf(event.window.windowID))
                window->drawWholeOverNextSwaps();
        }
        bool gained = event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED;
        if (gained || event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
            if (Window* window = windowOf(event.window.windowID)) {
                // Losing focus always passes false; gaining it passes true only if the window has
                // a text input client.
                followTextInputWish(
                    sdl().SDL_GetWindowFromID(event.window.windowID), gained && window->textInputClient());
                if (OrvelOpenGLView* view = window->nativeView(); view && !gained)
                    view->keyboardFocusLost();
            }
        }
        return;
    }
    routeToWindow(event);
    // Must come after routing, since the view reads the string while handling the event. It also
    // runs when no window took the drop, so the string is freed either way.
    freeDroppedString(event);
}

} // namespace orvel
