/*
 * Handles input, copying and storage of a slider whose value is a fraction of its travel. A press
 * either grabs the knob, jumps to the pointer or, on a ramp, does both; mouseDrag then adds
 * relative steps. Tracking messages frame this: began goes out before the press changes the value,
 * ended after the release clears m_dragging. Style, orientation and colour mode are guarded by
 * controlLock() and travel through copyTo and the stream.
 */
#include "ui/Slider.h"

#include "core/RWLockGuards.h"
#include "core/Stream.h"
#include "platform/linux/Event.h"

#include <algorithm>

namespace orvel {

namespace {

class SliderFactory final : public ObjectTypeFactory {
public:
    using ObjectTypeFactory::ObjectTypeFactory;
    Object* newObject() override { return new Slider; }
};

SliderFactory sliderFactory { "slider", Slider::classTypeAsID() };

} // namespace

Slider::Slider()
{
    setNDoubleValues(1);
}

Slider::~Slider() = default;

String Slider::classTypeAsString()
{
    return "slider";
}

String Slider::typeAsString() const
{
    return classTypeAsString();
}

ObjectTypeID Slider::typeAsID() const
{
    return classTypeAsID();
}

int Slider::slidePixPos(int style, double extent, double value)
{
    // An extent of 240 leaves a travel of 200, so value 0.5 puts the knob at 100. An extent of 30
    // would give -10, which is raised to 0.
    return int(std::max(travel(style, extent), 0.0) * value);
}

int Slider::findSlidePixPos() const
{
    ReadLockHold hold(controlLock());
    return slidePixPos(style, extentNoLock(), doubleValue(0));
}

double Slider::extentNoLock() const
{
    Rectangle f = frame();
    return isVertical(style, orientation) ? f.bottom - f.top : f.right - f.left;
}

double Slider::alongNoLock(const Event& event) const
{
    return isVertical(style, orientation) ? event.localY : event.localX;
}

bool Slider::handleMouseEvent(const Event& event)
{
    return event.type == LeftMouseDown;
}

void Slider::leftMouseDown(const Event& event)
{
    // A press on a disabled slider leaves this false, so the release sends no tracking end without
    // a beginning.
    m_tracking = enabled;
    if (!m_tracking)
        return;
    sendControlMsg(ControlTrackingBegan);

    bool setsValue = false;
    double value = 0;
    {
        ReadLockHold hold(controlLock());
        m_pressPosition = alongNoLock(event);
        double extent = extentNoLock();
        double span = travel(style, extent);
        int pos = slidePixPos(style, extent, doubleValue(0));
        if (isRamp(style)) {
            m_dragging = true;
            setsValue = span > 0;
            // With a span of 0 this division has no usable result; setsValue is then false and the
            // value is dropped.
            value = m_pressPosition / span;
        } else if (pos <= m_pressPosition && m_pressPosition < pos + knobLength) {
            m_dragging = true;
        } else {
            // Beside a knob that fills the whole slider there is nowhere to jump to.
            setsValue = span > 0;
            // The knob's start goes to the pointer: a press at 150 with a travel of 200 gives
            // 0.75. m_dragging stays unset, so moving on with the button down does nothing.
            value = m_pressPosition / span;
        }
    }
    if (setsValue)
        setDoubleValue(value, 0, true);
    refresh(false);
}

void Slider::mouseDrag(const Event& event)
{
    if (!m_dragging)
        return;
    double position = 0;
    double span = 0;
    {
        ReadLockHold hold(controlLock());
        position = alongNoLock(event);
        span = travel(style, extentNoLock());
    }
    // A slider no longer than its knob leaves the knob no room: dividing by the negative
    // travel would move the value against the pointer.
    if (span > 0)
        setDoubleValue(doubleValue(0) + (position - m_pressPosition) / span, 0, true);
    // Moving the reference point makes the next step relative to this one: 20 pixels of a 200
    // pixel travel add 0.1.
    m_pressPosition = position;
    refresh(false);
}

void Slider::leftMouseUp(const Event&)
{
    m_dragging = false;
    refresh(false);
    if (m_tracking)
        sendControlMsg(ControlTrackingEnded);
    m_tracking = false;
}

Object* Slider::clone() const
{
    auto* copy = new Slider;
    copyTo(copy);
    return copy;
}

void Slider::copyTo(View* target) const
{
    Control::copyTo(target);
    // A target of another view type still gets the Control part copied above, but none of the
    // slider's fields.
    auto* slider = dynamic_cast<Slider*>(target);
    if (!slider)
        return;
    {
        ReadLockHold hold(controlLock());
        WriteLockHold targetHold(slider->controlLock());
        slider->style = style;
        slider->orientation = orientation;
        slider->trackColorMode = trackColorMode;
    }
    slider->refresh(false);
}

void Slider::serializeView(Stream& stream, int version) const
{
    Control::serializeView(stream, version);
    ReadLockHold hold(controlLock());
    // The order of these three is the stored format; deserializeView must read them in the same
    // order, after the Control part.
    stream << style << orientation << trackColorMode;
}

void Slider::deserializeView(Stream& stream, int version)
{
    Control::deserializeView(stream, version);
    WriteLockHold hold(controlLock());
    // Reading into locals keeps the fields as they were if the stream fails partway, rather than
    // leaving a mix of old and new.
    int storedStyle = style;
    int storedOrientation = orientation;
    int storedTrackColorMode = trackColorMode;
    stream >> storedStyle >> storedOrientation >> storedTrackColorMode;
    if (stream.hasFailed())
        return;
    style = storedStyle;
    orientation = storedOrientation;
    trackColorMode = storedTrackColorMode;
}

} // namespace orvel
