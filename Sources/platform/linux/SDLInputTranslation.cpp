/*
 * Translates SDL's keys, modifiers, wheel movement and text positions into the framework's values,
 * without keeping any state. For a key event, keyStringForSDLKey tries the table of names first,
 * then the character lookup, and turns the code point found into UTF-16. The order of the checks
 * matters, because many SDL key codes are scancodes with a marker bit and not characters.
 */
#include "platform/linux/SDLInputTranslation.h"

#include "platform/linux/Event.h"

#include <utility>

namespace orvel {

int modifiersFromSDL(Uint16 keymod)
{
    int modifiers = 0;
    // Each KMOD mask covers the left and the right key, so either one sets the modifier. Caps Lock
    // and Num Lock are ignored.
    if (keymod & KMOD_SHIFT)
        modifiers |= ShiftModifiers;
    if (keymod & KMOD_CTRL)
        modifiers |= CommandModifiers;
    if (keymod & KMOD_GUI)
        modifiers |= ControlModifier;
    if (keymod & KMOD_ALT)
        modifiers |= OptionModifier;
    return modifiers;
}

namespace {

// Searched from the top, by SDL key code. Several codes may share a name, as RETURN and RETURN2
// do. Escape, Tab, Backspace, Return and Delete have to be here: their codes are control
// characters, for which keyCharacterForSDLKey gives 0.
constexpr std::pair<SDL_Keycode, const char*> namedKeys[] = {
    { SDLK_UP, "UPARROW" },
    { SDLK_DOWN, "DOWNARROW" },
    { SDLK_LEFT, "LEFTARROW" },
    { SDLK_RIGHT, "RIGHTARROW" },
    { SDLK_F1, "F1" },
    { SDLK_F2, "F2" },
    { SDLK_F3, "F3" },
    { SDLK_F4, "F4" },
    { SDLK_F5, "F5" },
    { SDLK_F6, "F6" },
    { SDLK_F7, "F7" },
    { SDLK_F8, "F8" },
    { SDLK_F9, "F9" },
    { SDLK_F10, "F10" },
    { SDLK_F11, "F11" },
    { SDLK_F12, "F12" },
    { SDLK_F13, "F13" },
    { SDLK_F14, "F14" },
    { SDLK_F15, "F15" },
    { SDLK_INSERT, "INSERT" },
    // SDL's DELETE is the forward delete; its BACKSPACE the backward one.
    { SDLK_DELETE, "DELETE" },
    { SDLK_HOME, "HOME" },
    { SDLK_END, "END" },
    { SDLK_PAGEUP, "PAGEUP" },
    { SDLK_PAGEDOWN, "PAGEDOWN" },
    { SDLK_PRINTSCREEN, "PRINTSCREEN" },
    { SDLK_SCROLLLOCK, "SCROLLLOCK" },
    { SDLK_PAUSE, "PAUSE" },
    { SDLK_SYSREQ, "SYSREQ" },
    { SDLK_CANCEL, "BREAK" },
    { SDLK_STOP, "STOP" },
    { SDLK_MENU, "MENU" },
    { SDLK_APPLICATION, "MENU" },
    { SDLK_CLEAR, "CLEARLINE" },
    { SDLK_PRIOR, "PREV" },
    { SDLK_SELECT, "SELECT" },
    { SDLK_EXECUTE, "EXECUTE" },
    { SDLK_UNDO, "UNDO" },
    { SDLK_AGAIN, "REDO" },
    { SDLK_FIND, "FIND" },
    { SDLK_HELP, "HELP" },
    { SDLK_MODE, "MODESWITCH" },
    { SDLK_ESCAPE, "ESCAPE" },
    { SDLK_TAB, "TAB" },
    { SDLK_BACKSPACE, "BACKSPACE" },
    { SDLK_RETURN, "RETURN" },
    { SDLK_RETURN2, "RETURN" },
    { SDLK_KP_ENTER, "ENTER" },
};

// F16 and up have no name: their key is the private-use character the original platform
// gave them.
constexpr uint32_t firstUnnamedFunctionKey = 0xF713;

// Keypad codes carry SDL's scancode bit, so they need this table to yield a character. Shift does
// not change them.
constexpr std::pair<SDL_Keycode, char> keypadCharacters[] = {
    { SDLK_KP_0, '0' },
    { SDLK_KP_1, '1' },
    { SDLK_KP_2, '2' },
    { SDLK_KP_3, '3' },
    { SDLK_KP_4, '4' },
    { SDLK_KP_5, '5' },
    { SDLK_KP_6, '6' },
    { SDLK_KP_7, '7' },
    { SDLK_KP_8, '8' },
    { SDLK_KP_9, '9' },
    { SDLK_KP_PERIOD, '.' },
    { SDLK_KP_PLUS, '+' },
    { SDLK_KP_MINUS, '-' },
    { SDLK_KP_MULTIPLY, '*' },
    { SDLK_KP_DIVIDE, '/' },
    { SDLK_KP_EQUALS, '=' },
};

char shiftedASCII(char c)
{
    if (c >= 'a' && c <= 'z')
        return char(c - 'a' + 'A');
    // The two strings run in parallel and must keep the same length and order: '2' at index 1
    // becomes '@'.
    static constexpr char plain[] = "1234567890-=[]\\;',./`";
    static constexpr char shifted[] = "!@#$%^&*()_+{}|:\"<>?~";
    for (size_t i = 0; plain[i]; ++i) {
        if (plain[i] == c)
            return shifted[i];
    }
    // A character without a shifted form, such as a space, stays as it is.
    return c;
}

} // namespace

String keyNameForSDLKey(SDL_Keycode key)
{
    for (const auto& [code, name] : namedKeys) {
        if (code == key)
            return String(name);
    }
    return {};
}

uint32_t keyCharacterForSDLKey(SDL_Keycode key, int modifiers)
{
    // Has to come before the scancode test below, which would return 0 for these keys. F16 gives
    // 0xF713 and F24, eight further on, 0xF71B.
    if (key >= SDLK_F16 && key <= SDLK_F24)
        return firstUnnamedFunctionKey + uint32_t(key - SDLK_F16);
    for (const auto& [code, character] : keypadCharacters) {
        if (code == key)
            return uint32_t(character);
    }
    // Other keys without a character live in the scancode range.
    if (key & SDLK_SCANCODE_MASK)
        return 0;
    // Control codes type nothing. SDL_Keycode is signed, so this also stops unknown (0) and
    // negative codes.
    if (key < 0x20 || key == 0x7F)
        return 0;
    // Shift is applied to ASCII alone; a key such as 0xE9 keeps its unshifted character.
    if (key < 0x80 && (modifiers & ShiftModifiers))
        return uint32_t(shiftedASCII(char(key)));
    return uint32_t(key);
}

String stringOfCodePoint(uint32_t codePoint)
{
    if (codePoint < 0x10000) {
        uint16_t unit = uint16_t(codePoint);
        return String(&unit, 1);
    }
    // For 0x1F600, v is 0xF600: the upper bits give 0xD83D and the lower ten 0xDE00.
    uint32_t v = codePoint - 0x10000;
    uint16_t pair[2] = { uint16_t(0xD800 + (v >> 10)), uint16_t(0xDC00 + (v & 0x3FF)) };
    return String(pair, 2);
}

String keyStringForSDLKey(SDL_Keycode key, int modifiers)
{
    String name = keyNameForSDLKey(key);
    if (!name.isEmpty())
        return name;
    uint32_t character = keyCharacterForSDLKey(key, modifiers);
    return character ? stringOfCodePoint(character) : String();
}

void wheelDeltas(const SDL_MouseWheelEvent& wheel, double& deltaX, double& deltaY)
{
    // The precise values keep the fractions of a step that the event's integer fields drop.
    double x = double(wheel.preciseX);
    double y = double(wheel.preciseY);
    if (wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
        x = -x;
        y = -y;
    }
    // SDL counts right as positive, hence the sign change on x alone: an unflipped step of x = 1,
    // y = 1 gives -4 and 4.
    deltaX = -x * 4.0;
    deltaY = y * 4.0;
}

int utf16IndexOfCodePoint(const String& text, int codePoints)
{
    int index = 0;
    for (int seen = 0; seen < codePoints && index < text.length(); ++seen) {
        uint16_t unit = text.unitAt(index);
        // A high surrogate as the last unit counts as one, so the index never passes the length.
        // With one plain letter before a surrogate pair, two code points give index 1 + 2 = 3.
        bool pair = unit >= 0xD800 && unit < 0xDC00 && index + 1 < text.length();
        index += pair ? 2 : 1;
    }
    return index;
}

} // namespace orvel
