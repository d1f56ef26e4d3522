/*
 * Picks saturation and brightness from a pointer position and draws the square they are picked
 * from. The pointer path writes both into the panel and then sets the picker's colour; drawing
 * reads them back to place the marker. The image depends on the hue alone, so calibrate must run
 * when the hue changes, while a new saturation or brightness just moves the marker.
 */
#include "ui/ColorSquare.h"

#include "platform/linux/Event.h"
#include "render/Canvas.h"
#include "render/RenderContext.h"
#include "ui/ColorPicker.h"
#include "ui/ColorPickerView.h"
#include "ui/ColorWheel.h"

#include <algorithm>
#include <mutex>

namespace orvel {

namespace {

constexpr Color noTint { 1, 1, 1, 1 };
constexpr Color noColorAdded { 0, 0, 0, 0 };

} // namespace

ColorSquare::ColorSquare(ColorPickerView* view)
    : pickerView(view)
{
}

ColorSquare::~ColorSquare()
{
    // Gives back the reference calibrate took when it made the canvas.
    if (squareImage)
        squareImage->release();
}

bool ColorSquare::handleMouseEvent(const Event&)
{
    return true;
}

void ColorSquare::leftMouseDown(const Event& event)
{
    mousePositionToColorValues(float(event.localX), float(event.localY));
}

void ColorSquare::leftMouseUp(const Event& event)
{
    mousePositionToColorValues(float(event.localX), float(event.localY));
}

void ColorSquare::mouseDrag(const Event& event)
{
    mousePositionToColorValues(float(event.localX), float(event.localY));
}

void ColorSquare::calibrate()
{
    if (!pickerView || !pickerView->picker)
        return;
    Rectangle f = frame();
    int w = int(f.right - f.left);
    int h = int(f.bottom - f.top);
    {
        // Keeps a draw from using the canvas while it is resized and rendered again.
        std::lock_guard guard(m_squareLock);
        if (w > 0 && h > 0) {
            if (!squareImage)
                squareImage = static_cast<Canvas*>((new Canvas)->retain());
            squareImage->setSize(w, h);
            squareImage->drawHSBSquare(pickerView->hue);
        }
    }
    refresh(false);
}

void ColorSquare::mousePositionToColorValues(float x, float y)
{
    if (!pickerView || !pickerView->picker)
        return;
    Rectangle f = frame();
    float w = f.right - f.left;
    float h = f.bottom - f.top;
    // A square of one pixel or less has no range to pick from.
    if (w < 2 || h < 2)
        return;
    x = std::clamp(x, 0.0f, w - 1);
    y = std::clamp(y, 0.0f, h - 1);
    // At w = 101 and h = 41, the point (25, 10) gives saturation 0.25 and brightness 1 - 10 / 40 =
    // 0.75.
    float saturation = x / (w - 1);
    float brightness = 1 - y / (h - 1);
    double hue = pickerView->hue;
    // Stored as picked, not worked out from the colour: black along the bottom edge would lose its
    // saturation.
    pickerView->saturation = saturation;
    pickerView->brightness = brightness;
    pickerView->setPickerColor(Color::fromHSV(hue, saturation, brightness));
}

void ColorSquare::drawContent(RenderContext* context, Rectangle r)
{
    if (!pickerView || !pickerView->picker)
        return;
    int w = int(r.right - r.left);
    int h = int(r.bottom - r.top);
    std::lock_guard guard(m_squareLock);
    if (!squareImage || squareImage->width() != w || squareImage->height() != h)
        calibrate();
    // Still null when calibrate found no area to render.
    if (!squareImage || squareImage->isEmpty())
        return;
    float imageWidth = float(squareImage->width());
    context->drawCanvas(squareImage, 0, 0, 0, imageWidth, float(squareImage->height()), noTint, noColorAdded,
        TransformNone, 0, 0, 0, false);
    // The inverse of the picking: 0.25 and 0.75 lead back to (25, 10).
    int x = int((imageWidth - 1) * float(pickerView->saturation));
    int y = int((1 - float(pickerView->brightness)) * float(h - 1));
    drawColorMarker(context, x, y);
}

} // namespace orvel
