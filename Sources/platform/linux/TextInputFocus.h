#pragma once

#include <SDL2/SDL.h>

namespace orvel {

// SDL's text input, and with it the input method, runs only while a text field of the window
// with the keyboard focus edits. SDL starts it with the video; left running, an input method
// composes over the keys meant for views and shortcuts.
//
// A window's wish counts when it has the keyboard focus or when no window of the program has it
// (the focus still to come, or with another program): a field edits (true) or stops (false), the
// window gains the focus (whether a field of it edits) or loses it (false).
void followTextInputWish(SDL_Window*, bool editing);

} // namespace orvel
