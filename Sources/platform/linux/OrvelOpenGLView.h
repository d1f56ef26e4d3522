#pragma once

#include "platform/linux/SDLGLContext.h"
#include "platform/linux/WindowFrameLogic.h"

#include <SDL2/SDL.h>

namespace orvel {

class OrvelNSWindow;
class Window;

// The OpenGL surface that fills a native window: its context, which shares the objects of
// the process's shared context, and the moving and resizing that a title bar or a resize
// grip starts and the pointer then drives.
class OrvelOpenGLView {
public:
    // Makes the context on the main thread; without OpenGL the view exists without one.
    explicit OrvelOpenGLView(OrvelNSWindow&);
    ~OrvelOpenGLView();

    OrvelOpenGLView(const OrvelOpenGLView&) = delete;
    OrvelOpenGLView& operator=(const OrvelOpenGLView&) = delete;

    bool hasContext() const { return m_context != nullptr; }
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

private:
    OrvelNSWindow& m_nativeWindow;
    SDL_GLContext m_context { nullptr };
    SDLGLContext m_native;
    Window* m_frameworkWindow { nullptr };
    bool m_draggingOn { false };
    bool m_resizeOn { false };
    NativePoint m_draggingStart;
    NativePoint m_resizeStart;
};

} // namespace orvel
