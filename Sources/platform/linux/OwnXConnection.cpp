#include "platform/linux/OwnXConnection.h"

#include <SDL2/SDL.h>
#include <X11/Xlib.h>

#include <cstring>

namespace orvel {

Display* ownXConnection()
{
    static Display* display = [] {
        const char* driver = SDL_GetCurrentVideoDriver();
        return driver && strcmp(driver, "x11") == 0 ? XOpenDisplay(nullptr) : nullptr;
    }();
    return display;
}

} // namespace orvel
