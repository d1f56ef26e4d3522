/*
 * Asks the X server for the pointer over a connection of this program's own and translates its
 * button mask to SDL's; where that gives no answer, SDL's own state is returned.
 */
#include "platform/linux/PointerState.h"

#include "platform/linux/OwnXConnection.h"
#include "platform/linux/SdlLibrary.h"

#include <SDL2/SDL.h>
#include <X11/Xlib.h>

namespace orvel {

namespace {

uint32_t sdlButtons(unsigned int mask)
{
    uint32_t buttons = 0;
    if (mask & Button1Mask)
        buttons |= SDL_BUTTON_LMASK;
    if (mask & Button2Mask)
        buttons |= SDL_BUTTON_MMASK;
    if (mask & Button3Mask)
        buttons |= SDL_BUTTON_RMASK;
    return buttons;
}

} // namespace

uint32_t PointerState::global(int& x, int& y)
{
    // Holds the connection's lock until return, the SDL fallback included.
    OwnXConnection connection;
    if (Display* display = connection.display()) {
        // The query fails on a screen the pointer is not on, so the next is tried.
        for (int screen = 0; screen < ScreenCount(display); ++screen) {
            Window root;
            Window child;
            int windowX;
            int windowY;
            unsigned int mask;
            if (XQueryPointer(display, RootWindow(display, screen), &root, &child, &x, &y, &windowX, &windowY, &mask))
                return sdlButtons(mask);
        }
    }
    return sdl().SDL_GetGlobalMouseState(&x, &y);
}

} // namespace orvel
