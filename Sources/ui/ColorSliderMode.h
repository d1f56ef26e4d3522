#pragma once

namespace orvel {

// What a slider of the colour picker's panel edits, and where the panel places it.
enum ColorSliderMode : int {
    ColorSliderRed = 0,
    ColorSliderGreen = 1,
    ColorSliderBlue = 2,
    // The value times 360 degrees.
    ColorSliderHue = 3,
    ColorSliderSaturation = 4,
    ColorSliderBrightness = 5,
    // Vertical, beside the wheel: the top is full brightness.
    ColorSliderWheelBrightness = 6,
    // Vertical, beside the square: the value times 360 degrees, 0 at the top.
    ColorSliderSquareHue = 7,
};

constexpr int colorSliderModeCount = 8;

} // namespace orvel
