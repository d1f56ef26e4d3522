#pragma once

#include "ui/ColorSliderMode.h"
#include "ui/Control.h"

namespace orvel {

class ColorPickerView;

// A strip of the colour picker's panel showing the range of one colour quantity, the others
// fixed at the current colour's, and setting it from the pointer. Its value is only the
// pointer's position; the quantity shown is read from the panel and its picker at each draw.
class ColorSlider : public Control {
public:
    ColorSlider(ColorSliderMode mode, ColorPickerView* view);
    ~ColorSlider() override;

    bool handleMouseEvent(const Event&) override;
    void leftMouseDown(const Event&) override;
    void leftMouseUp(const Event&) override;
    void mouseDrag(const Event&) override;
    void drawContent(RenderContext*, Rectangle r) override;

    bool isVertical() const { return mode == ColorSliderWheelBrightness || mode == ColorSliderSquareHue; }

    const ColorSliderMode mode;
    // Not retained; the panel outlives its parts' use of it.
    ColorPickerView* const pickerView;

private:
    void setValueFromPointer(const Event&);
    void drawColumns(RenderContext*, Rectangle r) const;
};

} // namespace orvel
