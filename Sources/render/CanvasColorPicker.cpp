#include "render/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>

namespace orvel {

namespace {

struct RGB {
    float red, green, blue;
};

// The pure colour at a position s in 0..3 around the wheel: blue at 0, cyan, green, yellow,
// red at 1.5 to 2, magenta, back to blue.
RGB wheelHue(float s)
{
    if (s <= 0.5f)
        return { 0, 2 * s, 1 };
    if (s <= 1.0f)
        return { 0, 1, 1 - 2 * (s - 0.5f) };
    if (s <= 1.5f)
        return { 2 * (s - 1), 1, 0 };
    if (s <= 2.0f)
        return { 1, 1 - 2 * (s - 1.5f), 0 };
    if (s <= 2.5f)
        return { 1, 0, 2 * (s - 2) };
    return { 1 - 2 * (s - 2.5f), 0, 1 };
}

uint32_t wheelChannel(float pure, float saturation)
{
    float value = (pure * saturation + (1 - saturation)) * 255.0f;
    return value > 0 ? uint32_t(value) & 0xFF : 0;
}

// A hue whose sector is out of range keeps the colour before it.
Color hsbColor(double hue, float saturation, double brightness, const Color& previous)
{
    Color color;
    return Color::fromHSVInSector(hue, saturation, brightness, color) ? color : previous;
}

// Position along a side as a fraction 0..1 of its last index. A side of one pixel would divide
// by zero: it takes the value of the edge named.
float fractionAlong(int32_t index, int32_t count, float singlePixelValue)
{
    return count > 1 ? float(index) / float(count - 1) : singlePixelValue;
}

} // namespace

void Canvas::drawColorWheel()
{
    uint32_t* pixels = lockPixels(false);
    int32_t side = width();
    float w = float(side);
    float radius = w * 0.5f;
    // The wheel covers width x width pixels; on a lower canvas only the rows it has are drawn.
    int32_t rows = std::min(side, height());
    for (int32_t y = 0; y < rows; ++y) {
        uint32_t* row = pixels + ptrdiff_t(y) * side;
        for (int32_t x = 0; x < side; ++x) {
            float dx = float(x) - radius, dy = float(y) - radius;
            float distance = std::sqrt(dx * dx + dy * dy);
            if (distance > radius) {
                row[x] = 0;
                continue;
            }
            auto alpha = uint32_t(std::min(1.0f, radius - distance) * 255.0f);
            auto hue = float((std::atan2(double(dx), double(dy)) + std::numbers::pi / 3) / (2 * std::numbers::pi));
            if (hue < 0)
                hue += 1;
            // distance <= radius here, so a zero radius means a zero distance: the white centre.
            float saturation = radius > 0 ? distance / radius : 0.0f;
            RGB pure = wheelHue(3 * hue);
            row[x] = alpha << 24 | wheelChannel(pure.red, saturation) << 16 | wheelChannel(pure.green, saturation) << 8
                | wheelChannel(pure.blue, saturation);
        }
    }
    unlockPixels();
}

void Canvas::drawHSBSquare(double hue)
{
    lockPixels(false);
    int32_t w = width(), h = height();
    for (int32_t y = 0; y < h; ++y) {
        // One row is black (brightness 0), one column grey (saturation 0).
        double brightness = 1.0 - double(fractionAlong(y, h, 1.0f));
        Color previous = Color::black;
        for (int32_t x = 0; x < w; ++x) {
            Color color = hsbColor(hue, fractionAlong(x, w, 0.0f), brightness, previous);
            writeColor(x, y, color);
            previous = color;
        }
    }
    unlockPixels();
}

} // namespace orvel
