/*
 * Keeps a window's OpenGL context and moves or resizes the window while the pointer drags it.
 * Making or releasing the context changes m_context and m_native together under
 * RenderContext::mainLock(). A drag runs from startDragging or startResize, which record the
 * starting pointer, through mouseDragged to mouseUp, which clears both modes.
 */
#include "platform/linux/OrvelOpenGLView.h"
#include "platform/linux/OrvelNSWindow.h"
#include "platform/linux/PointerState.h"
#include "platform/linux/SdlLibrary.h"
#include "platform/linux/SharedContext.h"
#include "platform/linux/Window.h"
#include "platform/linux/WindowContent.h"
#include "render/RenderLock.h"

#include <mutex>
#include <utility>

namespace orvel {

OrvelOpenGLView::OrvelOpenGLView(OrvelNSWindow& nativeWindow)
    : m_nativeWindow(nativeWindow)
{
    remakeContext();
}

OrvelOpenGLView::~OrvelOpenGLView() { releaseContext(); }

void OrvelOpenGLView::releaseContext()
{
    if (!m_context)
        return;
    std::lock_guard guard(RenderContext::mainLock());
    sdl().SDL_GL_DeleteContext(std::exchange(m_context, nullptr));
    // The native context stays, without a context: whoever enters it meanwhile draws nothing.
    m_native = SDLGLContext(m_nativeWindow.sdlWindow(), nullptr);
}

bool OrvelOpenGLView::remakeContext()
{
    if (m_context)
        return true;
    // Made before the lock is taken, so the lock covers only the change of the two members. On
    // failure m_context stays null and a later call tries again.
    SDL_GLContext context = SharedContext::sharedContext()->createSharingContext(m_nativeWindow.sdlWindow());
    std::lock_guard guard(RenderContext::mainLock());
    m_context = context;
    m_native = SDLGLContext(m_nativeWindow.sdlWindow(), m_context);
    return m_context != nullptr;
}

bool OrvelOpenGLView::canDraw() const
{
    uint32_t flags = sdl().SDL_GetWindowFlags(m_nativeWindow.sdlWindow());
    return (flags & SDL_WINDOW_SHOWN) && !(flags & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED));
}

NativePoint OrvelOpenGLView::pointerLocation()
{
    int x = 0;
    int y = 0;
    PointerState::global(x, y);
    // An empty rectangle makes fromSDL flip a bare point: on a 1080-high display at the origin, y
    // 100 becomes 980.
    NativeRect point = OrvelNSWindow::fromSDL(x, y, 0, 0);
    return { point.x, point.y };
}

void OrvelOpenGLView::startDragging(NativePoint pointer)
{
    m_draggingOn = true;
    m_draggingStart = pointer;
}

void OrvelOpenGLView::startResize(NativePoint pointer)
{
    m_resizeOn = true;
    m_resizeStart = pointer;
}

void OrvelOpenGLView::mouseDragged(NativePoint pointer)
{
    WindowFrameLogic logic(ScreenList::system());
    NativeRect current = m_nativeWindow.frame();
    // Moving wins if both modes are on.
    if (m_draggingOn) {
        NativeRect moved = logic.dragStep(current, m_draggingStart, pointer);
        if (moved.x != current.x || moved.y != current.y)
            m_nativeWindow.setFrameOrigin({ moved.x, moved.y });
    } else if (m_resizeOn && m_frameworkWindow) {
        NativeRect resized = WindowFrameLogic::resizeStep(current, m_resizeStart, pointer,
            m_frameworkWindow->minWidth, m_frameworkWindow->minHeight);
        // Held over both changes, so that no render pass under this lock finds the content at its
        // new size in a window of the old one. setFrame locks it again on this thread, so the lock
        // must be recursive.
        std::lock_guard renderHold(renderLock());
        if (WindowContent* content = m_frameworkWindow->content())
            content->setContentFrame({ 0, 0, resized.width, resized.height });
        m_nativeWindow.setFrame(resized, true);
    }
}

void OrvelOpenGLView::mouseUp()
{
    m_draggingOn = false;
    m_resizeOn = false;
}

} // namespace orvel
