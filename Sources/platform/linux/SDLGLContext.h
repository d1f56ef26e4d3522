#pragma once

#include "render/NativeGLContext.h"

#include <SDL2/SDL.h>

namespace orvel {

// An SDL OpenGL context and the window it draws on, made current with SDL_GL_MakeCurrent.
// Owns neither: whoever made them destroys them (on the main thread).
class SDLGLContext final : public NativeGLContext {
public:
    SDLGLContext() = default;
    SDLGLContext(SDL_Window* window, SDL_GLContext context)
        : m_window(window)
        , m_context(context)
    {
    }

    void makeCurrent() override;
    void releaseCurrent() override;
    // The display the window is on.
    int virtualScreen() const override;

    SDL_Window* window() const { return m_window; }
    SDL_GLContext context() const { return m_context; }

private:
    SDL_Window* m_window { nullptr };
    SDL_GLContext m_context { nullptr };
};

// Fills the GL function table from the current context's driver; false (with a message on
// standard error) when an entry point is missing, which then does nothing when called.
bool loadGLFunctions();

} // namespace orvel
