// The root view's share of drag and drop: the in-window drag follows the pointer, finds the
// view that takes it, and is dropped or aborted on release; files dragged in from other
// programs arrive as an in-window drag without a source. A drag of the program's own files
// that leaves the window is handed to the window, which goes on with it as a drag of the
// system.

#include "core/RWLockGuards.h"
#include "core/UndoManager.h"
#include "platform/linux/Event.h"
#include "platform/linux/Window.h"
#include "ui/MouseEventHitTest.h"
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

bool RootView::dragUpdate(int x, int y)
{
    std::lock_guard dragHold(m_dragLock);
    View* image = m_dragView;
    if (!m_dragging || !image)
        return false;
    bool elsewhere = !showsPointAt(x, y);
    if (elsewhere && handOverDragNoLock())
        return false;

    bool accepted = false;
    View* takesFocus = nullptr;
    {
        WriteLockHold frameHold(View::setFrameLock());
        View* oldTarget = m_dropHighlightView;
        if (oldTarget) {
            oldTarget->retain();
            oldTarget->exitDropHighlight();
            m_dropHighlightView = nullptr;
        }
        image->setFrame(offset(image->frame(), float(x - m_dragLastX), float(y - m_dragLastY)));
        m_dragLastX = x;
        m_dragLastY = y;

        View* autoScroll = nullptr;
        if (View* target = elsewhere ? nullptr : dropTargetAt(*this, x, y)) {
            DropQuestion drag { m_dragSource, image->dragTypes(), image->dragObjects() };
            float localX = 0;
            float localY = 0;
            localPosition(*target, x, y, localX, localY);
            accepted = acceptsDrop(*target, drag, localX, localY);
            if (accepted) {
                if (target->spBehav_canBecomeFirstResponder())
                    takesFocus = static_cast<View*>(target->retain());
                m_dropHighlightView = target;
                target->enterDropHighlight(localX, localY, drag.types);
            }
            autoScroll = target->doAutoScrollDragModeView(float(x), float(y));
            target->release();
        }
        if (oldTarget) {
            if (oldTarget != m_dropHighlightView)
                oldTarget->terminateDropHighlight();
            oldTarget->release();
        }
        if (autoScroll != m_autoScrollView) {
            if (View* previous = m_autoScrollView) {
                m_autoScrollView = nullptr;
                previous->exitDragAutoScroll();
                previous->release();
            }
            if (autoScroll) {
                m_autoScrollView = static_cast<View*>(autoScroll->retain());
                autoScroll->enterDragAutoScroll();
            }
        }
        if (autoScroll)
            autoScroll->release();
    }
    if (takesFocus) {
        setFirstResponder(takesFocus);
        takesFocus->release();
    }
    return accepted;
}

bool RootView::dragRelease(int x, int y)
{
    std::unique_lock dragHold(m_dragLock);
    if (!m_dragging)
        return true;

    UndoAction* undo = nullptr;
    bool aborted = true;
    View* receiver = nullptr;
    View* image = m_dragView;
    // Only a drag that the last update let a view accept is dropped at all.
    if (View* highlighted = m_dropHighlightView; image && highlighted) {
        highlighted->retain();
        DropQuestion drag { m_dragSource, image->dragTypes(), image->dragObjects() };
        bool full = highlighted->dropRequireFullUpdate(drag.types);
        if (full && highlighted->dropCanFullUpdate(drag.objects)) {
            if (drag.source)
                drag.source->noticeDragWillDropToView(highlighted);
            highlighted->dropFullUpdate(drag.objects);
            aborted = false;
        }
        highlighted->exitDropHighlight();
        m_dropHighlightView = nullptr;
        highlighted->release();
        // The view under the release point must take the drop again.
        View* target = full ? nullptr : dropTargetAt(*this, x, y);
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
    bool refused = aborted && image;
    finishDrag(aborted, receiver, &undo);
    if (receiver) {
        receiver->notifyDroppingEnd(receiver);
        receiver->release();
    }
    if (undo)
        UndoManager::addActionToCurrentManager(undo);
    dragHold.unlock();
    if (refused)
        dropRefusedAt(x, y);
    return aborted;
}

void RootView::dropRefusedAt(int x, int y)
{
    View* refusing = dropTargetAt(*this, x, y);
    if (!refusing)
        return;
    float localX = 0;
    float localY = 0;
    localPosition(*refusing, x, y, localX, localY);
    refusing->noticeDropRefused(localX, localY);
    refusing->release();
}

bool RootView::showsPointAt(int x, int y)
{
    Rectangle area = frame();
    bool inside = x >= 0 && y >= 0 && float(x) < area.right - area.left && float(y) < area.bottom - area.top;
    return inside && (!m_window || m_window->isTopmostAt(x, y));
}

bool RootView::handOverDragToSystem()
{
    std::lock_guard dragHold(m_dragLock);
    return m_dragging && handOverDragNoLock();
}

// Under m_dragLock.
bool RootView::handOverDragNoLock()
{
    // Files dragged in from other programs have no source: they never go back out.
    if (!m_window || !m_dragView || (!m_dragSource && !m_clearedDragSource))
        return false;
    if (!m_window->beginSystemDrag(m_dragView->dragObjects()))
        return false;
    finishDrag(true, nullptr, nullptr);
    setMouseDownView(nullptr);
    return true;
}

void RootView::beginDragFromOutside(const std::vector<Object*>& objects, int x, int y)
{
    auto* image = new View;
    image->setVisible(false);
    TypeSet types;
    for (Object* object : objects) {
        image->addDragObject(object);
        types.insert(object->typeAsID());
    }
    image->setDragTypes(types);
    startDrag(image, x, y, nullptr);
}

void RootView::abortDrag()
{
    finishDrag(true, nullptr, nullptr);
}

} // namespace orvel
