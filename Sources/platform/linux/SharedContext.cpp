#include "platform/linux/SharedContext.h"

#include "platform/linux/SdlLibrary.h"

#include <atomic>
#include <cstdio>
#include <mutex>

namespace orvel {

namespace {

std::atomic<SharedContext*> mainSharedContext { nullptr };

std::mutex& creationMutex()
{
    static auto* mutex = new std::mutex;
    return *mutex;
}

} // namespace

RenderContext* mainSharedRenderContext()
{
    return SharedContext::sharedContext();
}

void SharedContext::initContext()
{
    sharedContext();
}

SharedContext* SharedContext::sharedContext()
{
    if (SharedContext* context = mainSharedContext.load(std::memory_order_acquire))
        return context;
    std::lock_guard guard(creationMutex());
    if (!mainSharedContext.load(std::memory_order_relaxed))
        mainSharedContext.store(new SharedContext, std::memory_order_release);
    return mainSharedContext.load(std::memory_order_relaxed);
}

void SharedContext::cleanupContext()
{
    std::lock_guard guard(creationMutex());
    delete mainSharedContext.exchange(nullptr, std::memory_order_acq_rel);
}

void SharedContext::setFramebufferAttributes()
{
    sdl().SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    sdl().SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    sdl().SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    sdl().SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    sdl().SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
}

SharedContext::SharedContext()
{
    if (!sdl().SDL_WasInit(SDL_INIT_VIDEO)) {
        std::fprintf(stderr, "Orvel - GL Error: %s at %s:%d\n", "video is not initialised", __FILE__, __LINE__);
        return;
    }
    setFramebufferAttributes();
    m_window = sdl().SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_BORDERLESS);
    if (!m_window) {
        std::fprintf(stderr, "Orvel - GL Error: %s at %s:%d\n", sdl().SDL_GetError(), __FILE__, __LINE__);
        return;
    }
    sdl().SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
    m_context = sdl().SDL_GL_CreateContext(m_window);
    if (!m_context) {
        std::fprintf(stderr, "Orvel - GL Error: %s at %s:%d\n", sdl().SDL_GetError(), __FILE__, __LINE__);
        return;
    }
    // The new context is current now: the driver's entry points are read from it.
    loadGLFunctions();
    sdl().SDL_GL_MakeCurrent(m_window, nullptr);
    m_native = SDLGLContext(m_window, m_context);
    setNativeContext(&m_native);
    // Every other context shares with this one, so its objects are reachable from any of them.
    setHoldsObjectsOnly(true);
    initCaps();
}

SharedContext::~SharedContext()
{
    // Every canvas texture goes while the context still works.
    deleteRepresentations();
    setNativeContext(nullptr);
    if (m_context) {
        std::lock_guard guard(mainLock());
        sdl().SDL_GL_DeleteContext(m_context);
    }
    if (m_window)
        sdl().SDL_DestroyWindow(m_window);
}

SDL_GLContext SharedContext::createSharingContext(SDL_Window* window)
{
    if (!m_context)
        return nullptr;
    lock();
    sdl().SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
    SDL_GLContext context = sdl().SDL_GL_CreateContext(window);
    sdl().SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
    if (context) {
        // The new context is current: windows pace themselves, never the driver.
        sdl().SDL_GL_SetSwapInterval(0);
    } else {
        std::fprintf(stderr, "Orvel - GL Error: %s at %s:%d\n", sdl().SDL_GetError(), __FILE__, __LINE__);
    }
    // Leaving the outermost lock makes no context current, the new one included.
    unlock();
    return context;
}

} // namespace orvel
