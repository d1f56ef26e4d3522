#pragma once

#include <SDL.h>

namespace orvel {

// Where windows of other programs lie over the program's window, as the X server stacks the
// top-level windows: a drag over such a window belongs to that program, as it would from
// any other X program, even where the window under it is the program's own.
class WindowStacking {
public:
    // Whether the window is the topmost top-level window at its point (x, y), in window
    // coordinates. True off X11, or when the server cannot tell. Main thread.
    static bool isTopmostAt(SDL_Window* window, int x, int y);
};

} // namespace orvel
