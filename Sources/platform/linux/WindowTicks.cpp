#include "platform/linux/WindowTicks.h"
#include "platform/linux/OrvelOpenGLView.h"
#include "platform/linux/Window.h"
#include "ui/RootView.h"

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
    std::lock_guard guard(Window::globalLock());
    return Window::frontWindow() != nullptr;
}

void minimizeFrontWindow()
{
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
    std::lock_guard guard(Window::globalLock());
    return Window::windowForSDLID(id);
}

} // namespace

// Until input routing arrives the windows take only what keeps them whole: redraws the system
// asks for, and the moves and resizes that a title bar or a grip started.
void windowsHandleEvent(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED) {
            if (Window* window = windowOf(event.window.windowID)) {
                if (RootView* root = window->rootView())
                    root->refresh();
            }
        }
        break;
    case SDL_MOUSEMOTION:
        if (Window* window = windowOf(event.motion.windowID)) {
            OrvelOpenGLView* view = window->nativeView();
            if (view && (view->isDragging() || view->isResizing()))
                view->mouseDragged(OrvelOpenGLView::pointerLocation());
        }
        break;
    case SDL_MOUSEBUTTONUP:
        if (Window* window = windowOf(event.button.windowID)) {
            if (OrvelOpenGLView* view = window->nativeView())
                view->mouseUp();
        }
        break;
    default:
        break;
    }
}

} // namespace orvel
