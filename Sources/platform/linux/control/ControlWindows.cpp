/*
 * Finds the window a request means and describes windows as JSON. Both the "windows" command and
 * windowOf number windows by their place in liveWindows, so an index from one answer fits a later
 * request as long as no window before it has died. The list is copied under the global lock and
 * then walked without it.
 */
#include "platform/linux/control/ControlWindows.h"

#include "platform/linux/OrvelNSWindow.h"
#include "platform/linux/Window.h"
#include "platform/linux/control/ControlCommands.h"

#include <mutex>

namespace orvel {

namespace {

// The live windows, in creation order.
std::vector<Window*> liveWindows()
{
    std::lock_guard guard(Window::globalLock());
    std::vector<Window*> windows;
    for (Window* window : Window::windowList()) {
        // Dead windows take no index: of three windows, the last moves from 2 to 1 once the first
        // is dead.
        if (!window->isDead())
            windows.push_back(window);
    }
    return windows;
}

Window* frontWindow()
{
    std::lock_guard guard(Window::globalLock());
    return Window::frontWindow();
}

nlohmann::json describe(Window& window, int index, Window* front)
{
    SDL_Window* native = window.nativeWindow() ? window.nativeWindow()->sdlWindow() : nullptr;
    // SDL gives no window the ID 0, so 0 marks a window without a native one.
    return { { "index", index }, { "id", native ? SDL_GetWindowID(native) : 0 },
        { "title", native ? SDL_GetWindowTitle(native) : "" }, { "frame", ControlWindows::rectangle(window.frame()) },
        { "visible", window.visible() }, { "front", &window == front },
        { "hasRootView", window.rootView() != nullptr } };
}

} // namespace

nlohmann::json ControlWindows::rectangle(const Rectangle& r)
{
    // Sizes come from the edges: left 10 and right 110 give width 100.
    return { { "x", r.left }, { "y", r.top }, { "width", r.right - r.left }, { "height", r.bottom - r.top } };
}

Window& ControlWindows::windowOf(const nlohmann::json& request)
{
    std::vector<Window*> windows = liveWindows();
    if (request.contains("window")) {
        int index = controlField<int>(request, "window");
        // The sign is tested before the cast to size_t below, which would turn -1 into a huge
        // index.
        if (index < 0 || index >= int(windows.size()))
            throw ControlError("no window " + std::to_string(index));
        return *windows[size_t(index)];
    }
    if (Window* front = frontWindow())
        return *front;
    // Walks backwards, so the newest visible window wins.
    for (auto window = windows.rbegin(); window != windows.rend(); ++window) {
        if ((*window)->visible())
            return **window;
    }
    throw ControlError("no window");
}

int ControlWindows::nativeWindowCount()
{
    int count = 0;
    for (Window* window : liveWindows())
        count += window->nativeWindow() != nullptr;
    return count;
}

void ControlWindows::addCommands()
{
    ControlCommands::add("windows", [](const nlohmann::json&) {
        // Read once, so every entry is compared with the same front window.
        Window* front = frontWindow();
        nlohmann::json all = nlohmann::json::array();
        int index = 0;
        for (Window* window : liveWindows())
            all.push_back(describe(*window, index++, front));
        return all;
    });
}

} // namespace orvel
