/*
 * Picks hue and saturation by reading the pixel of the wheel's image under the pointer, and draws
 * that image with a marker at the panel's current values. Picking and drawing ask ShapeToCanvas
 * for the shape with the same arguments, so the pixel read matches the one shown. The image is
 * darkened by the panel's brightness in both paths. Each canvas obtained has to be released on
 * every way out.
 */
#include "ui/ColorWheel.h"

#include "platform/linux/Event.h"
#include "render/Canvas.h"
#include "render/Palette.h"
#include "render/RenderContext.h"
#include "render/ShapeCache.h"
#include "ui/ColorPicker.h"
#include "ui/ColorPickerView.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace orvel {

namespace {

constexpr Color noColorAdded { 0, 0, 0, 0 };

Color withAlpha(Color color, float alpha)
{
    color.alpha = alpha;
    return color;
}

} // namespace

// Draws from two pixels before the point to three after it: x = 10 spans 8 to 13. Dark and light
// sides together keep the marker visible on both light and dark colours.
void drawColorMarker(RenderContext* context, int x, int y)
{
    Color dark = withAlpha(UIDarkColor, 0.7f);
    Color light = withAlpha(UILightColor, 0.7f);
    float l = float(x - 2);
    float t = float(y - 2);
    float r = float(x + 3);
    float b = float(y + 3);
    context->drawLine(l, t, r, t, dark);
    context->drawLine(l, t, l, b, dark);
    context->drawLine(float(x + 2), t, r, b, light);
    context->drawLine(l, b, r, b, light);
}

ColorWheel::ColorWheel(ColorPickerView* view)
    : pickerView(view)
{
}

ColorWheel::~ColorWheel() = default;

bool ColorWheel::handleMouseEvent(const Event&)
{
    return true;
}

void ColorWheel::leftMouseDown(const Event& event)
{
    mousePositionToColorValues(float(event.localX), float(event.localY));
}

void ColorWheel::leftMouseUp(const Event& event)
{
    mousePositionToColorValues(float(event.localX), float(event.localY));
}

void ColorWheel::mouseDrag(const Event& event)
{
    mousePositionToColorValues(float(event.localX), float(event.localY));
}

void ColorWheel::mousePositionToColorValues(float x, float y)
{
    if (!pickerView || !pickerView->picker)
        return;
    Rectangle f = frame();
    float w = f.right - f.left;
    float h = f.bottom - f.top;
    if (w < 1 || h < 1)
        return;
    x = std::clamp(x, 0.0f, w - 1);
    y = std::clamp(y, 0.0f, h - 1);
    Canvas* wheel = ShapeToCanvas(ColorWheelShape, int(w), int(h), true);
    if (!wheel)
        return;
    Color pixel = wheel->readColor(int(x), int(y));
    wheel->release();
    // The corners around the disk are transparent, so a press there leaves the colour alone.
    if (pixel.alpha == 0)
        return;
    double v = pickerView->brightness;
    // A pixel of (1, 0.5, 0.5) at brightness 0.5 becomes (0.5, 0.25, 0.25), which reads back as
    // hue 0, saturation 0.5 and brightness 0.5.
    Color color { 1, float(pixel.red * v), float(pixel.green * v), float(pixel.blue * v) };
    double hue = 0;
    double saturation = 0;
    double brightness = 0;
    color.asHSV(hue, saturation, brightness, true);
    pickerView->hue = hue;
    pickerView->saturation = saturation;
    pickerView->brightness = brightness;
    pickerView->setPickerColor(color);
}

void ColorWheel::drawContent(RenderContext* context, Rectangle r)
{
    if (!pickerView || !pickerView->picker)
        return;
    float w = r.right - r.left;
    float h = r.bottom - r.top;
    Canvas* wheel = ShapeToCanvas(ColorWheelShape, int(w), int(h), true);
    if (!wheel)
        return;
    float v = float(pickerView->brightness);
    // The tint scales red, green and blue by the brightness, so a brightness change needs no new
    // wheel image.
    context->drawCanvas(wheel, 0, 0, 0, float(wheel->width()), float(wheel->height()), { 1, v, v, v }, noColorAdded,
        TransformNone, 0, 0, 0, false);
    wheel->release();
    float radius = w * float(pickerView->saturation) / 2;
    float angle = float(pickerView->hue * std::numbers::pi / 180);
    // Sine for x and minus cosine for y put hue 0 at the top and turn clockwise. At w = 200,
    // saturation 0.5 and hue 90, the radius is 50 and the marker lies at (150, 100).
    int x = int(w / 2 + radius * std::sin(angle));
    int y = int(w / 2 - radius * std::cos(angle));
    drawColorMarker(context, x, y);
}

} // namespace orvel
