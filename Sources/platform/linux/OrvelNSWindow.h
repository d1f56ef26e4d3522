#pragma once

#include "core/String.h"
#include "platform/linux/ScreenList.h"
#include "platform/linux/WindowFrameLogic.h"

#include <SDL2/SDL.h>

#include <atomic>

namespace orvel {

class Window;

// The native window of a framework window: a borderless SDL window. Every change of its
// frame and every redisplay is made under the global render lock, so that none of them
// interleaves with a render pass; it also keeps the window on the screens.
//
// Main thread only, but for itsWindow(), which the render thread reads.
class OrvelNSWindow {
public:
    // Made hidden, with that content rectangle in native coordinates.
    // The title names the window to the desktop (task lists, window switchers); the program
    // draws its own title bar.
    OrvelNSWindow(const NativeRect& content, Window* owner, const String& title);
    ~OrvelNSWindow();

    OrvelNSWindow(const OrvelNSWindow&) = delete;
    OrvelNSWindow& operator=(const OrvelNSWindow&) = delete;

    SDL_Window* sdlWindow() const { return m_window; }
    Window* itsWindow() const { return m_itsWindow.load(); }
    // die() makes the window forget its framework window.
    void forgetWindow() { m_itsWindow = nullptr; }

    NativeRect frame() const;
    void setFrame(const NativeRect&, bool display);
    void setFrameOrigin(NativePoint);
    // The screen that holds the window's centre, -1 when none does.
    int screen() const;

    void prepare();
    void updateDisplayLinkSync();
    bool displayLinkSync() const { return m_displayLinkSync; }
    void setDisplayLinkSync(bool sync) { m_displayLinkSync = sync; }

    bool frameInsideScreens(const NativeRect&) const;
    void moveWindowInsideScreens();
    void moveWindowInsideScreensAtPos(const NativeRect&);

    // Native coordinates against SDL's y-down desktop coordinates.
    static SDL_Rect toSDL(const NativeRect&);
    static NativeRect fromSDL(int x, int y, int width, int height);

private:
    WindowFrameLogic logic() const { return WindowFrameLogic(ScreenList::system()); }

    SDL_Window* m_window { nullptr };
    std::atomic<Window*> m_itsWindow;
    bool m_displayLinkSync { false };
};

} // namespace orvel
