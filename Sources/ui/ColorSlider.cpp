/*
 * Draws the range of one colour quantity as a strip with a two-line marker at the current value,
 * and turns presses, drags and releases into a value from 0 to 1. The pointer path ends in the
 * control's own double value. The drawing path does not read that value back: it takes the colour
 * from the picker, and hue, saturation and brightness from the panel. Both paths must agree on
 * direction, which is reversed for the wheel's brightness strip.
 */
#include "ui/ColorSlider.h"

#include "platform/linux/Event.h"
#include "render/Palette.h"
#include "render/RenderContext.h"
#include "ui/ColorPicker.h"
#include "ui/ColorPickerView.h"

#include <algorithm>
#include <cmath>

namespace orvel {

ColorSlider::ColorSlider(ColorSliderMode sliderMode, ColorPickerView* view)
    : mode(sliderMode)
    , pickerView(view)
{
    // setValueFromPointer writes value 0, so one slot is needed.
    setNDoubleValues(1);
}

ColorSlider::~ColorSlider() = default;

bool ColorSlider::handleMouseEvent(const Event& event)
{
    return event.type == LeftMouseDown;
}

void ColorSlider::setValueFromPointer(const Event& event)
{
    Rectangle f = frame();
    double w = f.right - f.left;
    double h = f.bottom - f.top;
    // The last pixel maps to 1, not the width: at w = 101, localX 50 gives 50 * (1 / 100) = 0.5.
    double v = isVertical() ? event.localY * (1 / (h - 1)) : event.localX * (1 / (w - 1));
    if (mode == ColorSliderWheelBrightness)
        v = 1 - v;
    // A slider one pixel long divides by 0.
    if (std::isnan(v))
        v = 0;
    // A drag can leave the strip, hence the clamp. NaN has to be gone by now, as std::clamp lets
    // it through.
    setDoubleValue(std::clamp(v, 0.0, 1.0), 0, true);
    refresh(false);
}

void ColorSlider::leftMouseDown(const Event& event)
{
    setValueFromPointer(event);
}

void ColorSlider::leftMouseUp(const Event& event)
{
    setValueFromPointer(event);
}

void ColorSlider::mouseDrag(const Event& event)
{
    setValueFromPointer(event);
}

// One line per pixel column (or row) in the colour of that position.
void ColorSlider::drawColumns(RenderContext* context, Rectangle r) const
{
    float w = r.right - r.left;
    float h = r.bottom - r.top;
    int count = int(isVertical() ? h : w);
    // Copied once, so that an edit on the main thread cannot change the colours halfway along the
    // strip.
    double hue = pickerView->hue;
    double saturation = pickerView->saturation;
    double brightness = pickerView->brightness;
    double last = std::max(count - 1, 1);
    for (int i = 0; i < count; ++i) {
        Color color;
        switch (mode) {
        case ColorSliderHue:
            // Divided by count, not last: 360 columns run from 0 to 359 degrees without repeating
            // hue 0 at the end.
            color = Color::fromHSV(360.0 * i / count, saturation, brightness);
            break;
        case ColorSliderSaturation:
            color = Color::fromHSV(hue, i / last, brightness);
            break;
        case ColorSliderBrightness:
            color = Color::fromHSV(hue, saturation, i / last);
            break;
        case ColorSliderWheelBrightness:
            color = Color::fromHSV(hue, saturation, 1 - i / last);
            break;
        default:
            // Reached for ColorSliderSquareHue, whose hues show at full saturation and brightness.
            color = Color::fromHSV(360.0 * i / count, 1, 1);
            break;
        }
        color.alpha = 1;
        float at = float(i);
        if (isVertical())
            context->drawLine(0, at, w, at, color);
        else
            context->drawLine(at, 0, at, h, color);
    }
}

void ColorSlider::drawContent(RenderContext* context, Rectangle r)
{
    // One load serves both the test and the use, since the picker can clear the pointer.
    ColorPicker* picker = pickerView ? pickerView->picker.load() : nullptr;
    if (!picker)
        return;
    float w = r.right - r.left;
    float h = r.bottom - r.top;
    Color current = picker->color();
    double position = 0;
    switch (mode) {
    case ColorSliderRed:
    case ColorSliderGreen:
    case ColorSliderBlue: {
        Color from = current;
        Color to = current;
        // Indexing by mode relies on red, green and blue being modes 0, 1 and 2.
        float* channels[2][3] = { { &from.red, &from.green, &from.blue }, { &to.red, &to.green, &to.blue } };
        *channels[0][mode] = 0;
        *channels[1][mode] = 1;
        context->drawGradientBox(r, from, to, to, from);
        float component = mode == ColorSliderRed ? current.red : mode == ColorSliderGreen ? current.green : current.blue;
        position = w * component;
        break;
    }
    case ColorSliderHue:
        drawColumns(context, r);
        position = w * pickerView->hue / 360;
        break;
    case ColorSliderSaturation:
        drawColumns(context, r);
        position = w * pickerView->saturation;
        break;
    case ColorSliderBrightness:
        drawColumns(context, r);
        position = w * pickerView->brightness;
        break;
    case ColorSliderWheelBrightness:
        drawColumns(context, r);
        position = h * (1 - pickerView->brightness);
        break;
    case ColorSliderSquareHue:
        drawColumns(context, r);
        position = h * pickerView->hue / 360;
        break;
    }
    // A position of 50.7 becomes 50, with lines at 49 and 51, so the strip's own colour shows
    // between them.
    float q = std::trunc(float(position));
    if (isVertical()) {
        context->drawLine(0, q - 1, w, q - 1, UILightColor);
        context->drawLine(0, q + 1, w, q + 1, UIDarkColor);
    } else {
        context->drawLine(q - 1, 0, q - 1, h, UILightColor);
        context->drawLine(q + 1, 0, q + 1, h, UIDarkColor);
    }
}

} // namespace orvel
