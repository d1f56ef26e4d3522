/*
 * Turns one position, a fraction of the space beside the divider, into the frames of two panes.
 * Dragging, gliding and resizing go through setSplitPosition, which applies the minimums and calls
 * calibrate to place the panes. A glide starts in animateScrollToPos, which registers the view
 * with the render thread; each tick passes the time since the last one to advanceAnimation, until
 * the target is met or a minimum blocks the way. The frame lock guards the position because both
 * threads change it. Copying and loading carry the stored state over without running it through
 * the minimums again.
 */
#include "ui/SplitView.h"

#include "core/RWLockGuards.h"
#include "core/Stream.h"
#include "platform/linux/ApplicationService.h"
#include "platform/linux/Event.h"
#include "render/Cursor.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace orvel {

namespace {

class SplitViewFactory final : public ObjectTypeFactory {
public:
    using ObjectTypeFactory::ObjectTypeFactory;
    Object* newObject() override { return new SplitView; }
};

SplitViewFactory splitViewFactory { "splitview", SplitView::classTypeAsID() };

} // namespace

SplitView::SplitView()
{
    setNeedsRollOver(true);
}

SplitView::~SplitView()
{
    // A glide may still be registered when the view dies, and the render thread must not keep this
    // pointer.
    ApplicationService::unregisterRenderThreadPeriodical(this, true);
}

String SplitView::classTypeAsString()
{
    return "splitview";
}

String SplitView::typeAsString() const
{
    return classTypeAsString();
}

ObjectTypeID SplitView::typeAsID() const
{
    return classTypeAsID();
}

float SplitView::extent() const
{
    Rectangle f = frame();
    return isSideBySide() ? f.right - f.left : f.bottom - f.top;
}

void SplitView::setOrientation(SplitViewOrientation newOrientation)
{
    {
        WriteLockHold frameHold(setFrameLock());
        orientation = newOrientation;
    }
    // The fraction is kept, so the divider lands at the same share of the other dimension.
    // calibrate takes the frame lock again for itself.
    calibrate();
}

void SplitView::setMinSubviewSizes(int first, int second)
{
    WriteLockHold frameHold(setFrameLock());
    minFirstSize = first;
    minSecondSize = second;
}

void SplitView::setSplitPosition(double p)
{
    WriteLockHold frameHold(setFrameLock());
    // A position worked out from an empty extent keeps the last good one.
    if (std::isnan(p))
        p = position;
    double length = panesLength();
    p = std::clamp(p, 0.0, 1.0);
    double first = p * length;
    double second = length - first;
    // The flags come from the position asked for, before a minimum corrects it. With 200 pixels to
    // share, a first minimum of 50 and p at 0.1, the first pane would get 20, so its flag is set
    // and p becomes 0.25.
    firstAtMinimum = first <= minFirstSize;
    secondAtMinimum = second <= minSecondSize;
    if (first < minFirstSize)
        p = length > 0 ? minFirstSize / length : 0;
    // The second pane's minimum wins when both cannot be met.
    if (second < minSecondSize)
        p = length > 0 ? 1 - minSecondSize / length : 0;
    // Minimums larger than the whole extent would put the divider outside the view.
    position = std::clamp(p, 0.0, 1.0);
    calibrate();
}

int SplitView::splitPosPixels()
{
    ReadLockHold frameHold(setFrameLock());
    // Truncation leaves an odd pixel to the second pane: 201 pixels at 0.5 give the first pane 100
    // and the second 101.
    return int(std::trunc(panesLength() * position));
}

void SplitView::calibrate()
{
    WriteLockHold frameHold(setFrameLock());
    ReadLockHold structHold(structLock());
    Rectangle own = frame();
    float w = own.right - own.left;
    float h = own.bottom - own.top;
    float split = float(splitPosPixels());
    float after = split + dividerThickness;
    Rectangle panes[2];
    if (isSideBySide()) {
        panes[0] = { 0, 0, split, h };
        panes[1] = { after, 0, w, h };
    } else {
        panes[0] = { 0, 0, w, split };
        panes[1] = { 0, after, w, h };
    }
    int index = 0;
    // Only the first two sub-views are panes. Further ones keep their frames, and with fewer than
    // two the loop ends early.
    for (auto it = subViews().begin(); it != subViews().end() && index < 2; ++it, ++index)
        (*it)->setFrame(panes[index]);
    refresh(false);
}

void SplitView::notifyFrameChanged()
{
    // Asking for 0 or 1 lets setSplitPosition bring the pane back to its minimum in pixels and
    // keeps its flag set. With a first minimum of 50, growth from 200 to 400 shared pixels turns
    // position 0.25 into 0.125, which is still 50 pixels.
    if (firstAtMinimum)
        setSplitPosition(0.0);
    else if (secondAtMinimum)
        setSplitPosition(1.0);
    else
        setSplitPosition(position);
}

void SplitView::animateScrollToPos(double p)
{
    {
        ReadLockHold frameHold(setFrameLock());
        if (p == position)
            return;
    }
    animationTarget = p;
    animating = true;
    {
        // The timer restarts before the view is registered, so the first tick measures from here
        // and not from an earlier glide.
        std::lock_guard guard(m_stepTimerLock);
        m_stepTimer.restart();
    }
    ApplicationService::registerRenderThreadPeriodical(this);
}

void SplitView::abortAnimateScroll()
{
    ApplicationService::unregisterRenderThreadPeriodical(this);
    {
        std::lock_guard guard(m_stepTimerLock);
        m_stepTimer.stop();
    }
    animating = false;
}

void SplitView::renderThreadSpendTime()
{
    double seconds = 0;
    {
        // One hold of the lock covers both the reading and the restart, so a restart from the main
        // thread cannot slip in between.
        std::lock_guard guard(m_stepTimerLock);
        seconds = m_stepTimer.elapsed();
        m_stepTimer.restart();
    }
    advanceAnimation(seconds);
}

void SplitView::advanceAnimation(double seconds)
{
    if (!animating)
        return;
    WriteLockHold frameHold(setFrameLock());
    double target = animationTarget;
    double from = position;
    if (from == target) {
        abortAnimateScroll();
        setSplitPosition(from);
        return;
    }
    bool downwards = from > target;
    double next = downwards ? from - animationSpeed * seconds : from + animationSpeed * seconds;
    // At 10 units a second a step of 0.016 s moves 0.16. From 0.5 towards 0.9 the position goes to
    // 0.66, then 0.82; the next step would reach 0.98, past the target, so it lands on 0.9
    // exactly.
    if (downwards ? next <= target : next >= target) {
        abortAnimateScroll();
        setSplitPosition(target);
        return;
    }
    setSplitPosition(next);
    // A pane minimum that holds the divider back would keep the animation running for ever.
    if (position == from && seconds > 0)
        abortAnimateScroll();
}

bool SplitView::inDividerArea(double x, double y)
{
    Rectangle area;
    rolloverSubarea(area);
    // The left and top edges belong to the area, the right and bottom ones do not: a divider at 50
    // takes 50 up to, but not including, 57.
    return x >= area.left && x < area.right && y >= area.top && y < area.bottom;
}

void SplitView::rolloverSubarea(Rectangle& area)
{
    ReadLockHold frameHold(setFrameLock());
    Rectangle own = frame();
    float split = float(splitPosPixels());
    float after = split + dividerThickness;
    if (isSideBySide())
        area = { split, float(dividerInsetStart), after, own.bottom - own.top - dividerInsetEnd };
    else
        area = { float(dividerInsetStart), split, own.right - own.left - dividerInsetEnd, after };
}

void SplitView::enterRollOver()
{
    SetCursor(isSideBySide() ? ResizeLeftRightCursor : ResizeUpDownCursor);
}

void SplitView::exitRollOver()
{
    SetCursor(ArrowCursor);
}

bool SplitView::handleMouseEvent(const Event& event)
{
    return event.type == LeftMouseDown && inDividerArea(event.localX, event.localY);
}

void SplitView::leftMouseDown(const Event& event)
{
    // A press elsewhere clears the flag, so the drag events that follow it are ignored.
    if (!inDividerArea(event.localX, event.localY)) {
        dragging = false;
        return;
    }
    dragging = true;
    lastDragX = int(event.localX);
    lastDragY = int(event.localY);
    refresh(false);
}

void SplitView::mouseDrag(const Event& event)
{
    if (!dragging)
        return;
    // A glide still running would pull the divider away from the pointer.
    if (animating)
        abortAnimateScroll();
    int x = int(event.localX);
    int y = int(event.localY);
    // The whole extent is the divisor, so the divider moves a little less than the pointer.
    double whole = std::trunc(extent());
    // Moving 20 pixels in an extent of 207 changes the position by 20/207, about 19 of the 200
    // shared pixels.
    double moved = isSideBySide() ? x - lastDragX : y - lastDragY;
    if (whole > 0)
        setSplitPosition(position + moved / whole);
    // The next event measures from here, so each drag is a step from the current position,
    // wherever a minimum has left it.
    lastDragX = x;
    lastDragY = y;
}

void SplitView::leftMouseUp(const Event&)
{
    refresh(false);
    dragging = false;
}

Object* SplitView::clone() const
{
    auto* copy = new SplitView;
    copyTo(copy);
    return copy;
}

void SplitView::copyTo(View* target) const
{
    View::copyTo(target);
    auto* split = dynamic_cast<SplitView*>(target);
    if (!split)
        return;
    {
        WriteLockHold frameHold(setFrameLock());
        ReadLockHold hold(viewLock());
        // The flags travel with the position they were worked out for. A drag or glide in progress
        // is not copied.
        split->position = position;
        split->orientation = orientation;
        split->dividerInsetStart = dividerInsetStart;
        split->dividerInsetEnd = dividerInsetEnd;
        split->minFirstSize = minFirstSize;
        split->minSecondSize = minSecondSize;
        split->firstAtMinimum = firstAtMinimum;
        split->secondAtMinimum = secondAtMinimum;
        split->drawDotLine = drawDotLine;
        split->dividerStyle = dividerStyle;
    }
    // Lays out the copy's own panes, once its fields are set and the locks taken above are
    // released.
    split->calibrate();
}

void SplitView::serializeView(Stream& stream, int version) const
{
    View::serializeView(stream, version);
    ReadLockHold hold(viewLock());
    // deserializeView reads these values in the same order and with the same types, so the two
    // must change together.
    stream << position << int(orientation) << dividerInsetStart << dividerInsetEnd << minFirstSize << minSecondSize
           << firstAtMinimum << secondAtMinimum << drawDotLine << dividerStyle;
}

void SplitView::deserializeView(Stream& stream, int version)
{
    View::deserializeView(stream, version);
    // The locals start from the present values and are stored only after the whole read succeeds,
    // so a stream that fails part-way leaves these fields as they were. The base class has read
    // its own part by then.
    double storedPosition = position;
    int storedOrientation = orientation;
    int insetStart = dividerInsetStart;
    int insetEnd = dividerInsetEnd;
    int minFirst = minFirstSize;
    int minSecond = minSecondSize;
    bool firstAtMin = firstAtMinimum;
    bool secondAtMin = secondAtMinimum;
    bool dotLine = drawDotLine;
    int style = dividerStyle;
    stream >> storedPosition >> storedOrientation >> insetStart >> insetEnd >> minFirst >> minSecond >> firstAtMin
        >> secondAtMin >> dotLine >> style;
    if (stream.hasFailed())
        return;
    // Layout reads these fields under the frame lock and serializeView under the view lock, so a
    // change needs both.
    WriteLockHold frameHold(setFrameLock());
    WriteLockHold hold(viewLock());
    // A damaged position would poison every later layout.
    if (std::isfinite(storedPosition))
        position = std::clamp(storedPosition, 0.0, 1.0);
    orientation = SplitViewOrientation(storedOrientation);
    dividerInsetStart = insetStart;
    dividerInsetEnd = insetEnd;
    minFirstSize = minFirst;
    minSecondSize = minSecond;
    firstAtMinimum = firstAtMin;
    secondAtMinimum = secondAtMin;
    drawDotLine = dotLine;
    dividerStyle = style;
}

} // namespace orvel
