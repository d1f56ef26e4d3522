/*
 * Lets a press on a handle start a drag that changes the view's frame. handleAt decides whether
 * the view takes a mouse event and which handle a press grabs; each drag event then applies its
 * step to the edges that handle owns, fits the frame to the superview and stores it.
 */
#include "browser/EditBoxView.h"

#include "core/RWLockGuards.h"
#include "platform/linux/Event.h"
#include "render/RenderContext.h"

#include <algorithm>

namespace orvel {

// Read when a box is made; a later change leaves existing boxes as they are.
bool EditBoxView::isEnabledByDefault = false;

namespace {

// Half open: the start belongs to the range, the end does not.
bool within(double value, double from, double to) { return value >= from && value < to; }

} // namespace

EditBoxView::EditBoxView() = default;

EditBoxView::~EditBoxView() = default;

// The point is relative to the view's top left corner. In a box 100 wide the top row holds corners
// at 0 to 10 and 90 to 100 and the middle handle at 40 to 60. At the minimum width of 21 the
// corners still do not meet, but the middle spans 0.5 to 20.5 and covers nearly all of both.
EditBoxView::Handle EditBoxView::handleAt(double x, double y) const
{
    Rectangle f = frame();
    double w = f.right - f.left;
    double h = f.bottom - f.top;
    bool top = within(y, 0, handleSize);
    bool bottom = within(y, h - handleSize, h);
    bool left = within(x, 0, handleSize);
    bool right = within(x, w - handleSize, w);
    // Tested in handle order; a later hit overrides an earlier one.
    Handle hit = NoHandle;
    if (left && top)
        hit = TopLeft;
    if (right && top)
        hit = TopRight;
    if (right && bottom)
        hit = BottomRight;
    if (left && bottom)
        hit = BottomLeft;
    if (top && within(x, w / 2 - handleSize, w / 2 + handleSize))
        hit = TopMiddle;
    return hit;
}

bool EditBoxView::handleMouseEvent(const Event& event)
{
    return enabled && handleAt(event.localX, event.localY) != NoHandle;
}

void EditBoxView::leftMouseDown(const Event& event)
{
    // Cleared before the test of enabled, so that a press on a disabled box cannot leave an old
    // handle grabbed.
    grabbedHandle = NoHandle;
    if (!enabled)
        return;
    grabbedHandle = handleAt(event.localX, event.localY);
    lastMouseX = int(event.x);
    lastMouseY = int(event.y);
}

void EditBoxView::leftMouseUp(const Event&) { }

void EditBoxView::mouseDrag(const Event& event)
{
    if (!enabled)
        return;
    int dx = int(event.x - lastMouseX);
    int dy = int(event.y - lastMouseY);
    // Stored on each event, so the next dx and dy are steps, not the distance from the press.
    lastMouseX = int(event.x);
    lastMouseY = int(event.y);

    Rectangle f = frame();
    switch (grabbedHandle) {
    case TopLeft:
        f.left += dx;
        f.top += dy;
        break;
    case TopRight:
        f.right += dx;
        f.top += dy;
        break;
    case BottomRight:
        f.right += dx;
        f.bottom += dy;
        break;
    case BottomLeft:
        f.left += dx;
        f.bottom += dy;
        break;
    case TopMiddle:
        f = { f.left + dx, f.top + dy, f.right + dx, f.bottom + dy };
        break;
    default:
        break;
    }
    // The frame is relative to the superview's corner, so the limits are the superview's size, not
    // its edges: an outer box from 100 to 500 allows right edges up to 400.
    if (View* parent = superView()) {
        Rectangle outer = parent->frame();
        f.top = std::max(f.top, 0.0f);
        f.left = std::max(f.left, 0.0f);
        f.right = std::min(f.right, outer.right - outer.left);
        f.bottom = std::min(f.bottom, outer.bottom - outer.top);
    }
    // May push the box past the superview's right or bottom edge.
    if (f.right - f.left < minimumSize)
        f.right = f.left + minimumSize;
    if (f.bottom - f.top < minimumSize)
        f.bottom = f.top + minimumSize;
    setFrame(f);
}

void EditBoxView::drawContent(RenderContext* context, Rectangle r)
{
    if (!enabled)
        return;
    ReadLockHold hold(boxLock);
    context->fillBox({ r.left, r.top, r.left + handleSize, r.top + handleSize }, colour);
    // The far sides stop one unit inside r, as the outline does: with r from 0 to 100 the right
    // handles run from 89 to 99.
    context->fillBox({ r.right - 11, r.top, r.right - 1, r.top + handleSize }, colour);
    context->fillBox({ r.right - 11, r.bottom - 11, r.right - 1, r.bottom - 1 }, colour);
    context->fillBox({ r.left, r.bottom - 11, r.left + handleSize, r.bottom - 1 }, colour);
    float middle = r.left + ((r.right - 1) - r.left) * 0.5f;
    context->strokeBox({ middle - handleSize, r.top, middle + handleSize, r.top + handleSize }, colour);
    context->strokeBox({ r.left, r.top, r.right - 1, r.bottom - 1 }, colour);
}

} // namespace orvel
