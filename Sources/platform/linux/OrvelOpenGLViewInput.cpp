// The input half of OrvelOpenGLView: SDL events made into Events, or into the input
// method's text and commands while a text field edits.
#include "platform/linux/SdlLibrary.h"

#include "core/RWLockGuards.h"
#include "platform/linux/Event.h"
#include "platform/linux/MenuKeyEquivalents.h"
#include "platform/linux/OrvelOpenGLView.h"
#include "platform/linux/SDLInputTranslation.h"
#include "platform/linux/TextInputClientProtocole.h"
#include "platform/linux/Window.h"
#include "render/RenderLock.h"

#include <algorithm>

namespace orvel {

namespace {

int currentModifiers()
{
    return modifiersFromSDL(Uint16(sdl().SDL_GetModState()));
}

// Calls into the client hold both class locks for writing, as every writer of the tree.
template<typename Call>
void withClient(Window& window, Call call)
{
    WriteLockHold frameHold(viewFrameLock());
    WriteLockHold structHold(viewStructureLock());
    if (TextInputClientProtocole* client = window.textInputClient())
        call(*client);
}

using ClientCommand = void (TextInputClientProtocole::*)();

// The editing command a key stands for while a text field edits, as the original
// platform's key bindings gave them; null for keys that only type text (or nothing).
ClientCommand editingCommandFor(SDL_Keycode key, int modifiers)
{
    bool shift = modifiers & ShiftModifiers;
    bool command = modifiers & CommandModifiers;
    using C = TextInputClientProtocole;
    switch (key) {
    case SDLK_BACKSPACE:
        return &C::deleteBackward;
    case SDLK_DELETE:
        return &C::deleteForward;
    case SDLK_LEFT:
        return command ? &C::moveToBeginningOfLine : shift ? &C::moveLeftAndModifySelection : &C::moveLeft;
    case SDLK_RIGHT:
        return command ? &C::moveToEndOfLine : shift ? &C::moveRightAndModifySelection : &C::moveRight;
    case SDLK_UP:
        return command ? &C::moveToBeginningOfDocument : shift ? &C::moveUpAndModifySelection : &C::moveUp;
    case SDLK_DOWN:
        return command ? &C::moveToEndOfDocument : shift ? &C::moveDownAndModifySelection : &C::moveDown;
    case SDLK_HOME:
        return command ? &C::moveToBeginningOfDocument : &C::moveToBeginningOfLine;
    case SDLK_END:
        return command ? &C::moveToEndOfDocument : &C::moveToEndOfLine;
    case SDLK_RETURN:
    case SDLK_RETURN2:
    case SDLK_KP_ENTER:
        return &C::insertNewLine;
    case SDLK_TAB:
        return shift ? &C::insertBacktab : &C::insertTab;
    default:
        return nullptr;
    }
}

// Keys that type text through the input method; with Ctrl, Super or Alt none comes.
bool textFollows(SDL_Keycode key, int modifiers)
{
    if (modifiers & (CommandModifiers | ControlModifier | OptionModifier))
        return false;
    if (!sdl().SDL_IsTextInputActive())
        return false;
    return keyNameForSDLKey(key).isEmpty() && keyCharacterForSDLKey(key, modifiers) != 0
        && !(key >= SDLK_F16 && key <= SDLK_F24);
}

} // namespace

void OrvelOpenGLView::handleInputEvent(const SDL_Event& event)
{
    if (!m_frameworkWindow)
        return;
    switch (event.type) {
    case SDL_MOUSEBUTTONDOWN:
        mouseButton(event.button, true);
        break;
    case SDL_MOUSEBUTTONUP:
        mouseButton(event.button, false);
        break;
    case SDL_MOUSEMOTION:
        mouseMotion(event.motion);
        break;
    case SDL_MOUSEWHEEL:
        scrollWheel(event.wheel);
        break;
    case SDL_KEYDOWN:
        keyDown(event.key);
        break;
    case SDL_KEYUP:
        keyUp(event.key);
        break;
    case SDL_TEXTINPUT:
        textInput(event.text);
        break;
    case SDL_TEXTEDITING:
        textEditing(event.edit);
        break;
    case SDL_DROPBEGIN:
    case SDL_DROPFILE:
    case SDL_DROPTEXT:
    case SDL_DROPCOMPLETE:
        dropEvent(event.drop);
        break;
    default:
        break;
    }
}

void OrvelOpenGLView::mouseButton(const SDL_MouseButtonEvent& button, bool down)
{
    m_altAlone = false;
    if (!down)
        mouseUp();
    Event event;
    switch (button.button) {
    case SDL_BUTTON_LEFT:
        event.type = down ? LeftMouseDown : LeftMouseUp;
        break;
    case SDL_BUTTON_RIGHT:
        event.type = down ? RightMouseDown : RightMouseUp;
        break;
    case SDL_BUTTON_MIDDLE:
        event.type = down ? MiddleMouseDown : MiddleMouseUp;
        break;
    default:
        return;
    }
    event.x = button.x;
    event.y = button.y;
    event.modifiers = currentModifiers();
    m_frameworkWindow->handleEvent(event);
}

void OrvelOpenGLView::mouseMotion(const SDL_MouseMotionEvent& motion)
{
    if (motion.state & SDL_BUTTON_LMASK) {
        if (m_draggingOn || m_resizeOn) {
            mouseDragged(pointerLocation());
            return;
        }
        Event event;
        event.type = MouseDrag;
        event.x = motion.x;
        event.y = motion.y;
        event.modifiers = currentModifiers();
        m_frameworkWindow->handleEvent(event);
        return;
    }
    // A drag with the right button is reported as movement, never as a drag.
    Event event;
    event.type = MouseMoved;
    event.x = motion.x;
    event.y = motion.y;
    event.modifiers = currentModifiers();
    m_frameworkWindow->handleMouseMoved(event, motion.x, motion.y);
}

void OrvelOpenGLView::scrollWheel(const SDL_MouseWheelEvent& wheel)
{
    SDL_MouseWheelEvent native = wheel;
    // Events made without the precise amounts carry only the whole ones.
    if (native.preciseX == 0 && native.preciseY == 0) {
        native.preciseX = float(native.x);
        native.preciseY = float(native.y);
    }
    Event event;
    event.type = ScrollWheel;
    event.x = wheel.mouseX;
    event.y = wheel.mouseY;
    wheelDeltas(native, event.deltaX, event.deltaY);
    event.modifiers = currentModifiers();
    m_frameworkWindow->handleEvent(event);
}

void OrvelOpenGLView::sendKey(int type, const String& key, int modifiers, bool repeat)
{
    Event event;
    event.type = type;
    event.key = key;
    event.modifiers = modifiers;
    event.isRepeat = repeat ? 1 : 0;
    m_frameworkWindow->handleEvent(event);
}

void OrvelOpenGLView::keyDown(const SDL_KeyboardEvent& key)
{
    m_keyDownAwaitsText = false;
    SDL_Keycode code = key.keysym.sym;
    if (code != SDLK_LALT)
        m_altAlone = false;
    else if (!key.repeat)
        m_altAlone = true;
    int modifiers = modifiersFromSDL(key.keysym.mod);
    // Menu key equivalents come first, also while a text field edits.
    uint32_t character = keyCharacterForSDLKey(code, modifiers & ~ShiftModifiers);
    if (character
        && MenuKeyEquivalents::perform(*m_frameworkWindow, MenuKeyEquivalents::installedMenus(), character, modifiers))
        return;
    // Then an open menu, or the key that opens the menu bar, also while a text field edits.
    if (String named = keyNameForSDLKey(code); !named.isEmpty()) {
        Event event;
        event.type = KeyDown;
        event.key = named;
        event.modifiers = modifiers;
        event.isRepeat = key.repeat ? 1 : 0;
        if (m_frameworkWindow->interceptKeyEvent(event))
            return;
    }
    if (m_frameworkWindow->textInputClient()) {
        interpretKey(key, modifiers);
        return;
    }
    if (textFollows(code, modifiers)) {
        m_keyDownAwaitsText = true;
        m_pendingModifiers = modifiers;
        m_pendingRepeat = key.repeat != 0;
        return;
    }
    String name = keyStringForSDLKey(code, modifiers);
    if (!name.isEmpty())
        sendKey(KeyDown, name, modifiers, key.repeat != 0);
}

void OrvelOpenGLView::keyUp(const SDL_KeyboardEvent& key)
{
    if (key.keysym.sym == SDLK_LALT && m_altAlone) {
        m_altAlone = false;
        Event event;
        event.type = KeyUp;
        event.key = String(altAloneKeyName);
        m_frameworkWindow->interceptKeyEvent(event);
        return;
    }
    if (m_frameworkWindow->textInputClient() || key.repeat)
        return;
    int modifiers = modifiersFromSDL(key.keysym.mod);
    String name = keyStringForSDLKey(key.keysym.sym, modifiers);
    if (!name.isEmpty())
        sendKey(KeyUp, name, modifiers, false);
}

void OrvelOpenGLView::interpretKey(const SDL_KeyboardEvent& key, int modifiers)
{
    // Other keys, an escape among them, bring no command: their text (if any) comes as a
    // text event.
    if (ClientCommand command = editingCommandFor(key.keysym.sym, modifiers)) {
        withClient(*m_frameworkWindow, [command](TextInputClientProtocole& client) { (client.*command)(); });
        m_frameworkWindow->updateTextInputRect();
    }
}

void OrvelOpenGLView::textInput(const SDL_TextInputEvent& input)
{
    String text(input.text);
    if (m_frameworkWindow->textInputClient()) {
        withClient(*m_frameworkWindow, [&text](TextInputClientProtocole& client) { client.insertText(text); });
        m_frameworkWindow->updateTextInputRect();
        return;
    }
    // Text that no key announced (a key with Alt, a late composition) makes no key event.
    if (!m_keyDownAwaitsText)
        return;
    m_keyDownAwaitsText = false;
    // One KeyDown per character, a surrogate pair being one.
    for (int index = 0; index < text.length();) {
        int next = utf16IndexOfCodePoint(text.subString(index), 1) + index;
        sendKey(KeyDown, text.subString(index, next), m_pendingModifiers, m_pendingRepeat);
        index = next;
    }
}

void OrvelOpenGLView::textEditing(const SDL_TextEditingEvent& editing)
{
    if (!m_frameworkWindow->textInputClient())
        return;
    String text(editing.text);
    // SDL counts code points; the client counts UTF-16 units.
    int selStart = utf16IndexOfCodePoint(text, editing.start);
    int selEnd = utf16IndexOfCodePoint(text, editing.start + std::max(editing.length, 0));
    withClient(*m_frameworkWindow, [&](TextInputClientProtocole& client) {
        // An empty composition is a cancelled one: the marked text goes.
        if (!text.isEmpty() || client.hasMarkedText())
            client.setMarkedText(text, selStart, selEnd - selStart);
    });
    m_frameworkWindow->updateTextInputRect();
}

} // namespace orvel
