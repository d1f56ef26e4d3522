/*
 * Paints anti-aliased shapes into a float raster. A shape is a function giving the signed distance
 * from a point to its edge, negative inside; shapes combine by arithmetic on those distances.
 * Painting samples the distance at pixel centres, turns it into coverage and blends the colour in.
 * Pixels are stored with colour multiplied by alpha, which blur, fading and compositing rely on;
 * pixel() and words() divide it out again.
 */
#include "Raster.h"

#include <algorithm>
#include <cmath>

namespace art {

Rgba grey(float level, float alpha) { return { level, level, level, alpha }; }

// The channels run from 0 to 255, but alpha is a fraction from 0 to 1.
Rgba rgb(int r, int g, int b, float alpha) { return { r / 255.0f, g / 255.0f, b / 255.0f, alpha }; }

// Interpolates alpha along with the colour. t is not clamped, so values outside 0 to 1
// extrapolate.
Rgba mix(Rgba a, Rgba b, float t)
{
    return { a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t };
}

// Spreads an edge over one pixel: distance -0.5 gives 1, the edge itself 0.5, and 0.5 gives 0.
float coverage(float d) { return std::clamp(0.5f - d, 0.0f, 1.0f); }

// Clamping comes first, so overshooting values cannot wrap; 0.5 rounds to 128.
uint8_t toByte(float value) { return static_cast<uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f)); }

namespace shape {

// dx and dy are the distances beyond the vertical and horizontal sides, negative between them.
// Outside, hypot measures to the corner; inside, the nearer side counts. For rect(0, 0, 10, 4) the
// point (13, 8) has dx 3 and dy 4, so 5; the point (5, 1) gives -1.
Shape rect(float x0, float y0, float x1, float y1)
{
    return [=](float x, float y) {
        float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
        float dx = std::abs(x - cx) - (x1 - x0) * 0.5f;
        float dy = std::abs(y - cy) - (y1 - y0) * 0.5f;
        float outside = std::hypot(std::max(dx, 0.0f), std::max(dy, 0.0f));
        return outside + std::min(std::max(dx, dy), 0.0f);
    };
}

// Measures to a box shrunk by the radius, then takes the radius off again, which rounds the
// corners. The radius must not exceed half the shorter side, or the shape no longer reaches its
// own bounds.
Shape roundRect(float x0, float y0, float x1, float y1, float radius)
{
    return [=](float x, float y) {
        float cx = (x0 + x1) * 0.5f, cy = (y0 + y1) * 0.5f;
        float dx = std::abs(x - cx) - (x1 - x0) * 0.5f + radius;
        float dy = std::abs(y - cy) - (y1 - y0) * 0.5f + radius;
        float outside = std::hypot(std::max(dx, 0.0f), std::max(dy, 0.0f));
        return outside + std::min(std::max(dx, dy), 0.0f) - radius;
    };
}

Shape circle(float cx, float cy, float radius)
{
    return [=](float x, float y) { return std::hypot(x - cx, y - cy) - radius; };
}

Shape ring(float cx, float cy, float radius, float width) { return outline(circle(cx, cy, radius), width); }

// Projects the point onto the line and clamps to its ends, which gives round caps. Coinciding ends
// skip the division and leave a dot.
Shape segment(float ax, float ay, float bx, float by, float width)
{
    return [=](float x, float y) {
        float px = x - ax, py = y - ay, ux = bx - ax, uy = by - ay;
        float length2 = ux * ux + uy * uy;
        float t = length2 > 0 ? std::clamp((px * ux + py * uy) / length2, 0.0f, 1.0f) : 0.0f;
        return std::hypot(px - ux * t, py - uy * t) - width * 0.5f;
    };
}

Shape arc(float cx, float cy, float radius, float width, float fromAngle, float toAngle)
{
    return [=](float x, float y) {
        float angle = std::atan2(y - cy, x - cx);
        const float turn = 6.2831853f;
        // atan2 returns -π to π, so the angle is shifted by whole turns into the one starting at
        // fromAngle. For an arc from 3 to 4, a point at -2.5 becomes about 3.78 and lies on the
        // arc. toAngle must not be below fromAngle.
        while (angle < fromAngle)
            angle += turn;
        while (angle >= fromAngle + turn)
            angle -= turn;
        if (angle <= toAngle)
            return std::abs(std::hypot(x - cx, y - cy) - radius) - width * 0.5f;
        // Beyond the sweep, the distance to the nearer end point rounds off the stroke.
        float ex0 = cx + radius * std::cos(fromAngle), ey0 = cy + radius * std::sin(fromAngle);
        float ex1 = cx + radius * std::cos(toAngle), ey1 = cy + radius * std::sin(toAngle);
        return std::min(std::hypot(x - ex0, y - ey0), std::hypot(x - ex1, y - ey1)) - width * 0.5f;
    };
}

Shape arcArrow(float cx, float cy, float radius, float width, float fromAngle, float toAngle, float headSize)
{
    // n points outwards from the centre at the arc's end, t along the arc towards growing angles.
    // The tip lies 1.1 head sizes ahead of the end, and the two back corners 0.3 behind it, one
    // head size to either side.
    float nx = std::cos(toAngle), ny = std::sin(toAngle), tx = -ny, ty = nx;
    float px = cx + radius * nx, py = cy + radius * ny;
    Shape head = polygon({ { px + tx * headSize * 1.1f, py + ty * headSize * 1.1f },
        { px - tx * headSize * 0.3f + nx * headSize, py - ty * headSize * 0.3f + ny * headSize },
        { px - tx * headSize * 0.3f - nx * headSize, py - ty * headSize * 0.3f - ny * headSize } });
    return unite(arc(cx, cy, radius, width, fromAngle, toAngle), head);
}

Shape polygon(std::vector<std::pair<float, float>> points)
{
    return [points](float x, float y) {
        float best = 1e9f;
        bool inside = false;
        size_t n = points.size();
        // j starts at the last point, which closes the outline. With no points the loop does not
        // run, and the huge distance paints nothing.
        for (size_t i = 0, j = n - 1; i < n; j = i++) {
            auto [xi, yi] = points[i];
            auto [xj, yj] = points[j];
            float ex = xj - xi, ey = yj - yi, wx = x - xi, wy = y - yi;
            float length2 = ex * ex + ey * ey;
            float t = length2 > 0 ? std::clamp((wx * ex + wy * ey) / length2, 0.0f, 1.0f) : 0.0f;
            best = std::min(best, std::hypot(wx - ex * t, wy - ey * t));
            // Even-odd test: each edge crossed by a ray to the right flips the state. The first
            // condition excludes horizontal edges, so the division cannot be by zero.
            if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi)
                inside = !inside;
        }
        return inside ? -best : best;
    };
}

Shape unite(Shape a, Shape b)
{
    return [=](float x, float y) { return std::min(a(x, y), b(x, y)); };
}

Shape intersect(Shape a, Shape b)
{
    return [=](float x, float y) { return std::max(a(x, y), b(x, y)); };
}

// Negating b swaps its inside and outside, so the maximum keeps what is in a but not in b.
Shape subtract(Shape a, Shape b)
{
    return [=](float x, float y) { return std::max(a(x, y), -b(x, y)); };
}

// A negative amount shrinks the shape.
Shape grow(Shape s, float amount)
{
    return [=](float x, float y) { return s(x, y) - amount; };
}

// The stroke straddles the edge, half its width on either side.
Shape outline(Shape s, float width)
{
    return [=](float x, float y) { return std::abs(s(x, y)) - width * 0.5f; };
}

// Here the stroke lies wholly within the shape: width 2 covers distances from -2 to 0.
Shape inner(Shape s, float width)
{
    return [=](float x, float y) { return std::abs(s(x, y) + width * 0.5f) - width * 0.5f; };
}

Shape moved(Shape s, float dx, float dy)
{
    // The sample point moves the opposite way to the shape.
    return [=](float x, float y) { return s(x - dx, y - dy); };
}

Shape mirroredX(Shape s, float axis)
{
    // With the axis at 8, a sample at 10 reads the shape at 6.
    return [=](float x, float y) { return s(2 * axis - x, y); };
}

} // namespace shape

// Negative sizes count as 0, and the pixel count is taken from the clamped values.
Raster::Raster(int width, int height)
    : m_width(std::max(width, 0))
    , m_height(std::max(height, 0))
    , m_pixels(static_cast<size_t>(m_width) * m_height)
{
}

// Takes a colour not yet multiplied by alpha and lays it over the pixel. Positions outside are
// ignored, so callers need not clip. Opaque white at cover 0.5 on a clear pixel stores 0.5 in all
// four channels, which pixel() returns as white at alpha 0.5.
void Raster::blendPixel(int x, int y, Rgba colour, float cover)
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height || cover <= 0)
        return;
    float a = colour.a * cover;
    Rgba& d = at(x, y);
    d.r = colour.r * a + d.r * (1 - a);
    d.g = colour.g * a + d.g * (1 - a);
    d.b = colour.b * a + d.b * (1 - a);
    d.a = a + d.a * (1 - a);
}

// Sampling at centres keeps whole-number edges sharp: for a rectangle starting at x 2, pixel 2 is
// sampled at 2.5 and fully covered, pixel 1 at 1.5 and not at all.
void Raster::paint(const Shape& shape, Rgba colour)
{
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x)
            blendPixel(x, y, colour, coverage(shape(x + 0.5f, y + 0.5f)));
}

void Raster::paint(const Shape& shape, const std::function<Rgba(float, float)>& colourAt)
{
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x) {
            float cover = coverage(shape(x + 0.5f, y + 0.5f));
            // The colour function is called only where the shape has coverage.
            if (cover > 0)
                blendPixel(x, y, colourAt(x + 0.5f, y + 0.5f), cover);
        }
}

void Raster::erase(const Shape& shape, float amount)
{
    // Amount 1 clears the inside of the shape; 0.5 leaves half of it.
    multiplyAlpha([&](float x, float y) { return 1 - coverage(shape(x, y)) * amount; });
}

void Raster::multiplyAlpha(const std::function<float(float, float)>& factorAt)
{
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x) {
            float f = std::clamp(factorAt(x + 0.5f, y + 0.5f), 0.0f, 1.0f);
            Rgba& d = at(x, y);
            // All four channels are scaled, because a premultiplied colour would otherwise turn
            // brighter as its alpha drops.
            d = { d.r * f, d.g * f, d.b * f, d.a * f };
        }
}

void Raster::blur(float sigma)
{
    if (sigma <= 0)
        return;
    // Three sigmas hold nearly the whole bell curve; sigma 1.5 gives radius 5 and 11 weights.
    int radius = static_cast<int>(std::ceil(sigma * 3));
    std::vector<float> kernel(2 * radius + 1);
    float sum = 0;
    for (int i = -radius; i <= radius; ++i)
        sum += kernel[i + radius] = std::exp(-(i * i) / (2 * sigma * sigma));
    // Weights adding up to 1 keep the overall brightness unchanged.
    for (float& k : kernel)
        k /= sum;
    // A Gaussian splits into a horizontal and a vertical pass, far cheaper than a full square of
    // samples. The result goes to a separate buffer, since later pixels still need their
    // neighbours' old values.
    auto pass = [&](bool horizontal) {
        std::vector<Rgba> out(m_pixels.size());
        for (int y = 0; y < m_height; ++y)
            for (int x = 0; x < m_width; ++x) {
                Rgba acc;
                for (int i = -radius; i <= radius; ++i) {
                    int sx = horizontal ? x + i : x, sy = horizontal ? y : y + i;
                    // Samples beyond the border count as transparent and their weight is not
                    // redistributed, so content fades towards the edge.
                    if (sx < 0 || sy < 0 || sx >= m_width || sy >= m_height)
                        continue;
                    const Rgba& s = at(sx, sy);
                    float k = kernel[i + radius];
                    acc.r += s.r * k, acc.g += s.g * k, acc.b += s.b * k, acc.a += s.a * k;
                }
                out[static_cast<size_t>(y) * m_width + x] = acc;
            }
        m_pixels = std::move(out);
    };
    pass(true);
    pass(false);
}

void Raster::drawOver(const Raster& source, int x, int y)
{
    for (int sy = 0; sy < source.m_height; ++sy)
        for (int sx = 0; sx < source.m_width; ++sx) {
            int dx = x + sx, dy = y + sy;
            if (dx < 0 || dy < 0 || dx >= m_width || dy >= m_height)
                continue;
            const Rgba& s = source.at(sx, sy);
            Rgba& d = at(dx, dy);
            // Source colours already contain their alpha, so they are added without another
            // multiplication. Use a different raster as source: with an offset, the loop would
            // read back pixels it had just written.
            d = { s.r + d.r * (1 - s.a), s.g + d.g * (1 - s.a), s.b + d.b * (1 - s.a), s.a + d.a * (1 - s.a) };
        }
}

// Replaces the pixel instead of blending, and premultiplies the colour for storage.
void Raster::setPixel(int x, int y, Rgba colour)
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return;
    at(x, y) = { colour.r * colour.a, colour.g * colour.a, colour.b * colour.a, colour.a };
}

Rgba Raster::pixel(int x, int y) const
{
    const Rgba& p = at(x, y);
    // Avoids dividing by zero. Coordinates are not checked here, unlike in setPixel().
    if (p.a <= 0)
        return {};
    return { p.r / p.a, p.g / p.a, p.b / p.a, p.a };
}

// The size stays the same, so whatever moves past an edge is lost.
Raster Raster::shifted(int dx, int dy) const
{
    Raster out(m_width, m_height);
    out.drawOver(*this, dx, dy);
    return out;
}

Raster Raster::cropped(int x, int y, int width, int height) const
{
    Raster out(width, height);
    // With x 3 and y 2, source pixel (3, 2) lands at (0, 0). The area may reach beyond the source;
    // that part stays empty.
    out.drawOver(*this, -x, -y);
    return out;
}

// Repeats pixels without smoothing: at factor 3, columns 0 to 2 read source column 0. A factor of
// zero or less gives an empty raster, so the division is not reached.
Raster Raster::scaledBy(int factor) const
{
    Raster out(m_width * factor, m_height * factor);
    for (int y = 0; y < out.m_height; ++y)
        for (int x = 0; x < out.m_width; ++x)
            out.at(x, y) = at(x / factor, y / factor);
    return out;
}

static uint32_t word(uint8_t a, uint8_t r, uint8_t g, uint8_t b)
{
    // Widening before the shift keeps an alpha of 128 or more out of an int's sign bit.
    return static_cast<uint32_t>(a) << 24 | static_cast<uint32_t>(r) << 16 | static_cast<uint32_t>(g) << 8 | b;
}

// Row by row from the top, in the word layout that writePng() expects.
std::vector<uint32_t> Raster::words() const
{
    std::vector<uint32_t> out;
    out.reserve(m_pixels.size());
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x) {
            Rgba p = pixel(x, y);
            out.push_back(word(toByte(p.a), toByte(p.r), toByte(p.g), toByte(p.b)));
        }
    return out;
}

// Keeps only the alpha. Even fully transparent pixels get white as their colour, so the result is
// one uniform mask to tint.
std::vector<uint32_t> Raster::whiteMaskWords() const
{
    std::vector<uint32_t> out;
    out.reserve(m_pixels.size());
    for (const Rgba& p : m_pixels)
        out.push_back(word(toByte(p.a), 255, 255, 255));
    return out;
}

std::vector<uint32_t> Raster::blackMaskWords() const
{
    std::vector<uint32_t> out;
    out.reserve(m_pixels.size());
    for (const Rgba& p : m_pixels)
        out.push_back(word(toByte(p.a), 0, 0, 0));
    return out;
}

} // namespace art
