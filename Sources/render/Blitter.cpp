/*
 * Fills, copies and blends rectangles of 32-bit pixel words. A drawing call first clips its area
 * to the buffers, then gives withBlend a generic lambda that takes the blend as an object of its
 * own type, so the row loops are compiled separately for each blend. The row helpers use that type
 * to choose a block copy or fill, the SourceAlpha loops or a plain per-pixel loop. Draws without a
 * change of size go through blendRows; the others are described by a ScaledWalk and stepped
 * through in fixed point.
 */
#include "render/Blitter.h"

#include "render/PixelBlend.h"
#include "render/VectorSupport.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <type_traits>

namespace orvel {

namespace {

using namespace pixelblend;

// A clipped area of a buffer, in whole pixels.
struct Area {
    int32_t left;
    int32_t top;
    int32_t columns;
    int32_t rows;
};

// The part of rect (the whole buffer when null) inside the buffer; false when empty.
bool clipToBuffer(const Rectangle* rect, int32_t width, int32_t height, Area& area)
{
    Rectangle r = rect ? *rect : Rectangle { 0, 0, float(width), float(height) };
    // The tests are written as a negated conjunction so that a NaN edge, for which every
    // comparison is false, is rejected before it can reach the integer conversions.
    if (!(float(height) > r.top && float(width) > r.left && r.bottom > 0 && r.right > 0))
        return false;
    r.left = std::max(r.left, 0.0f);
    r.top = std::max(r.top, 0.0f);
    r.right = std::min(r.right, float(width));
    r.bottom = std::min(r.bottom, float(height));
    // The size is truncated after the subtraction, not edge by edge: 1.5 to 3.2 starts at pixel 1
    // and has int(1.7) = 1 column. Start plus size therefore stays within the clipped right and
    // bottom edges.
    area = { int32_t(r.left), int32_t(r.top), int32_t(r.right - r.left), int32_t(r.bottom - r.top) };
    // Rejects inverted rectangles, whose size is negative, and those less than one pixel wide or
    // high, such as 0.4 to 0.9.
    return area.columns > 0 && area.rows > 0;
}

// The hot loops of the common blend. Built twice, the AVX2 variant being several times faster.
[[gnu::always_inline]] inline void sourceAlphaRow(const uint32_t* source, uint32_t* destination, int32_t count)
{
    SourceAlpha blend;
    for (int32_t i = 0; i < count; ++i)
        destination[i] = blend(source[i], destination[i]);
}

[[gnu::always_inline]] inline void sourceAlphaFillRow(uint32_t color, uint32_t* destination, int32_t count)
{
    SourceAlpha blend;
    for (int32_t i = 0; i < count; ++i)
        destination[i] = blend(color, destination[i]);
}

// The loop must be inlined here to be compiled with AVX2 enabled; an ordinary call would run the
// baseline code. Call this only after hostHasAVX2() has returned true, as other processors lack
// the instructions.
[[gnu::target("avx2")]] void sourceAlphaRowAVX2(const uint32_t* source, uint32_t* destination, int32_t count)
{
    sourceAlphaRow(source, destination, count);
}

[[gnu::target("avx2")]] void sourceAlphaFillRowAVX2(uint32_t color, uint32_t* destination, int32_t count)
{
    sourceAlphaFillRow(color, destination, count);
}

// The processor test is made once per row, outside the pixel loop, so its cost doesn't grow with
// the row's length.
void blendRowWithSourceAlpha(const uint32_t* source, uint32_t* destination, int32_t count)
{
    if (hostHasAVX2())
        sourceAlphaRowAVX2(source, destination, count);
    else
        sourceAlphaRow(source, destination, count);
}

void fillRowWithSourceAlpha(uint32_t color, uint32_t* destination, int32_t count)
{
    if (hostHasAVX2())
        sourceAlphaFillRowAVX2(color, destination, count);
    else
        sourceAlphaFillRow(color, destination, count);
}

// The branch is chosen at compile time from the blend's type, so each instantiation holds just one
// of the three loops.
template <typename Blend> void blendRow(const uint32_t* source, uint32_t* destination, int32_t count, Blend blend)
{
    if constexpr (std::is_same_v<Blend, Copy>) {
        // memmove: a canvas may be drawn onto itself.
        std::memmove(destination, source, size_t(count) * sizeof(uint32_t));
    } else if constexpr (std::is_same_v<Blend, SourceAlpha>) {
        blendRowWithSourceAlpha(source, destination, count);
    } else {
        for (int32_t i = 0; i < count; ++i)
            destination[i] = blend(source[i], destination[i]);
    }
}

template <typename Blend> void fillRow(uint32_t color, uint32_t* destination, int32_t count, Blend blend)
{
    if constexpr (std::is_same_v<Blend, Copy>) {
        // A copy doesn't depend on the old destination pixel, so the row is written without being
        // read.
        std::fill_n(destination, count, color);
    } else if constexpr (std::is_same_v<Blend, SourceAlpha>) {
        fillRowWithSourceAlpha(color, destination, count);
    } else {
        for (int32_t i = 0; i < count; ++i)
            destination[i] = blend(color, destination[i]);
    }
}

// Blends rows of columns pixels; the strides are the buffers' widths.
template <typename Blend>
void blendRows(const uint32_t* source, int32_t sourceStride, uint32_t* destination, int32_t destinationStride,
    int32_t columns, int32_t rows, Blend blend)
{
    // Rows that span the full width of both buffers lie end to end in memory, so one memmove
    // covers them all. If either stride is larger than columns, the pixels beside the area must be
    // kept and the rows are handled singly.
    if (std::is_same_v<Blend, Copy> && columns == sourceStride && columns == destinationStride) {
        std::memmove(destination, source, size_t(columns) * size_t(rows) * sizeof(uint32_t));
        return;
    }
    // The row index is widened before multiplying so that the offset into a large buffer doesn't
    // overflow 32 bits.
    for (int32_t row = 0; row < rows; ++row)
        blendRow(
            source + ptrdiff_t(row) * sourceStride, destination + ptrdiff_t(row) * destinationStride, columns, blend);
}

// A source area stepped through in 16.16 fixed point over a destination area.
struct ScaledWalk {
    // Already advanced by the whole pixels skipped in clipping; the start fractions hold what
    // remains, each below 0x10000.
    const uint32_t* firstSourcePixel;
    int32_t sourceStride;
    uint32_t startFractionX;
    uint32_t startFractionY;
    // Source pixels per destination pixel times 65536: 0x8000 doubles the size, 0x20000 halves it.
    uint32_t stepX;
    uint32_t stepY;
    uint32_t* firstDestinationPixel;
    int32_t destinationStride;
    int32_t columns;
    int32_t rows;
};

// Takes one source pixel per destination pixel, without averaging. With a start fraction of 0, a
// step of 0x8000 reads source columns 0, 0, 1, 1 and a step of 0x18000 reads 0, 1, 3, 4.
template <typename Blend> void blendScaled(const ScaledWalk& walk, Blend blend)
{
    const uint32_t* sourceRow = walk.firstSourcePixel;
    uint32_t* destinationRow = walk.firstDestinationPixel;
    uint32_t accumulatorY = walk.startFractionY;
    for (int32_t row = 0; row < walk.rows; ++row) {
        const uint32_t* source = sourceRow;
        // Every row restarts at the same fraction, so that the columns sample the same source
        // positions all the way down.
        uint32_t accumulatorX = walk.startFractionX;
        for (int32_t column = 0; column < walk.columns; ++column) {
            destinationRow[column] = blend(*source, destinationRow[column]);
            accumulatorX += walk.stepX;
            source += accumulatorX >> 16;
            // The whole part has gone into the pointer; keeping just the fraction stops the
            // accumulator from growing with the width.
            accumulatorX &= 0xFFFF;
        }
        accumulatorY += walk.stepY;
        // Enlarging can leave the whole part at 0, in which case the next destination row reads
        // the same source row again.
        sourceRow += ptrdiff_t(accumulatorY >> 16) * walk.sourceStride;
        accumulatorY &= 0xFFFF;
        destinationRow += walk.destinationStride;
    }
}

} // namespace

void Blitter::fill(uint32_t color, uint32_t* buffer, int32_t width, int32_t height, const Rectangle* rect,
    BlendFunc srcFactor, BlendFunc dstFactor, uint32_t channelMask)
{
    Area area;
    if (!buffer || !clipToBuffer(rect, width, height, area))
        return;
    withBlend(srcFactor, dstFactor, channelMask, [&](auto blend) {
        // The area lies inside the buffer, so the row loops need no bounds checks of their own.
        for (int32_t row = 0; row < area.rows; ++row)
            fillRow(color, buffer + ptrdiff_t(area.top + row) * width + area.left, area.columns, blend);
    });
}

void Blitter::fillAlpha(uint8_t alpha, uint32_t* buffer, int32_t width, int32_t height, const Rectangle* rect)
{
    Area area;
    if (!buffer || !clipToBuffer(rect, width, height, area))
        return;
    // Alpha is the top byte of the word: with alpha 0x80, the pixel 0xFF102030 becomes 0x80102030.
    uint32_t alphaBits = uint32_t(alpha) << 24;
    for (int32_t row = 0; row < area.rows; ++row) {
        uint32_t* pixel = buffer + ptrdiff_t(area.top + row) * width + area.left;
        for (int32_t column = 0; column < area.columns; ++column)
            pixel[column] = (pixel[column] & 0x00FFFFFFu) | alphaBits;
    }
}

void Blitter::draw(const uint32_t* src, int32_t srcWidth, int32_t srcHeight, uint32_t* dst, int32_t dstWidth,
    int32_t dstHeight, Rectangle* srcRect, int32_t x, int32_t y, BlendFunc srcFactor, BlendFunc dstFactor,
    uint32_t channelMask)
{
    if (!src || !dst || !srcRect)
        return;
    // A reference, so the clipping below changes the caller's rectangle. The early returns above
    // it leave the rectangle untouched, whereas the one after clipping leaves it changed.
    Rectangle& r = *srcRect;
    float sw = float(srcWidth), sh = float(srcHeight);
    if (r.left >= r.right || r.top >= r.bottom || r.right <= 0 || r.bottom <= 0 || r.left >= sw || r.top >= sh)
        return;

    float left = float(x), top = float(y);
    // Cutting off the source's left part moves the destination right by the same amount: r.left =
    // -3 with x = 10 gives r.left = 0 and left = 13.
    if (r.left < 0) {
        left -= r.left;
        r.left = 0;
    }
    if (r.top < 0) {
        top -= r.top;
        r.top = 0;
    }
    r.right = std::min(r.right, sw);
    r.bottom = std::min(r.bottom, sh);

    // Measured after the source has been clipped, so the destination is never larger than the
    // pixels available.
    float right = left + (r.right - r.left);
    float bottom = top + (r.bottom - r.top);
    // Here the cut goes the other way: left = -4 moves r.left 4 pixels to the right and puts left
    // at 0.
    if (left < 0) {
        r.left -= left;
        left = 0;
    }
    // Limits the destination alone; r.right keeps its value, and the column count is taken from
    // the destination edges.
    right = std::min(right, float(dstWidth));
    if (top < 0) {
        r.top -= top;
        top = 0;
    }
    bottom = std::min(bottom, float(dstHeight));
    // Also catches an area wholly left of or above the buffer: left = -10 with width 5 gives right
    // = -5, while left has become 0.
    if (left >= right || top >= bottom)
        return;

    auto rows = int32_t(bottom - top);
    auto columns = int32_t(right - left);
    const uint32_t* source = src + ptrdiff_t(int32_t(r.top)) * srcWidth + int32_t(r.left);
    uint32_t* destination = dst + ptrdiff_t(int32_t(top)) * dstWidth + int32_t(left);
    withBlend(srcFactor, dstFactor, channelMask,
        [&](auto blend) { blendRows(source, srcWidth, destination, dstWidth, columns, rows, blend); });
}

void Blitter::draw(const uint32_t* src, int32_t srcWidth, int32_t srcHeight, uint32_t* dst, int32_t dstWidth,
    int32_t dstHeight, const Rectangle* srcRect, const Rectangle* dstRect, BlendFunc srcFactor, BlendFunc dstFactor,
    uint32_t channelMask)
{
    if (!src || !dst || !srcRect || !dstRect)
        return;
    const Rectangle& s = *srcRect;
    const Rectangle& t = *dstRect;
    // Compares the sizes before clipping. Equal sizes mean a scale of one, which the positioned
    // overload handles with its faster row copies.
    if (s.right - s.left == t.right - t.left && s.bottom - s.top == t.bottom - t.top) {
        // The positioned overload writes to its source rectangle, so it gets a copy and the
        // caller's const one stays unchanged.
        Rectangle source = s;
        draw(src, srcWidth, srcHeight, dst, dstWidth, dstHeight, &source, int32_t(t.left), int32_t(t.top), srcFactor,
            dstFactor, channelMask);
        return;
    }

    float sw = float(srcWidth), sh = float(srcHeight);
    float dw = float(dstWidth), dh = float(dstHeight);
    if (!(s.top < sh && s.left < sw && s.bottom > 0 && s.right > 0))
        return;
    float sl = std::max(s.left, 0.0f), st = std::max(s.top, 0.0f);
    float sr = std::min(s.right, sw), sb = std::min(s.bottom, sh);
    // Reached with an inverted source rectangle too, which passes the overlap test above.
    if (sl >= sr || st >= sb)
        return;
    if (!(t.left < t.right && t.top < t.bottom && t.top < dh && t.left < dw && t.bottom > 0 && t.right > 0))
        return;
    float cl = std::max(t.left, 0.0f), ct = std::max(t.top, 0.0f);
    float cr = std::min(t.right, dw), cb = std::min(t.bottom, dh);
    if (cl >= cr || ct >= cb)
        return;

    // The divisor is the unclipped destination size, so clipping at the buffer's edge doesn't
    // alter the scale. For 100 source columns stretched over -50 to 150, xs is 0.5 and the first
    // visible column starts 50 x 0.5 = 25 source pixels in.
    float xs = (sr - sl) / (t.right - t.left);
    float ys = (sb - st) / (t.bottom - t.top);
    // 64 bits: a destination far left of the buffer starts far into the source's steps.
    auto ix = int64_t(t.left < 0 ? -t.left * xs * 65536.0f : 0.0f);
    auto iy = int64_t(t.top < 0 ? -t.top * ys * 65536.0f : 0.0f);

    ScaledWalk walk;
    // The whole parts of ix and iy move the start pointer; their low 16 bits become the start
    // fractions.
    walk.firstSourcePixel = src + (int32_t(st) + (iy >> 16)) * srcWidth + int32_t(sl) + (ix >> 16);
    walk.sourceStride = srcWidth;
    walk.startFractionX = uint32_t(ix & 0xFFFF);
    walk.startFractionY = uint32_t(iy & 0xFFFF);
    // Truncated to a whole number of 65536ths: a ratio of one third gives 21845, so three steps
    // add up to 65535 and destination column 3 still reads source pixel 0.
    walk.stepX = uint32_t(xs * 65536.0f);
    walk.stepY = uint32_t(ys * 65536.0f);
    walk.firstDestinationPixel = dst + ptrdiff_t(int32_t(ct)) * dstWidth + int32_t(cl);
    walk.destinationStride = dstWidth;
    // Counts the clipped columns, unlike the scale, which rests on the full destination width.
    walk.columns = int32_t(cr - cl);
    walk.rows = int32_t(cb - ct);
    withBlend(srcFactor, dstFactor, channelMask, [&](auto blend) { blendScaled(walk, blend); });
}

void Blitter::draw(const uint32_t* src, int32_t srcWidth, int32_t srcHeight, uint32_t* dst, int32_t dstWidth,
    int32_t dstHeight, const Rectangle* dstRect, BlendFunc srcFactor, BlendFunc dstFactor, uint32_t channelMask)
{
    // A local rectangle is enough, since the overload called here takes it as const and finishes
    // before returning.
    Rectangle whole { 0, 0, float(srcWidth), float(srcHeight) };
    draw(src, srcWidth, srcHeight, dst, dstWidth, dstHeight, &whole, dstRect, srcFactor, dstFactor, channelMask);
}

void Blitter::drawFull(const uint32_t* src, int32_t srcWidth, int32_t srcHeight, uint32_t* dst, int32_t dstWidth,
    int32_t dstHeight, int32_t x, int32_t y, BlendFunc srcFactor, BlendFunc dstFactor, uint32_t channelMask)
{
    if (!src || !dst)
        return;
    // Added in 64 bits, because a large x plus the source width could overflow int32_t.
    int64_t right = int64_t(x) + srcWidth;
    int64_t bottom = int64_t(y) + srcHeight;
    if (!(right > 0 && bottom > 0 && x < dstWidth && y < dstHeight))
        return;
    int64_t coveredLeft = std::max<int64_t>(x, 0), coveredRight = std::min<int64_t>(right, dstWidth);
    int64_t coveredTop = std::max<int64_t>(y, 0), coveredBottom = std::min<int64_t>(bottom, dstHeight);
    // A source with a zero side placed inside the buffer passes the test above and stops here.
    if (coveredLeft >= coveredRight || coveredTop >= coveredBottom)
        return;

    // A source that fits entirely needs no clipping and skips the floating-point path. Its column
    // count equals its stride, so a copy into a buffer of the same width becomes a single memmove.
    if (x >= 0 && y >= 0 && right <= dstWidth && bottom <= dstHeight) {
        uint32_t* destination = dst + ptrdiff_t(y) * dstWidth + x;
        withBlend(srcFactor, dstFactor, channelMask,
            [&](auto blend) { blendRows(src, srcWidth, destination, dstWidth, srcWidth, srcHeight, blend); });
        return;
    }
    // Converts the covered area to source coordinates: x = -3, a source 10 wide and a destination
    // 5 wide give source columns 3 to 8, drawn at 0.
    Rectangle covered { float(coveredLeft - x), float(coveredTop - y), float(coveredRight - x),
        float(coveredBottom - y) };
    draw(src, srcWidth, srcHeight, dst, dstWidth, dstHeight, &covered, int32_t(coveredLeft), int32_t(coveredTop),
        srcFactor, dstFactor, channelMask);
}

// Only the source's origin follows the clip; its right and bottom edges stay. A destination of 2
// to 12 clipped to 5 to 10 moves source.left from 0 to 3. Both rectangles may have changed even
// when the result is false.
bool Blitter::block_clip(Rectangle& source, Rectangle& destination, const Rectangle& clip)
{
    if (destination.left < clip.left) {
        source.left += clip.left - destination.left;
        destination.left = clip.left;
    }
    destination.right = std::min(destination.right, clip.right);
    if (destination.top < clip.top) {
        source.top += clip.top - destination.top;
        destination.top = clip.top;
    }
    destination.bottom = std::min(destination.bottom, clip.bottom);
    return destination.left < destination.right && destination.top < destination.bottom;
}

bool Blitter::block_preparecliprects(
    Rectangle& source, Rectangle& destination, const Rectangle& clip, int32_t sourceWidth, int32_t sourceHeight)
{
    // A source that is empty or outside its buffer returns here, before either rectangle is
    // altered.
    if (source.right <= 0 || source.bottom <= 0 || source.left >= float(sourceWidth)
        || source.top >= float(sourceHeight) || source.left >= source.right || source.top >= source.bottom)
        return false;
    if (source.left < 0) {
        destination.left -= source.left;
        source.left = 0;
    }
    if (source.top < 0) {
        destination.top -= source.top;
        source.top = 0;
    }
    source.right = std::min(source.right, float(sourceWidth));
    source.bottom = std::min(source.bottom, float(sourceHeight));
    // Whatever right and bottom edges the caller passed are replaced, so only the destination's
    // origin matters as input.
    destination.right = destination.left + (source.right - source.left);
    destination.bottom = destination.top + (source.bottom - source.top);
    return block_clip(source, destination, clip);
}

} // namespace orvel
