// The drag and drop half of Window: the content moves and drops the in-window drag; files
// dragged in from other programs reach it as a drag without a source.
//
// SDL2 offers no drag source towards other programs: a drag of files that leaves the window,
// or reaches another program's window that lies over it, is handed to an XDND source of our
// own on the X11 window, and ends inside as aborted. A drag of anything else goes on as an
// in-window drag, and comes back or is aborted on release.

#include "core/FileSystemPath.h"
#include "core/RWLockGuards.h"
#include "platform/linux/GtkPasteboard.h"
#include "platform/linux/OrvelNSWindow.h"
#include "platform/linux/OutsideDragFiles.h"
#include "platform/linux/Window.h"
#include "platform/linux/WindowContent.h"
#include "platform/linux/WindowStacking.h"
#include "platform/linux/XdndDragSource.h"
#include "render/Canvas.h"

#include <algorithm>
#include <mutex>

namespace orvel {

namespace {

// The drag's picture as the XDND source shows it; empty without one.
XdndDragSource::Image dragImageOf(const std::vector<Object*>& objects)
{
    XdndDragSource::Image image;
    Canvas* picture = outsideDragPicture(objects);
    if (!picture)
        return image;
    image.width = picture->width();
    image.height = picture->height();
    // The lock is taken whether or not the canvas has pixels.
    if (const uint32_t* pixels = picture->lockPixels(true))
        image.pixels.assign(pixels, pixels + size_t(std::max(image.width, 0)) * size_t(std::max(image.height, 0)));
    picture->unlockPixels();
    delete picture;
    return image;
}

} // namespace

bool Window::dragUpdate(int x, int y)
{
    ReadLockHold hold(m_windowLock);
    return m_content && m_content->dragUpdate(x, y);
}

bool Window::dragRelease(int x, int y)
{
    ReadLockHold hold(m_windowLock);
    return !m_content || m_content->dragRelease(x, y);
}

bool Window::beginSystemDrag(const std::vector<Object*>& objects)
{
    if (!m_nsWindow)
        return false;
    std::vector<String> paths = outsideDragFilePaths(objects);
    std::vector<std::string> uris = urisOfPaths(paths);
    // As text, one path a line, as the clipboard gives them.
    std::string text;
    for (const String& path : paths)
        text += (text.empty() ? "" : "\n") + stringToPOSIX(path);
    if (uris.empty()
        || !XdndDragSource::begin(m_nsWindow->sdlWindow(), std::move(uris), std::move(text), dragImageOf(objects)))
        return false;
    m_leftButtonDown = false;
    m_pressedButtons.clear();
    return true;
}

bool Window::isTopmostAt(int x, int y) const
{
    return !m_nsWindow || WindowStacking::isTopmostAt(m_nsWindow->sdlWindow(), x, y);
}

void Window::convertAnyDragToSystemDrag()
{
    std::vector<Window*> windows;
    {
        std::lock_guard guard(globalLock());
        windows = windowList();
    }
    for (Window* window : windows) {
        if (window->isDead())
            continue;
        ReadLockHold hold(window->m_windowLock);
        if (window->m_content && window->m_leftButtonDown)
            window->m_content->handOverDragToSystem();
    }
}

void Window::sysDraggingEntered(std::vector<Object*>& objects, int x, int y)
{
    ReadLockHold hold(m_windowLock);
    if (m_content)
        m_content->beginDragFromOutside(objects, x, y);
}

bool Window::sysDraggingUpdate(int x, int y)
{
    return dragUpdate(x, y);
}

bool Window::sysDraggingPerform(int x, int y)
{
    return !dragRelease(x, y);
}

void Window::sysDraggingExited()
{
    ReadLockHold hold(m_windowLock);
    if (m_content)
        m_content->abortDrag();
}

void Window::sysDraggingRefused(int x, int y)
{
    ReadLockHold hold(m_windowLock);
    if (m_content)
        m_content->dropRefusedAt(x, y);
}

} // namespace orvel
