#pragma once

#include "core/Lock.h"
#include "ui/View.h"

namespace orvel {

class Canvas;
class ColorPickerView;

// The square of every saturation (left to right) and brightness (top to bottom) of the
// panel's hue. The image is rendered when the colour changes or the size does, not at each
// draw.
class ColorSquare : public View {
public:
    explicit ColorSquare(ColorPickerView* view);
    ~ColorSquare() override;

    // Renders the image for the panel's hue at the view's size.
    void calibrate();
    void mousePositionToColorValues(float x, float y);

    bool handleMouseEvent(const Event&) override;
    void leftMouseDown(const Event&) override;
    void leftMouseUp(const Event&) override;
    void mouseDrag(const Event&) override;
    void drawContent(RenderContext*, Rectangle r) override;

    // Not retained.
    ColorPickerView* const pickerView;
    // Owned; made by the first calibrate. Under squareLock().
    Canvas* squareImage { nullptr };
    // Re-entrant: drawing calibrates when the size changed.
    Lock& squareLock() { return m_squareLock; }

private:
    Lock m_squareLock;
};

} // namespace orvel
