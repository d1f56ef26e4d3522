/*
 * Sets one of four system cursors, or hides and shows the pointer, through SDL; each call first
 * checks that SDL's video subsystem is up.
 */
#include "platform/linux/OrvelCursor.h"

#include "platform/linux/SdlLibrary.h"

#include <SDL.h>

#include <array>

namespace orvel {

namespace {

// Indexed by the Shape values, so the order must match them: ResizeUpDown, 3, picks
// SDL_SYSTEM_CURSOR_SIZENS.
constexpr std::array<SDL_SystemCursor, 4> systemCursors {
    SDL_SYSTEM_CURSOR_ARROW,
    SDL_SYSTEM_CURSOR_IBEAM,
    SDL_SYSTEM_CURSOR_SIZEWE,
    SDL_SYSTEM_CURSOR_SIZENS,
};

bool videoIsRunning()
{
    return sdl().SDL_WasInit(SDL_INIT_VIDEO) != 0;
}

} // namespace

void OrvelCursor::set(int shape)
{
    if (shape < 0 || shape >= int(systemCursors.size()) || !videoIsRunning())
        return;
    // Made once and kept: SDL_SetCursor keeps using the cursor it was given.
    static std::array<SDL_Cursor*, systemCursors.size()> cursors {};
    SDL_Cursor*& cursor = cursors[size_t(shape)];
    // A failed creation leaves the slot null, so the next call for that shape tries again.
    if (!cursor)
        cursor = sdl().SDL_CreateSystemCursor(systemCursors[size_t(shape)]);
    if (cursor)
        sdl().SDL_SetCursor(cursor);
}

void OrvelCursor::hide()
{
    if (videoIsRunning())
        sdl().SDL_ShowCursor(SDL_DISABLE);
}

void OrvelCursor::show()
{
    if (videoIsRunning())
        sdl().SDL_ShowCursor(SDL_ENABLE);
}

} // namespace orvel
