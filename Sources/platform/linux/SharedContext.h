#pragma once

#include "platform/linux/SDLGLContext.h"
#include "render/RenderContext.h"

#include <SDL2/SDL.h>

namespace orvel {

// The process's one hidden OpenGL context, on a hidden 1 x 1 window. Every window and
// offscreen context shares its objects, and every canvas texture is made here, so a canvas
// has one set of textures whatever draws it.
//
// Made and destroyed on the main thread (SDL's video calls belong there). Without a display
// or OpenGL it still exists, without a native context: then nothing draws.
class SharedContext final : public RenderContext {
public:
    // At start-up: makes the shared context when there is none.
    static void initContext();
    // The shared context, made on first use.
    static SharedContext* sharedContext();
    // At shutdown: deletes it.
    static void cleanupContext();

    // The framebuffer attributes every context of the process is made with; set before a
    // window for OpenGL is created.
    static void setFramebufferAttributes();
    // A new context for window that shares this one's objects, made on the main thread; with
    // no context current afterwards. Null without OpenGL.
    SDL_GLContext createSharingContext(SDL_Window* window);

    bool hasOpenGL() const { return m_context != nullptr; }
    SDL_Window* hiddenWindow() const { return m_window; }

private:
    SharedContext();
    ~SharedContext() override;

    SDL_Window* m_window { nullptr };
    SDL_GLContext m_context { nullptr };
    SDLGLContext m_native;
};

} // namespace orvel
