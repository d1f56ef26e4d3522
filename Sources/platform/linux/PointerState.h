#pragma once

#include <cstdint>

namespace orvel {

// Where the pointer is on the screens and which buttons are down, as the X server has them
// now. SDL's global mouse state is cached from XInput2's raw events, which X does not send
// while a button holds the pointer grabbed, so during a press it tells where the press
// began: a window moved or resized from its title bar or grip would not follow. Main thread.
class PointerState {
public:
    // Screen coordinates; the buttons as SDL's masks (SDL_BUTTON_LMASK...).
    static uint32_t global(int& x, int& y);
};

} // namespace orvel
