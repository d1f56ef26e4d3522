#pragma once

namespace orvel {

// The host's mouse cursors, through SDL. Main thread only; before SDL's video starts every
// call does nothing.
class OrvelCursor {
public:
    enum Shape : int {
        Arrow = 0,
        IBeam = 1,
        ResizeLeftRight = 2,
        ResizeUpDown = 3,
    };

    // Any other value does nothing.
    static void set(int shape);
    static void hide();
    static void show();
};

} // namespace orvel
