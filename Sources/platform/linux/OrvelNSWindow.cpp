#include "platform/linux/OrvelNSWindow.h"

#include "core/Lock.h"
#include "platform/linux/SdlLibrary.h"
#include "platform/linux/SharedContext.h"
#include "render/RenderLock.h"

#include <mutex>

namespace orvel {

namespace {

SDL_Rect displayZero()
{
    SDL_Rect r {};
    if (sdl().SDL_GetDisplayBounds(0, &r) != 0)
        r = {};
    return r;
}

} // namespace

SDL_Rect OrvelNSWindow::toSDL(const NativeRect& r)
{
    SDL_Rect zero = displayZero();
    return { int(r.x) + zero.x, zero.y + zero.h - int(r.y + r.height), int(r.width), int(r.height) };
}

NativeRect OrvelNSWindow::fromSDL(int x, int y, int width, int height)
{
    SDL_Rect zero = displayZero();
    return { float(x - zero.x), float(zero.y + zero.h - (y + height)), float(width), float(height) };
}

OrvelNSWindow::OrvelNSWindow(const NativeRect& content, Window* owner, const String& title)
    : m_itsWindow(owner)
{
    SharedContext::setFramebufferAttributes();
    SDL_Rect r = toSDL(content);
    m_window = sdl().SDL_CreateWindow(title.asCString().c_str(), r.x, r.y, std::max(1, r.w), std::max(1, r.h),
        SDL_WINDOW_OPENGL | SDL_WINDOW_BORDERLESS | SDL_WINDOW_HIDDEN);
}

OrvelNSWindow::~OrvelNSWindow()
{
    if (m_window) {
        std::lock_guard renderHold(renderLock());
        sdl().SDL_DestroyWindow(m_window);
    }
}

NativeRect OrvelNSWindow::frame() const
{
    if (!m_window)
        return {};
    int x = 0, y = 0, w = 0, h = 0;
    sdl().SDL_GetWindowPosition(m_window, &x, &y);
    sdl().SDL_GetWindowSize(m_window, &w, &h);
    return fromSDL(x, y, w, h);
}

void OrvelNSWindow::setFrame(const NativeRect& frame, bool)
{
    if (!m_window)
        return;
    SDL_Rect r = toSDL(frame);
    {
        std::lock_guard renderHold(renderLock());
        sdl().SDL_SetWindowSize(m_window, std::max(1, r.w), std::max(1, r.h));
        sdl().SDL_SetWindowPosition(m_window, r.x, r.y);
    }
    updateDisplayLinkSync();
}

void OrvelNSWindow::setFrameOrigin(NativePoint origin)
{
    NativeRect r = frame();
    setFrame({ origin.x, origin.y, r.width, r.height }, false);
}

int OrvelNSWindow::screen() const
{
    return ScreenList::system().screenHolding(frame());
}

// X11 reports no move between displays on its own: the window layer asks for the screen
// where it needs one, so there is no notification to register for.
void OrvelNSWindow::prepare()
{
    updateDisplayLinkSync();
}

// The render clock stays on the display it chose at launch: nothing turns screen sync on,
// and the clock paces itself at that display's rate.
void OrvelNSWindow::updateDisplayLinkSync() { }

bool OrvelNSWindow::frameInsideScreens(const NativeRect& r) const
{
    return logic().frameInsideScreens(r);
}

void OrvelNSWindow::moveWindowInsideScreens()
{
    NativeRect r = frame();
    if (logic().moveInsideScreens(r))
        setFrame(r, false);
}

void OrvelNSWindow::moveWindowInsideScreensAtPos(const NativeRect& wanted)
{
    NativeRect current = frame();
    NativePoint origin = logic().moveInsideScreensAtPos(current, wanted);
    if (origin.x != current.x || origin.y != current.y)
        setFrameOrigin(origin);
}

} // namespace orvel
