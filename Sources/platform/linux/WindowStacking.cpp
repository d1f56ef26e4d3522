#include "platform/linux/WindowStacking.h"

#include "platform/linux/OwnXConnection.h"
#include "platform/linux/SdlLibrary.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace orvel {

namespace {

// The child of the root that holds the window: its window manager's frame, or itself.
::Window topLevelOf(Display* display, ::Window window)
{
    while (true) {
        ::Window root = None;
        ::Window parent = None;
        ::Window* children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display, window, &root, &parent, &children, &count))
            return None;
        if (children)
            XFree(children);
        if (parent == root || parent == None)
            return window;
        window = parent;
    }
}

// A window that went meanwhile is no fault of the query's: it answers that it cannot tell.
int ignoreError(Display*, XErrorEvent*) { return 0; }

} // namespace

bool WindowStacking::isTopmostAt(SDL_Window* window, int x, int y)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !sdl().SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return true;
    OwnXConnection connection;
    Display* display = connection.display();
    if (!display)
        return true;
    ::Window own = info.info.x11.window;
    ::Window root = DefaultRootWindow(display);
    int rootX = 0;
    int rootY = 0;
    // The topmost mapped child of the root at the point whose input shape holds it: the
    // window that other programs' drag sources find there too.
    ::Window topmost = None;
    XErrorHandler previous = XSetErrorHandler(ignoreError);
    // A window that is not on the screen has nothing over it: its drags are the program's own.
    XWindowAttributes attributes {};
    bool shown = XGetWindowAttributes(display, own, &attributes) && attributes.map_state == IsViewable;
    bool found = shown && XTranslateCoordinates(display, own, root, x, y, &rootX, &rootY, &topmost);
    ::Window ours = found ? topLevelOf(display, own) : None;
    XSync(display, False);
    XSetErrorHandler(previous);
    return ours == None || topmost == None || topmost == ours;
}

} // namespace orvel
