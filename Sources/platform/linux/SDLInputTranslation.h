#pragma once

#include "core/String.h"

#include <SDL2/SDL.h>

// How SDL's input reads in the framework's terms: modifier bits, key names and characters,
// wheel deltas, and the code-point positions of composed text as UTF-16 positions.

namespace orvel {

// Ctrl stands for Command, Alt for Option, Super for Control.
int modifiersFromSDL(Uint16 keymod);

// The framework's name of a key ("UPARROW", "F12", "RETURN" ...), or empty when the key
// stands for a character or for nothing (modifier keys).
String keyNameForSDLKey(SDL_Keycode);

// The character a key types, with Shift applied to it as a US keyboard would; 0 when the
// key types none. Used when no text comes from the input method for the key.
uint32_t keyCharacterForSDLKey(SDL_Keycode, int modifiers);

// The key field of a key event: the key's name, else its character, else empty.
String keyStringForSDLKey(SDL_Keycode, int modifiers);

// A String of one code point (a surrogate pair beyond the basic plane).
String stringOfCodePoint(uint32_t codePoint);

// The native deltas times 4 in the framework's directions: positive x scrolls left, as it
// did on the original platform, and a flipped wheel is turned back.
void wheelDeltas(const SDL_MouseWheelEvent&, double& deltaX, double& deltaY);

// The UTF-16 index of the code point at `codePoints` in text (the length past the end).
int utf16IndexOfCodePoint(const String& text, int codePoints);

} // namespace orvel
