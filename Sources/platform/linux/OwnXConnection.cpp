/*
 * Lends out one X connection, opened on first use, under a lock held for each object's lifetime.
 */
#include "platform/linux/OwnXConnection.h"

#include "platform/linux/SdlLibrary.h"

#include <SDL2/SDL.h>
#include <X11/Xlib.h>

#include <cstring>

namespace orvel {

namespace {

std::mutex& connectionLock()
{
    static std::mutex* lock = new std::mutex;
    return *lock;
}

} // namespace

OwnXConnection::OwnXConnection()
    : m_hold(connectionLock())
{
    // The first construction settles the result for the whole run, null included.
    static Display* opened = [] {
        const char* driver = sdl().SDL_GetCurrentVideoDriver();
        return driver && strcmp(driver, "x11") == 0 ? XOpenDisplay(nullptr) : nullptr;
    }();
    m_display = opened;
}

} // namespace orvel
