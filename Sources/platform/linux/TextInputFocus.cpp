#include "platform/linux/TextInputFocus.h"

namespace orvel {

void followTextInputWish(SDL_Window* window, bool editing)
{
    SDL_Window* focused = SDL_GetKeyboardFocus();
    if (focused && focused != window)
        return;
    if (editing == (SDL_IsTextInputActive() == SDL_TRUE))
        return;
    if (editing)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
}

} // namespace orvel
