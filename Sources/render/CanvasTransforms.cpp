/*
 * Writes a turned or mirrored copy of one canvas into another. produceTransformed checks the
 * request, sizes this canvas, locks both pixel buffers and hands them to place, which picks a
 * copying routine for the orientation. Quarter turns go through placeTiled with a formula for the
 * target index, while the others work on whole rows. The routines need source and result to be
 * separate buffers, which is why a canvas is refused as its own source.
 */
#include "render/Canvas.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace orvel {

namespace {

// Copies every source pixel to its place, tile by tile, so that the strided side of a quarter
// turn stays in the cache.
template <typename IndexOf>
void placeTiled(const uint32_t* source, int32_t width, int32_t height, uint32_t* result, IndexOf indexOf)
{
    // The last tile of a row or column is cut to the image: a width of 100 gives columns 0 to 63
    // and 64 to 99.
    constexpr int32_t tile = 64;
    for (int32_t tileTop = 0; tileTop < height; tileTop += tile) {
        int32_t tileBottom = std::min(tileTop + tile, height);
        for (int32_t tileLeft = 0; tileLeft < width; tileLeft += tile) {
            int32_t tileRight = std::min(tileLeft + tile, width);
            for (int32_t y = tileTop; y < tileBottom; ++y) {
                const uint32_t* row = source + ptrdiff_t(y) * width;
                for (int32_t x = tileLeft; x < tileRight; ++x)
                    result[indexOf(x, y)] = row[x];
            }
        }
    }
}

// Each row is mirrored; with bottomUp the row order is reversed too, and the two together make a
// half turn. With height 4, row 0 then lands in row 3.
void reverseRows(const uint32_t* source, int32_t width, int32_t height, uint32_t* result, bool bottomUp)
{
    for (int32_t y = 0; y < height; ++y) {
        const uint32_t* row = source + ptrdiff_t(y) * width;
        uint32_t* target = result + ptrdiff_t(bottomUp ? height - 1 - y : y) * width;
        std::reverse_copy(row, row + width, target);
    }
}

void copyRowsUpsideDown(const uint32_t* source, int32_t width, int32_t height, uint32_t* result)
{
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(result + ptrdiff_t(height - 1 - y) * width, source + ptrdiff_t(y) * width,
            size_t(width) * sizeof(uint32_t));
}

// Places the source's pixels into the result in one pass. The orientations made of two steps
// give the same pixels as the two steps would, without the canvas in between.
void place(SimpleRenderTransform transform, const uint32_t* source, int32_t w, int32_t h, uint32_t* result)
{
    // The lambdas multiply in ptrdiff_t, so the index of a large image does not overflow 32 bits.
    // After a quarter turn a result row is H pixels long, hence the factor H.
    auto H = ptrdiff_t(h);
    auto W = ptrdiff_t(w);
    switch (transform) {
    case TransformNone:
        std::memcpy(result, source, size_t(w) * size_t(h) * sizeof(uint32_t));
        break;
    case TransformRotate90:
        // Source column x becomes row x, read from the bottom up. In a 3 x 2 image pixel (0, 0)
        // goes to index 1, the right end of the first row.
        placeTiled(source, w, h, result, [=](ptrdiff_t x, ptrdiff_t y) { return x * H + (H - 1 - y); });
        break;
    case TransformRotate180:
        reverseRows(source, w, h, result, true);
        break;
    case TransformRotate90CC:
        // The last source column becomes the first row: in a 3 x 2 image pixel (0, 0) goes to
        // index 4, the start of the last row.
        placeTiled(source, w, h, result, [=](ptrdiff_t x, ptrdiff_t y) { return (W - 1 - x) * H + y; });
        break;
    case TransformFlipX:
        reverseRows(source, w, h, result, false);
        break;
    case TransformFlipY:
        copyRowsUpsideDown(source, w, h, result);
        break;
    case TransformFlipXRotate90CC:
        // Mirroring turns x into W - 1 - x, which cancels the same term of the counter-clockwise
        // turn and leaves a plain transpose.
        placeTiled(source, w, h, result, [=](ptrdiff_t x, ptrdiff_t y) { return x * H + y; });
        break;
    case TransformFlipYRotate90CC:
        placeTiled(source, w, h, result, [=](ptrdiff_t x, ptrdiff_t y) { return (W - 1 - x) * H + (H - 1 - y); });
        break;
    }
}

} // namespace

void Canvas::produceTransformed(SimpleRenderTransform transform, Canvas* source)
{
    // The range test relies on these two enumerators being the lowest and the highest orientation.
    if (!source || source == this || transform < TransformNone || transform > TransformFlipYRotate90CC)
        return;
    if (transform == TransformNone) {
        setSize(source->width(), source->height());
        drawFull(source, 0, 0, BlendFunc::One, BlendFunc::Zero, allChannelsMask);
        return;
    }
    // Resized before any pixel lock is taken (see setSize).
    int32_t w = source->width(), h = source->height();
    if (swapsSides(transform))
        setSize(h, w);
    else
        setSize(w, h);
    // No lock is held yet, so this return owes no unlock.
    if (isEmpty())
        return;

    const uint32_t* sourcePixels = source->lockPixels(true);
    uint32_t* pixels = lockPixels(false);
    // The source may have changed size in between; then it is left alone.
    bool sameSize = swapsSides(transform) ? source->width() == height() && source->height() == width()
                                          : source->width() == width() && source->height() == height();
    if (sameSize && sourcePixels && pixels)
        place(transform, sourcePixels, source->width(), source->height(), pixels);
    // Both unlocks run even when the copy was skipped, in the reverse order of locking.
    unlockPixels();
    source->unlockPixels();
}

void Canvas::produce90Rotated(Canvas* source) { produceTransformed(TransformRotate90, source); }

void Canvas::produce90CCRotated(Canvas* source) { produceTransformed(TransformRotate90CC, source); }

void Canvas::produceFlippedX(Canvas* source) { produceTransformed(TransformFlipX, source); }

void Canvas::produceFlippedY(Canvas* source) { produceTransformed(TransformFlipY, source); }

} // namespace orvel
