#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace art {

// A colour with straight alpha, each channel 0..1.
struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;
};

constexpr Rgba white(float alpha = 1) { return { 1, 1, 1, alpha }; }
constexpr Rgba black(float alpha = 1) { return { 0, 0, 0, alpha }; }
Rgba grey(float level, float alpha = 1);
Rgba rgb(int r, int g, int b, float alpha = 1);
Rgba mix(Rgba a, Rgba b, float t);

// A shape is its signed distance in pixels: negative inside, positive outside. Pixel (i, j) covers the square
// from (i, j) to (i + 1, j + 1); shapes are sampled at pixel centres.
using Shape = std::function<float(float x, float y)>;

namespace shape {
Shape rect(float x0, float y0, float x1, float y1);
Shape roundRect(float x0, float y0, float x1, float y1, float radius);
Shape circle(float cx, float cy, float radius);
Shape ring(float cx, float cy, float radius, float width);
Shape segment(float ax, float ay, float bx, float by, float width); // round caps
// A stroke along the circle from one angle to the other (radians, clockwise as y grows downwards), round caps.
Shape arc(float cx, float cy, float radius, float width, float fromAngle, float toAngle);
// An arc ending in an arrow head that points on along the circle.
Shape arcArrow(float cx, float cy, float radius, float width, float fromAngle, float toAngle, float headSize);
Shape polygon(std::vector<std::pair<float, float>> points);
Shape unite(Shape a, Shape b);
Shape intersect(Shape a, Shape b);
Shape subtract(Shape a, Shape b);
Shape grow(Shape s, float amount);
Shape outline(Shape s, float width); // a band of the width centred on the edge
Shape inner(Shape s, float width);   // a band of the width just inside the edge
Shape moved(Shape s, float dx, float dy);
Shape mirroredX(Shape s, float axis);
} // namespace shape

// Coverage of a pixel whose centre lies at the distance d from an edge.
float coverage(float d);

// A floating-point RGBA image, stored premultiplied so that painting and blurring need no special cases.
class Raster {
public:
    Raster() = default;
    Raster(int width, int height);

    int width() const { return m_width; }
    int height() const { return m_height; }

    void paint(const Shape& shape, Rgba colour);
    void paint(const Shape& shape, const std::function<Rgba(float x, float y)>& colourAt);
    void erase(const Shape& shape, float amount = 1);
    void multiplyAlpha(const std::function<float(float x, float y)>& factorAt);
    void blur(float sigma);
    void drawOver(const Raster& source, int x, int y);
    void setPixel(int x, int y, Rgba colour);
    void blendPixel(int x, int y, Rgba colour, float cover);

    Rgba pixel(int x, int y) const; // straight alpha
    float alpha(int x, int y) const { return at(x, y).a; }

    Raster shifted(int dx, int dy) const;
    Raster cropped(int x, int y, int width, int height) const;
    Raster scaledBy(int factor) const; // nearest neighbour, for sheets

    // Canvas pixel words, alpha << 24 | red << 16 | green << 8 | blue, straight alpha.
    std::vector<uint32_t> words() const;
    // Masks are tinted when drawn: white everywhere, the coverage in alpha.
    std::vector<uint32_t> whiteMaskWords() const;
    std::vector<uint32_t> blackMaskWords() const;

private:
    Rgba& at(int x, int y) { return m_pixels[static_cast<size_t>(y) * m_width + x]; }
    const Rgba& at(int x, int y) const { return m_pixels[static_cast<size_t>(y) * m_width + x]; }

    int m_width = 0;
    int m_height = 0;
    std::vector<Rgba> m_pixels; // premultiplied
};

uint8_t toByte(float value);

} // namespace art
