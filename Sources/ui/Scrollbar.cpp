/*
 * Turns presses and drags on a scroll bar into changes of its value, and works out where the knob
 * lies. A press is compared with the pixels knobPixels gives; beside the knob it pages by the
 * current size, on the knob it starts a drag. mouseDrag then adds the movement since the previous
 * event until the release clears m_dragging. Size and value are read together under controlLock().
 */
#include "ui/Scrollbar.h"

#include "core/RWLockGuards.h"
#include "platform/linux/Event.h"

#include <algorithm>
#include <cmath>

namespace orvel {

std::atomic<int> Scrollbar::itsDefaultSkin { ScrollbarSkinDefault };

Scrollbar::Scrollbar()
    : skin(itsDefaultSkin.load())
{
    setNDoubleValues(1);
}

Scrollbar::~Scrollbar() = default;

void Scrollbar::setSize(double size)
{
    // A size worked out from empty content (0 / 0) shows everything.
    if (std::isnan(size))
        size = 1.0;
    // The NaN test has to come first, since comparisons with NaN are false and clamp would let it
    // through.
    size = std::clamp(size, 0.0, 1.0);
    {
        WriteLockHold hold(controlLock());
        m_size = size;
        setDoubleMaxValue(1.0 - size, -1);
    }
    refresh(false);
}

double Scrollbar::size() const
{
    ReadLockHold hold(controlLock());
    return m_size;
}

double Scrollbar::trackLength() const
{
    Rectangle f = frame();
    return isVertical() ? f.bottom - f.top : f.right - f.left;
}

double Scrollbar::along(const Event& event) const
{
    return isVertical() ? event.localY : event.localX;
}

void Scrollbar::knobPixels(double trackLength, double value, double size, int& pos, int& length)
{
    // On a 100 pixel track, size 0.125 gives 12, raised to 20; value 0.875 gives 87, and as 107
    // passes the end the knob moves back to 80. On a track shorter than the knob the result would
    // be negative, hence the final limit to 0.
    pos = int(value * trackLength);
    length = std::max(int(trackLength * size), minimumKnobLength);
    if (pos + length > trackLength)
        pos = int(trackLength - length);
    pos = std::max(pos, 0);
}

void Scrollbar::findBarPixSizePos(int& pos, int& length) const
{
    ReadLockHold hold(controlLock());
    knobPixels(trackLength(), doubleValue(0), m_size, pos, length);
}

bool Scrollbar::handleMouseEvent(const Event& event)
{
    return event.type == LeftMouseDown;
}

void Scrollbar::leftMouseDown(const Event& event)
{
    if (!enabled)
        return;
    double p = along(event);
    m_lastDragPosition = p;
    int pos = 0;
    int length = 0;
    double value = 0;
    double page = 0;
    {
        ReadLockHold hold(controlLock());
        knobPixels(trackLength(), doubleValue(0), m_size, pos, length);
        value = doubleValue(0);
        page = m_size;
    }
    if (p < pos) {
        setDoubleValue(value - page, 0, true);
    } else if (p >= pos + length) {
        setDoubleValue(value + page, 0, true);
    } else {
        m_dragging = true;
        refresh(false);
    }
}

void Scrollbar::mouseDrag(const Event& event)
{
    if (!m_dragging)
        return;
    double p = along(event);
    double length = trackLength();
    // Without a track no pointer movement means anything.
    if (length > 0)
        setDoubleValue(doubleValue(0) + (p - m_lastDragPosition) / length, 0, true);
    m_lastDragPosition = p;
    refresh(false);
}

void Scrollbar::leftMouseUp(const Event&)
{
    m_dragging = false;
    refresh(false);
}

} // namespace orvel
