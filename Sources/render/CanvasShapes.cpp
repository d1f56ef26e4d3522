/*
 * Draws lines and filled rectangles straight into a canvas's 32-bit pixels. Both methods lock the
 * pixels, work on them and unlock at their single exit. For a line, coverage passes through
 * LinePlotter, which clips pixel by pixel, into composite, which merges the colour with what is
 * already there. A rectangle is clipped once up front and needs composite only when its colour is
 * not opaque.
 */
#include "render/Canvas.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <utility>

namespace orvel {

namespace {

// The colour's channels as integers 0..255.
struct ColorBytes {
    uint32_t alpha, red, green, blue;

    explicit ColorBytes(Color color)
        : alpha(Color::channelToByte(color.alpha))
        , red(Color::channelToByte(color.red))
        , green(Color::channelToByte(color.green))
        , blue(Color::channelToByte(color.blue))
    {
    }
};

// The colour over one pixel with a coverage 0..255 that already includes the colour's alpha.
// Over an opaque pixel this weights by the coverage; over a transparent one the colour
// replaces the pixel's colour and the alpha becomes the coverage.
uint32_t composite(uint32_t pixel, uint32_t coverage, const ColorBytes& color)
{
    uint32_t pixelAlpha = pixel >> 24;
    // At pixel alpha 0 the second term is exactly 255 - coverage, so the weight is 255 for every
    // coverage and mix returns the new channel unchanged. At pixel alpha 255 the term is 0.
    uint32_t weight = coverage + (((255 - pixelAlpha) * (256 - coverage)) >> 8);
    auto mix = [&](uint32_t channel, int shift) {
        // The two factors add up to 256, so a result never exceeds 255 and cannot spill into the
        // next channel: 200 over 100 at weight 127 gives (200 * 128 + 100 * 128) >> 8 = 150.
        return (channel * (weight + 1) + (pixel >> shift & 0xFF) * (255 - weight)) >> 8;
    };
    uint32_t alpha = coverage + ((pixelAlpha * (256 - coverage)) >> 8);
    return alpha << 24 | mix(color.red, 16) << 16 | mix(color.green, 8) << 8 | mix(color.blue, 0);
}

class LinePlotter {
public:
    LinePlotter(uint32_t* pixels, int32_t width, int32_t height, Color color)
        : m_pixels(pixels)
        , m_width(width)
        , m_height(height)
        , m_color(color)
    {
    }

    void plotFull(int32_t x, int32_t y) { plot(x, y, m_color.alpha); }

    // An anti-aliasing weight 0..255; full weight gives the colour's alpha.
    void plotWeighted(int32_t x, int32_t y, uint32_t weight) { plot(x, y, ((weight + 1) * m_color.alpha) >> 8); }

    // The two pixels across the line at a minor position: floored, so that a position just
    // before the first row or column gives weights within 0..255.
    template <typename Place> void plotAcross(float position, Place place)
    {
        // Position 3.25 gives index 3 the weight 191 and index 4 the weight 63. At -0.25 the floor
        // is -1: index -1 gets 63, which plot drops, and index 0 gets 191.
        float whole = std::floor(position);
        float fraction = position - whole;
        auto index = int32_t(whole);
        auto [x, y] = place(index);
        plotWeighted(x, y, uint32_t((1.0f - fraction) * 255.0f));
        // Weight 0 would not be a no-op: over a transparent pixel composite still replaces the
        // colour channels.
        if (fraction != 0.0f) {
            auto [nextX, nextY] = place(index + 1);
            plotWeighted(nextX, nextY, uint32_t(fraction * 255.0f));
        }
    }

private:
    void plot(int32_t x, int32_t y, uint32_t coverage)
    {
        if (x < 0 || y < 0 || x >= m_width || y >= m_height)
            return;
        uint32_t& pixel = m_pixels[ptrdiff_t(y) * m_width + x];
        pixel = composite(pixel, coverage, m_color);
    }

    uint32_t* m_pixels;
    int32_t m_width;
    int32_t m_height;
    ColorBytes m_color;
};

} // namespace

void Canvas::drawLine(int32_t x0, int32_t y0, int32_t x1, int32_t y1, Color color)
{
    uint32_t* pixels = lockPixels(false);
    LinePlotter plotter(pixels, width(), height(), color);
    plotter.plotFull(x0, y0);

    int64_t dx = int64_t(x1) - x0;
    int64_t dy = int64_t(y1) - y0;
    // Equal lengths count as y-major. A true result implies dx is not 0, so the slope below can
    // divide by it.
    bool xMajor = std::llabs(dy) < std::llabs(dx);
    // Walk so that the major coordinate grows.
    int32_t startX = x0, startY = y0, endX = x1, endY = y1;
    if ((xMajor && dx < 0) || (!xMajor && dy < 0)) {
        std::swap(startX, endX);
        std::swap(startY, endY);
    }
    if (xMajor) {
        float slope = float(endY - startY) / float(endX - startX);
        // From (0, 0) to (4, 2) the slope is 0.5: x = 1 splits its weight between rows 0 and 1, x
        // = 2 falls on row 1 alone. The end points are left to plotFull.
        float y = float(startY) + slope;
        for (int32_t x = startX + 1; x < endX; ++x, y += slope)
            plotter.plotAcross(y, [x](int32_t row) { return std::pair { x, row }; });
    } else if (endY > startY) {
        float slope = float(endX - startX) / float(endY - startY);
        float x = float(startX);
        for (int32_t y = startY + 1; y < endY; ++y) {
            x += slope;
            plotter.plotAcross(x, [y](int32_t column) { return std::pair { column, y }; });
        }
    }

    plotter.plotFull(x1, y1);
    unlockPixels();
}

void Canvas::drawRect(Rectangle rect, Color color)
{
    ColorBytes bytes(color);
    uint32_t* pixels = lockPixels(false);
    float w = float(width()), h = float(height());
    // A NaN edge fails this test as well, so nothing is drawn for it.
    if (rect.top < h && rect.left < w && rect.bottom > 0 && rect.right > 0) {
        rect.left = std::max(rect.left, 0.0f);
        rect.top = std::max(rect.top, 0.0f);
        rect.right = std::min(rect.right, w);
        rect.bottom = std::min(rect.bottom, h);
        if (rect.left < rect.right && rect.top < rect.bottom) {
            // Clamping came first, so the casts stay in range. Edges are truncated and the right
            // one is exclusive: 1.5 to 3.5 fills columns 1 and 2.
            auto left = int32_t(rect.left), right = int32_t(rect.right);
            auto top = int32_t(rect.top), bottom = int32_t(rect.bottom);
            uint32_t opaque = 0xFF000000u | bytes.red << 16 | bytes.green << 8 | bytes.blue;
            for (int32_t y = top; y < bottom; ++y) {
                uint32_t* row = pixels + ptrdiff_t(y) * width();
                if (bytes.alpha == 255) {
                    // At alpha 255 composite would return this same word whatever the pixel held,
                    // so the row can simply be filled.
                    std::fill(row + left, row + right, opaque);
                } else {
                    for (int32_t x = left; x < right; ++x)
                        row[x] = composite(row[x], bytes.alpha, bytes);
                }
            }
        }
    }
    unlockPixels();
}

} // namespace orvel
