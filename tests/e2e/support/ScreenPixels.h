#pragma once

#include "e2e/support/ProgramUnderTest.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>

namespace e2e {

// The pixels of a rectangle of the screen, read back through ImageMagick's import as PPM.
struct ScreenPixels {
    int width { 0 };
    int height { 0 };
    std::string rgb;

    bool any(const std::function<bool(int, int, int)>& accepts) const { return centre(accepts).has_value(); }

    // The mean position of the accepted pixels; none when no pixel is.
    std::optional<std::pair<double, double>> centre(const std::function<bool(int, int, int)>& accepts) const;
};

// The screen's pixels in the frame (screen coordinates: x, y, width, height).
ScreenPixels screenPixels(const json& frame);

} // namespace e2e
