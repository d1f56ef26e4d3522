/*
 * Switches SDL's text input on or off to match a window's wish, unless another window of the
 * program has the focus or the state already matches.
 */
#include "platform/linux/TextInputFocus.h"

#include "platform/linux/SdlLibrary.h"

namespace orvel {

void followTextInputWish(SDL_Window* window, bool editing)
{
    SDL_Window* focused = sdl().SDL_GetKeyboardFocus();
    if (focused && focused != window)
        return;
    if (editing == (sdl().SDL_IsTextInputActive() == SDL_TRUE))
        return;
    if (editing)
        sdl().SDL_StartTextInput();
    else
        sdl().SDL_StopTextInput();
}

} // namespace orvel
