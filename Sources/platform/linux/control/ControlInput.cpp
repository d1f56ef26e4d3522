#include "platform/linux/control/ControlInput.h"

#include "platform/linux/OrvelNSWindow.h"
#include "platform/linux/SDLInputTranslation.h"
#include "platform/linux/Window.h"
#include "platform/linux/control/ControlCommands.h"
#include "platform/linux/control/ControlWindows.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <deque>
#include <functional>

namespace orvel {

namespace {

// One tick's share of a request's input: the events it pushes are handled before the next
// tick runs the next step, so that what reads the pointer's position between two events (a
// window moved or resized by a drag) finds it where the events say.
struct Step {
    SDL_Keymod modifiers;
    std::function<void()> run;
};

std::deque<Step> steps;
bool modifiersHeld = false;

// The modifiers stay held while the step's events are handled, for the handlers that read
// the keyboard's state rather than their event's.
void runFirstStep()
{
    Step step = std::move(steps.front());
    steps.pop_front();
    SDL_SetModState(step.modifiers);
    modifiersHeld = true;
    try {
        step.run();
    } catch (const ControlError& error) {
        fprintf(stderr, "Control channel: %s\n", error.what());
    }
}

// After the steps of earlier requests; the first runs at once when none waits.
void enqueue(std::vector<Step> added)
{
    bool idle = steps.empty();
    for (Step& step : added)
        steps.push_back(std::move(step));
    if (idle && !steps.empty())
        runFirstStep();
}

void enqueue(SDL_Keymod modifiers, std::function<void()> run) { enqueue({ Step { modifiers, std::move(run) } }); }

SDL_Window& nativeOf(Window& window)
{
    if (!window.nativeWindow() || !window.nativeWindow()->sdlWindow())
        throw ControlError("the window has no native window");
    return *window.nativeWindow()->sdlWindow();
}

Uint32 windowIDOf(const nlohmann::json& request)
{
    return SDL_GetWindowID(&nativeOf(ControlWindows::windowOf(request)));
}

// "modifiers": any of "ctrl", "shift", "alt", "super".
SDL_Keymod modifiersOf(const nlohmann::json& request)
{
    int mods = KMOD_NONE;
    for (const std::string& name : controlField<std::vector<std::string>>(request, "modifiers", {})) {
        if (name == "ctrl")
            mods |= KMOD_LCTRL;
        else if (name == "shift")
            mods |= KMOD_LSHIFT;
        else if (name == "alt")
            mods |= KMOD_LALT;
        else if (name == "super")
            mods |= KMOD_LGUI;
        else
            throw ControlError("unknown modifier \"" + name + "\"");
    }
    return SDL_Keymod(mods);
}

void push(SDL_Event event)
{
    event.common.timestamp = SDL_GetTicks();
    if (SDL_PushEvent(&event) < 0)
        throw ControlError(std::string("SDL_PushEvent: ") + SDL_GetError());
}

void pushText(Uint32 windowID, const std::string& text)
{
    SDL_Event event {};
    event.text.type = SDL_TEXTINPUT;
    event.text.windowID = windowID;
    SDL_strlcpy(event.text.text, text.c_str(), sizeof(event.text.text));
    push(event);
}

// A press and release; a key that types a character brings its text between them, as the
// input method does, unless Ctrl, Alt or Super is held.
void pushKey(Uint32 windowID, SDL_Keycode key, SDL_Keymod mods)
{
    SDL_Event event {};
    event.key.type = SDL_KEYDOWN;
    event.key.windowID = windowID;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = key;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    event.key.keysym.mod = Uint16(mods);
    push(event);
    int modifiers = modifiersFromSDL(Uint16(mods));
    uint32_t character = keyCharacterForSDLKey(key, modifiers);
    if (character && !(mods & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) && SDL_IsTextInputActive()
        && keyNameForSDLKey(key).isEmpty())
        pushText(windowID, stringOfCodePoint(character).asCString());
    event.key.type = SDL_KEYUP;
    event.key.state = SDL_RELEASED;
    push(event);
}

// {"key": an SDL key name ("q", "2", "Escape", "Return", "F1"...), "modifiers": [...]}
nlohmann::json key(const nlohmann::json& request)
{
    Uint32 windowID = windowIDOf(request);
    std::string name = controlField<std::string>(request, "key");
    SDL_Keycode code = SDL_GetKeyFromName(name.c_str());
    if (code == SDLK_UNKNOWN)
        throw ControlError("unknown key \"" + name + "\"");
    SDL_Keymod mods = modifiersOf(request);
    enqueue(mods, [=] { pushKey(windowID, code, mods); });
    return nullptr;
}

void typeText(Uint32 windowID, const std::string& text)
{
    for (size_t index = 0; index < text.size();) {
        unsigned char first = static_cast<unsigned char>(text[index]);
        size_t length = first < 0x80 ? 1 : first < 0xE0 ? 2 : first < 0xF0 ? 3 : 4;
        if (first >= 0x20 && first < 0x7F) {
            bool upper = first >= 'A' && first <= 'Z';
            pushKey(windowID, SDL_Keycode(upper ? first - 'A' + 'a' : first), upper ? KMOD_LSHIFT : KMOD_NONE);
        } else {
            pushText(windowID, text.substr(index, length));
        }
        index += length;
    }
}

// {"text": UTF-8}: ASCII as key presses with their text, anything else as text alone.
nlohmann::json type(const nlohmann::json& request)
{
    Uint32 windowID = windowIDOf(request);
    std::string text = controlField<std::string>(request, "text");
    enqueue(KMOD_NONE, [=] { typeText(windowID, text); });
    return nullptr;
}

Uint8 buttonOf(const nlohmann::json& request)
{
    std::string name = controlField<std::string>(request, "button", "left");
    if (name == "left")
        return SDL_BUTTON_LEFT;
    if (name == "right")
        return SDL_BUTTON_RIGHT;
    if (name == "middle")
        return SDL_BUTTON_MIDDLE;
    throw ControlError("unknown button \"" + name + "\"");
}

void pushMotion(Uint32 windowID, int x, int y, Uint32 buttons)
{
    SDL_Event event {};
    event.motion.type = SDL_MOUSEMOTION;
    event.motion.windowID = windowID;
    event.motion.state = buttons;
    event.motion.x = x;
    event.motion.y = y;
    push(event);
}

void pushButton(Uint32 windowID, int x, int y, Uint8 button, bool down, int clicks)
{
    SDL_Event event {};
    event.button.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.windowID = windowID;
    event.button.button = button;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = Uint8(clicks);
    event.button.x = x;
    event.button.y = y;
    push(event);
}

// The real pointer goes there too: a drop lands where it is.
void pointTo(Uint32 windowID, int x, int y)
{
    if (SDL_Window* native = SDL_GetWindowFromID(windowID))
        SDL_WarpMouseInWindow(native, x, y);
}

// {"x", "y", "button": "left" | "right" | "middle", "count": clicks, "modifiers": [...]}
nlohmann::json click(const nlohmann::json& request)
{
    Uint32 windowID = windowIDOf(request);
    int x = controlField<int>(request, "x");
    int y = controlField<int>(request, "y");
    Uint8 button = buttonOf(request);
    int count = controlField<int>(request, "count", 1);
    enqueue(modifiersOf(request), [=] {
        pointTo(windowID, x, y);
        pushMotion(windowID, x, y, 0);
        for (int click = 1; click <= count; ++click) {
            pushButton(windowID, x, y, button, true, click);
            pushButton(windowID, x, y, button, false, click);
        }
    });
    return nullptr;
}

// {"from": [x, y], "to": [x, y], "steps": moves between, "modifiers": [...]}: a drag with the
// left button, one move per tick, the real pointer along.
nlohmann::json drag(const nlohmann::json& request)
{
    Uint32 windowID = windowIDOf(request);
    auto from = controlField<std::array<int, 2>>(request, "from");
    auto to = controlField<std::array<int, 2>>(request, "to");
    int count = std::max(1, controlField<int>(request, "steps", 8));
    SDL_Keymod mods = modifiersOf(request);
    std::vector<Step> moves;
    moves.push_back({ mods, [=] {
                         pointTo(windowID, from[0], from[1]);
                         pushMotion(windowID, from[0], from[1], 0);
                         pushButton(windowID, from[0], from[1], SDL_BUTTON_LEFT, true, 1);
                     } });
    for (int step = 1; step <= count; ++step) {
        int x = from[0] + (to[0] - from[0]) * step / count;
        int y = from[1] + (to[1] - from[1]) * step / count;
        moves.push_back({ mods, [=] {
                             pointTo(windowID, x, y);
                             pushMotion(windowID, x, y, SDL_BUTTON_LMASK);
                         } });
    }
    moves.push_back({ mods, [=] { pushButton(windowID, to[0], to[1], SDL_BUTTON_LEFT, false, 1); } });
    enqueue(std::move(moves));
    return nullptr;
}

// {"x", "y", "dx", "dy"}: wheel steps with the pointer there.
nlohmann::json scroll(const nlohmann::json& request)
{
    SDL_Event event {};
    event.wheel.type = SDL_MOUSEWHEEL;
    event.wheel.windowID = windowIDOf(request);
    event.wheel.x = controlField<int>(request, "dx", 0);
    event.wheel.y = controlField<int>(request, "dy", 0);
    event.wheel.preciseX = float(event.wheel.x);
    event.wheel.preciseY = float(event.wheel.y);
    event.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    event.wheel.mouseX = controlField<int>(request, "x");
    event.wheel.mouseY = controlField<int>(request, "y");
    enqueue(modifiersOf(request), [=] {
        pointTo(event.wheel.windowID, event.wheel.mouseX, event.wheel.mouseY);
        push(event);
    });
    return nullptr;
}

// {"paths": [...], "x", "y"}: files dropped from another program with the pointer there.
nlohmann::json drop(const nlohmann::json& request)
{
    Uint32 windowID = windowIDOf(request);
    auto paths = controlField<std::vector<std::string>>(request, "paths");
    int x = controlField<int>(request, "x");
    int y = controlField<int>(request, "y");
    enqueue(KMOD_NONE, [=] {
        pointTo(windowID, x, y);
        SDL_Event event {};
        event.drop.windowID = windowID;
        event.drop.type = SDL_DROPBEGIN;
        push(event);
        for (const std::string& path : paths) {
            event.drop.type = SDL_DROPFILE;
            // The receiver frees it, as it frees SDL's own.
            event.drop.file = SDL_strdup(path.c_str());
            push(event);
        }
        event.drop.type = SDL_DROPCOMPLETE;
        event.drop.file = nullptr;
        push(event);
    });
    return nullptr;
}

// The window manager's close button. SDL follows the close of its last window with a quit
// request, and so does this.
nlohmann::json closeWindow(const nlohmann::json& request)
{
    Uint32 windowID = windowIDOf(request);
    bool last = ControlWindows::nativeWindowCount() == 1;
    enqueue(KMOD_NONE, [=] {
        SDL_Event event {};
        event.window.type = SDL_WINDOWEVENT;
        event.window.event = SDL_WINDOWEVENT_CLOSE;
        event.window.windowID = windowID;
        push(event);
        if (last && SDL_GetHintBoolean(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, SDL_TRUE)) {
            SDL_Event quit {};
            quit.quit.type = SDL_QUIT;
            push(quit);
        }
    });
    return nullptr;
}

} // namespace

void ControlInput::addCommands()
{
    ControlCommands::add("key", key);
    ControlCommands::add("type", type);
    ControlCommands::add("click", click);
    ControlCommands::add("drag", drag);
    ControlCommands::add("scroll", scroll);
    ControlCommands::add("drop", drop);
    ControlCommands::add("closeWindow", closeWindow);
}

void ControlInput::tick()
{
    if (!steps.empty()) {
        runFirstStep();
        return;
    }
    if (!modifiersHeld)
        return;
    modifiersHeld = false;
    SDL_SetModState(KMOD_NONE);
}

size_t ControlInput::pendingSteps() { return steps.size(); }

} // namespace orvel
