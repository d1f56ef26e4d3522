#include "ui/MouseEventHitTest.h"

#include "core/RWLockGuards.h"
#include "platform/linux/Event.h"
#include "ui/View.h"

#include <optional>
#include <vector>

namespace orvel {

namespace {

bool containsPoint(const Rectangle& r, float x, float y)
{
    // Half open, so that an edge pixel belongs to the view to its right or below.
    return r.left <= x && x < r.right && r.top <= y && y < r.bottom;
}

std::vector<View*> retainedFrontToBack(View* view)
{
    std::vector<View*> subViews;
    const auto& list = view->subViews();
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        (*it)->retain();
        subViews.push_back(*it);
    }
    return subViews;
}

// structureHeld: the structure lock is read-held by this search higher up, and is let go
// while views are asked, so that they may change the tree.
View* testView(View* view, Event& event, bool anyView, bool dropMode, bool lockStructure, bool structureHeld)
{
    if (view->isDragImage() || !view->isVisible())
        return nullptr;
    Rectangle visible = view->absVisibleRect();
    Rectangle abs = view->absRect();
    float x = float(event.x);
    float y = float(event.y);
    if (!containsPoint(visible, x, y))
        return nullptr;

    std::optional<ReadLockHold> structHold;
    if (lockStructure) {
        structHold.emplace(View::structLock());
        structureHeld = true;
    }
    View* answer = nullptr;
    // A view being laid out is edited as one object: its sub-views are never hit.
    if (view->specialBehaviour() != SpecialViewBehaviourPaletteItem) {
        for (View* sub : retainedFrontToBack(view)) {
            if (!answer && sub->rootView())
                answer = testView(sub, event, anyView, dropMode, false, structureHeld);
            sub->release();
        }
    }
    if (answer)
        return answer;

    event.localX = event.x - abs.left;
    event.localY = event.y - abs.top;
    structHold.reset();
    bool nested = structureHeld && !lockStructure;
    if (nested)
        View::structLock().unlock();
    bool accepted;
    if (dropMode)
        accepted = !view->spBehav_transparentForDrop();
    else
        accepted = anyView || view->spBehav_handleMouseEvent(event);
    if (nested)
        View::structLock().lock();
    if (!accepted)
        return nullptr;
    view->retain();
    return view;
}

} // namespace

View* mouseEventTestSubViews(View* view, Event& event, bool anyView, bool dropMode, bool lockStructure)
{
    if (!view)
        return nullptr;
    return testView(view, event, anyView, dropMode, lockStructure, false);
}

} // namespace orvel
