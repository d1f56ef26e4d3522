#include "platform/linux/PointerState.h"

#include <SDL2/SDL.h>
#include <X11/Xlib.h>

#include <cstring>

namespace orvel {

namespace {

// A connection of its own, opened once on the display SDL uses; null off X11.
Display* pointerDisplay()
{
    static Display* display = [] {
        const char* driver = SDL_GetCurrentVideoDriver();
        return driver && strcmp(driver, "x11") == 0 ? XOpenDisplay(nullptr) : nullptr;
    }();
    return display;
}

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
    if (Display* display = pointerDisplay()) {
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
    return SDL_GetGlobalMouseState(&x, &y);
}

} // namespace orvel
