#pragma once

#include "ui/View.h"

namespace orvel {

class ColorPickerView;

// The hue and saturation disk of the colour picker's panel at the panel's brightness: hue 0
// straight up, growing clockwise, saturation growing outwards.
class ColorWheel : public View {
public:
    explicit ColorWheel(ColorPickerView* view);
    ~ColorWheel() override;

    bool handleMouseEvent(const Event&) override;
    void leftMouseDown(const Event&) override;
    void leftMouseUp(const Event&) override;
    void mouseDrag(const Event&) override;
    void drawContent(RenderContext*, Rectangle r) override;

    // Takes hue and saturation from the wheel's pixel under (x, y) and keeps the brightness;
    // outside the disk nothing changes.
    void mousePositionToColorValues(float x, float y);

    // Not retained.
    ColorPickerView* const pickerView;
};

// The marker of the wheel and the square around (x, y).
void drawColorMarker(RenderContext*, int x, int y);

} // namespace orvel
