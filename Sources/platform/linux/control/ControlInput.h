#pragma once

#include <cstddef>

namespace orvel {

// The control channel's input: keys, typed text, mouse clicks, drags and wheel turns at
// window points, files dropped on a window and the window manager's close request, all
// pushed into SDL's event queue as the desktop would send them. A request's input runs in
// steps, one per main tick, after the steps of the requests before it. Main thread.
class ControlInput {
public:
    static void addCommands();
    // Each main tick: the next step; with none left, the modifier keys are let go.
    static void tick();
    // Steps not run yet.
    static size_t pendingSteps();
};

} // namespace orvel
