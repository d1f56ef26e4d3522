#pragma once

#include "core/String.h"
#include "platform/linux/SDLGLContext.h"
#include "platform/linux/WindowFrameLogic.h"

#include <SDL2/SDL.h>
#include <vector>

namespace orvel {

class OrvelNSWindow;
class Window;
struct Event;

// The OpenGL surface that fills a native window: its context, which shares the objects of
// the process's shared context, the moving and resizing that a title bar or a resize grip
// starts and the pointer then drives, and the window's input: it turns each SDL mouse, wheel,
// key and text event into an Event for its window, or, while a text field edits, into the
// text and editing commands of the window's text-input client.
class OrvelOpenGLView {
public:
    // Makes the context on the main thread; without OpenGL the view exists without one.
    explicit OrvelOpenGLView(OrvelNSWindow&);
    ~OrvelOpenGLView();

    OrvelOpenGLView(const OrvelOpenGLView&) = delete;
    OrvelOpenGLView& operator=(const OrvelOpenGLView&) = delete;

    bool hasContext() const { return m_context != nullptr; }
    // A hidden window gives its context back: the driver keeps megabytes per context (its
    // drawing state, its compiled shaders, the buffers of the surface). Under the drawing
    // lock, so no thread draws with it meanwhile.
    void releaseContext();
    // Makes the context (again, before a hidden window shows), on the main thread; false
    // without OpenGL.
    bool remakeContext();
    SDL_GLContext context() const { return m_context; }
    NativeGLContext* nativeContext() { return &m_native; }

    Window* window() const { return m_frameworkWindow; }
    void setWindow(Window* window) { m_frameworkWindow = window; }

    // False while the window is hidden or minimised: nothing would reach the screen.
    bool canDraw() const;

    void startDragging(NativePoint pointer);
    void startResize(NativePoint pointer);
    bool isDragging() const { return m_draggingOn; }
    bool isResizing() const { return m_resizeOn; }
    // The pointer moved with the button down, in native coordinates.
    void mouseDragged(NativePoint pointer);
    void mouseUp();

    // The pointer in native coordinates.
    static NativePoint pointerLocation();

    // An SDL input event of this view's window, on the main thread. Without a framework
    // window every event is dropped.
    void handleInputEvent(const SDL_Event&);

    // The view as the destination of files dragged in from other programs, in window
    // coordinates (OrvelOpenGLViewDragging.cpp). The operations answer what the drag
    // becomes: genericDragOperation when the files are taken, noDragOperation otherwise.
    static constexpr int noDragOperation = 0;
    static constexpr int genericDragOperation = 4;
    int draggingEntered(const std::vector<String>& paths, int x, int y);
    int draggingUpdated(int x, int y);
    void draggingExited();
    bool performDragOperation(int x, int y);

    // The window lost the keyboard: an Alt pressed before (Alt-Tab) opens nothing on its release.
    void keyboardFocusLost() { m_altAlone = false; }

private:
    void mouseButton(const SDL_MouseButtonEvent&, bool down);
    void mouseMotion(const SDL_MouseMotionEvent&);
    void scrollWheel(const SDL_MouseWheelEvent&);
    void keyDown(const SDL_KeyboardEvent&);
    void keyUp(const SDL_KeyboardEvent&);
    void textInput(const SDL_TextInputEvent&);
    void textEditing(const SDL_TextEditingEvent&);
    // The input method's share of a key while a text field edits: its editing command.
    void interpretKey(const SDL_KeyboardEvent&, int modifiers);
    void sendKey(int type, const String& key, int modifiers, bool repeat);
    // SDL hands the dropped paths over one by one between a begin and a complete event,
    // once the user let go: the whole drag is played at the pointer's position then.
    void dropEvent(const SDL_DropEvent&);
    void dropCollectedFiles();

    OrvelNSWindow& m_nativeWindow;
    SDL_GLContext m_context { nullptr };
    SDLGLContext m_native;
    Window* m_frameworkWindow { nullptr };
    bool m_draggingOn { false };
    bool m_resizeOn { false };
    NativePoint m_draggingStart;
    NativePoint m_resizeStart;
    // A character key went down and its text, with Shift and the layout applied, comes
    // from the input method as the next text event.
    bool m_keyDownAwaitsText { false };
    int m_pendingModifiers { 0 };
    bool m_pendingRepeat { false };
    // The left Alt key went down and nothing else happened since: its release opens the
    // window's menu bar.
    bool m_altAlone { false };
    std::vector<String> m_droppedPaths;
    // The paths of the drag from another program that is over the view.
    std::vector<String> m_draggedPaths;
};

} // namespace orvel
