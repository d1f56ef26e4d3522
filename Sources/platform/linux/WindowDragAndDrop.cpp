// The drag and drop half of Window: the in-window drag follows the pointer, finds the view
// that takes it, and is dropped or aborted on release; files dragged in from other programs
// arrive as an in-window drag without a source.
//
// SDL2 offers no drag source towards other programs: a drag of files that leaves the window is
// handed to an XDND source of our own on the X11 window, and ends inside as aborted. A drag of
// anything else goes on as an in-window drag, and comes back or is aborted on release.

#include "core/UndoManager.h"
#include "platform/linux/Event.h"
#include "platform/linux/GtkPasteboard.h"
#include "platform/linux/MouseEventHitTest.h"
#include "platform/linux/OrvelNSWindow.h"
#include "platform/linux/PasteboardBridge.h"
#include "platform/linux/Window.h"
#include "platform/linux/XdndDragSource.h"
#include "core/FileSystemPath.h"
#include "core/List.h"
#include "ui/RWLockGuards.h"
#include "ui/RootView.h"

#include <mutex>

namespace orvel {

namespace {

// The view that takes drops aimed at the view under (x, y), retained, or null.
View* dropTargetAt(RootView& root, int x, int y)
{
    Event probe;
    probe.type = MouseDrag;
    probe.x = x;
    probe.y = y;
    View* hit = mouseEventTestSubViews(&root, probe, true, true, true);
    if (!hit)
        return nullptr;
    View* target = hit->dropRedirectToView();
    hit->release();
    return target;
}

struct DropQuestion {
    View* source;
    TypeSet types;
    std::vector<Object*> objects;
};

// A local-only view takes only its own drags and the types it excepts; then it decides.
bool acceptsDrop(View& target, const DropQuestion& drag, float localX, float localY)
{
    if (target.dragAndDropLocal() && &target != drag.source && !target.isDragAndDropLocalException(drag.types))
        return false;
    return target.spBehav_dropAccept(localX, localY, drag.types, drag.objects);
}

void localPosition(View& view, int x, int y, float& localX, float& localY)
{
    Rectangle abs = view.absRect();
    localX = float(x) - abs.left;
    localY = float(y) - abs.top;
}

} // namespace

bool Window::dragUpdate(int x, int y)
{
    ReadLockHold hold(m_windowLock);
    RootView* root = m_rootView;
    if (!root)
        return false;
    std::lock_guard dragHold(root->m_dragLock);
    View* image = root->m_dragView;
    if (!root->m_dragging || !image)
        return false;
    if (convertDragToSystemDrag(x, y))
        return false;

    bool accepted = false;
    View* takesFocus = nullptr;
    {
        WriteLockHold frameHold(View::setFrameLock());
        View* oldTarget = root->m_dropHighlightView;
        if (oldTarget) {
            oldTarget->retain();
            oldTarget->exitDropHighlight();
            root->m_dropHighlightView = nullptr;
        }
        image->setFrame(offset(image->frame(), float(x - root->m_dragLastX), float(y - root->m_dragLastY)));
        root->m_dragLastX = x;
        root->m_dragLastY = y;

        View* autoScroll = nullptr;
        if (View* target = dropTargetAt(*root, x, y)) {
            DropQuestion drag { root->m_dragSource, image->dragTypes(), image->dragObjects() };
            float localX = 0;
            float localY = 0;
            localPosition(*target, x, y, localX, localY);
            accepted = acceptsDrop(*target, drag, localX, localY);
            if (accepted) {
                if (target->spBehav_canBecomeFirstResponder())
                    takesFocus = static_cast<View*>(target->retain());
                root->m_dropHighlightView = target;
                target->enterDropHighlight(localX, localY, drag.types);
            }
            autoScroll = target->doAutoScrollDragModeView(float(x), float(y));
            target->release();
        }
        if (oldTarget) {
            if (oldTarget != root->m_dropHighlightView)
                oldTarget->terminateDropHighlight();
            oldTarget->release();
        }
        if (autoScroll != root->m_autoScrollView) {
            if (View* previous = root->m_autoScrollView) {
                root->m_autoScrollView = nullptr;
                previous->exitDragAutoScroll();
                previous->release();
            }
            if (autoScroll) {
                root->m_autoScrollView = static_cast<View*>(autoScroll->retain());
                autoScroll->enterDragAutoScroll();
            }
        }
        if (autoScroll)
            autoScroll->release();
    }
    if (takesFocus) {
        root->setFirstResponder(takesFocus);
        takesFocus->release();
    }
    return accepted;
}

bool Window::dragRelease(int x, int y)
{
    ReadLockHold hold(m_windowLock);
    RootView* root = m_rootView;
    if (!root)
        return true;
    std::lock_guard dragHold(root->m_dragLock);
    if (!root->m_dragging)
        return true;

    UndoAction* undo = nullptr;
    bool aborted = true;
    View* receiver = nullptr;
    View* image = root->m_dragView;
    // Only a drag that the last update let a view accept is dropped at all.
    if (View* highlighted = root->m_dropHighlightView; image && highlighted) {
        highlighted->retain();
        DropQuestion drag { root->m_dragSource, image->dragTypes(), image->dragObjects() };
        bool full = highlighted->dropRequireFullUpdate(drag.types);
        if (full && highlighted->dropCanFullUpdate(drag.objects)) {
            if (drag.source)
                drag.source->noticeDragWillDropToView(highlighted);
            highlighted->dropFullUpdate(drag.objects);
            aborted = false;
        }
        highlighted->exitDropHighlight();
        root->m_dropHighlightView = nullptr;
        highlighted->release();
        // The view under the release point must take the drop again.
        View* target = full ? nullptr : dropTargetAt(*root, x, y);
        if (target) {
            float localX = 0;
            float localY = 0;
            localPosition(*target, x, y, localX, localY);
            if (acceptsDrop(*target, drag, localX, localY)) {
                target->notifyDroppingStart(nullptr);
                target->spBehav_dropObjects(localX, localY, drag.objects, &undo);
                receiver = static_cast<View*>(target->retain());
                aborted = false;
            }
            target->release();
        }
    }
    root->finishDrag(aborted, receiver, &undo);
    if (receiver) {
        receiver->notifyDroppingEnd(receiver);
        receiver->release();
    }
    if (undo)
        UndoManager::addActionToCurrentManager(undo);
    return aborted;
}

bool Window::convertDragToSystemDrag(int x, int y)
{
    RootView* root = m_rootView;
    View* image = root ? root->m_dragView : nullptr;
    // Files dragged in from other programs have no source: they never go back out.
    if (!image || (!root->m_dragSource && !root->m_clearedDragSource) || !m_nsWindow)
        return false;
    Rectangle area = root->frame();
    if (x >= 0 && y >= 0 && float(x) < area.right - area.left && float(y) < area.bottom - area.top)
        return false;
    auto* objects = new List;
    objects->retain();
    for (Object* object : image->dragObjects())
        objects->add(object);
    std::vector<String> paths = FilePathsOfObject(objects);
    objects->release();
    std::vector<std::string> uris = urisOfPaths(paths);
    // As text, one path a line, as the clipboard gives them.
    std::string text;
    for (const String& path : paths)
        text += (text.empty() ? "" : "\n") + encodeFileSystemPath(path);
    if (uris.empty() || !XdndDragSource::begin(m_nsWindow->sdlWindow(), std::move(uris), std::move(text)))
        return false;
    root->finishDrag(true, nullptr, nullptr);
    // The press belongs to the drag of the system now: no view of the window follows it.
    m_leftButtonDown = false;
    m_pressedButtons.clear();
    root->setMouseDownView(nullptr);
    return true;
}

void Window::sysDraggingEntered(std::vector<Object*>& objects, int x, int y)
{
    ReadLockHold hold(m_windowLock);
    if (!m_rootView)
        return;
    auto* image = new View;
    image->setVisible(false);
    TypeSet types;
    for (Object* object : objects) {
        image->addDragObject(object);
        types.insert(object->typeAsID());
    }
    image->setDragTypes(types);
    m_rootView->startDrag(image, x, y, nullptr);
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
    if (m_rootView)
        m_rootView->finishDrag(true, nullptr, nullptr);
}

} // namespace orvel
