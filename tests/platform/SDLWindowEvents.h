#pragma once

#include "platform/linux/OrvelNSWindow.h"
#include "platform/linux/Window.h"
#include "platform/linux/WindowTicks.h"

#include <SDL2/SDL.h>

namespace orvel::test {

// Synthetic input for a test's window. Events go through SDL's queue and then the host's
// dispatch, as the main loop does it; whatever the display server adds meanwhile (focus,
// exposure) passes the same way.
class SDLWindowEvents {
protected:
    uint32_t windowID() { return SDL_GetWindowID(window->nativeWindow()->sdlWindow()); }

    void push(SDL_Event event)
    {
        SDL_PushEvent(&event);
        drain();
    }

    static void drain()
    {
        SDL_Event event;
        while (SDL_PollEvent(&event))
            windowsHandleEvent(event);
    }

    void button(bool down, int sdlButton, int x, int y)
    {
        SDL_Event e {};
        e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
        e.button.windowID = windowID();
        e.button.button = Uint8(sdlButton);
        e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
        push(e);
    }

    void motion(int x, int y, Uint32 buttons)
    {
        SDL_Event e {};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = windowID();
        e.motion.state = buttons;
        e.motion.x = x;
        e.motion.y = y;
        push(e);
    }

    Window* window { nullptr };
};

} // namespace orvel::test
