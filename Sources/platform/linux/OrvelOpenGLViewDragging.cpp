// The dragging-destination half of OrvelOpenGLView: files dragged in from other programs.
//
#include "platform/linux/SdlLibrary.h"

// SDL reports such a drag only once it is dropped, with no hover on the way: the paths come
// between SDL_DROPBEGIN and SDL_DROPCOMPLETE, and the whole drag (enter, one update, then
// perform or exit) is played at that moment at the pointer's position. Dropped text is not
// taken: only file names make a drag.

#include "core/FileSystemPath.h"
#include "core/Object.h"
#include "platform/linux/DroppedFiles.h"
#include "platform/linux/OrvelNSWindow.h"
#include "platform/linux/OrvelOpenGLView.h"
#include "platform/linux/PointerState.h"
#include "platform/linux/Window.h"

namespace orvel {

namespace {

// The pointer in the window's coordinates.
void pointerInWindow(SDL_Window* window, int& x, int& y)
{
    int globalX = 0;
    int globalY = 0;
    PointerState::global(globalX, globalY);
    int originX = 0;
    int originY = 0;
    sdl().SDL_GetWindowPosition(window, &originX, &originY);
    x = globalX - originX;
    y = globalY - originY;
}

} // namespace

void OrvelOpenGLView::dropEvent(const SDL_DropEvent& drop)
{
    switch (drop.type) {
    case SDL_DROPBEGIN:
        m_droppedPaths.clear();
        break;
    case SDL_DROPFILE:
        if (drop.file)
            m_droppedPaths.push_back(decodeFileSystemName(drop.file));
        break;
    case SDL_DROPCOMPLETE:
        dropCollectedFiles();
        break;
    default:
        break;
    }
}

void OrvelOpenGLView::dropCollectedFiles()
{
    std::vector<String> paths;
    paths.swap(m_droppedPaths);
    if (paths.empty())
        return;
    int x = 0;
    int y = 0;
    pointerInWindow(m_nativeWindow.sdlWindow(), x, y);
    if (draggingEntered(paths, x, y) == noDragOperation)
        return;
    if (draggingUpdated(x, y) == genericDragOperation) {
        performDragOperation(x, y);
        return;
    }
    draggingExited();
    // SDL reports the drag only once it is let go: it was dropped here, and refused.
    if (m_frameworkWindow)
        m_frameworkWindow->sysDraggingRefused(x, y);
}

int OrvelOpenGLView::draggingEntered(const std::vector<String>& paths, int x, int y)
{
    m_draggedPaths.clear();
    if (!m_frameworkWindow || paths.empty())
        return noDragOperation;
    m_draggedPaths = paths;
    std::vector<Object*> files;
    for (const String& path : paths) {
        if (Object* file = objectForDroppedFile(path))
            files.push_back(file);
    }
    m_frameworkWindow->sysDraggingEntered(files, x, y);
    for (Object* file : files)
        file->release();
    return genericDragOperation;
}

int OrvelOpenGLView::draggingUpdated(int x, int y)
{
    if (!m_frameworkWindow || m_draggedPaths.empty())
        return noDragOperation;
    return m_frameworkWindow->sysDraggingUpdate(x, y) ? genericDragOperation : noDragOperation;
}

void OrvelOpenGLView::draggingExited()
{
    m_draggedPaths.clear();
    if (m_frameworkWindow)
        m_frameworkWindow->sysDraggingExited();
}

bool OrvelOpenGLView::performDragOperation(int x, int y)
{
    m_draggedPaths.clear();
    if (!m_frameworkWindow)
        return false;
    return m_frameworkWindow->sysDraggingPerform(x, y);
}

} // namespace orvel
