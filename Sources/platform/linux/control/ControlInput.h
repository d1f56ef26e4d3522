#pragma once

namespace orvel {

// The control channel's input: keys, typed text, mouse clicks, drags and wheel turns at
// window points, files dropped on a window and the window manager's close request, all
// pushed into SDL's event queue as the desktop would send them. Main thread.
class ControlInput {
public:
    static void addCommands();
    // Each main tick: the modifier keys a request held are let go once its events were
    // handled.
    static void tick();
};

} // namespace orvel
