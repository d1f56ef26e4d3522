/*
 * Fills, copies, blends and tints a canvas's pixels in place. Each method locks the pixels it
 * touches, works on the raw words and unlocks them again; drawing from another canvas locks the
 * source first, and a null source leaves the canvas as it was. Blending goes to Blitter, while
 * clear, modulate and the plain copy in drawFull loop or copy here.
 */
#include "render/Blitter.h"
#include "render/Canvas.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace orvel {

void Canvas::clear(Color color)
{
    uint32_t word = color.pixelWord();
    uint32_t* pixels = lockPixels(false);
    // Widened before multiplying, so the pixel count is not computed in 32 bits.
    std::fill_n(pixels, size_t(width()) * size_t(height()), word);
    unlockPixels();
}

void Canvas::fill(Color color, Rectangle* rect, BlendFunc srcFactor, BlendFunc dstFactor, uint32_t channelMask)
{
    uint32_t word = color.pixelWord();
    uint32_t* pixels = lockPixels(false);
    Blitter::fill(word, pixels, width(), height(), rect, srcFactor, dstFactor, channelMask);
    unlockPixels();
}

void Canvas::fillAlpha(uint8_t alpha, Rectangle* rect)
{
    uint32_t* pixels = lockPixels(false);
    Blitter::fillAlpha(alpha, pixels, width(), height(), rect);
    unlockPixels();
}

// drawRoundBox calls this with the canvas already locked, so the pixel lock has to nest.
void Canvas::drawFull(
    Canvas* source, int32_t x, int32_t y, BlendFunc srcFactor, BlendFunc dstFactor, uint32_t channelMask)
{
    if (!source)
        return;
    const uint32_t* sourcePixels = source->lockPixels(true);
    uint32_t* pixels = lockPixels(false);
    int32_t sourceWidth = source->width(), sourceHeight = source->height();
    // One and Zero with every channel enabled replace the destination outright, so equal sizes at
    // offset 0, 0 need no blending. An x of 1 already takes the Blitter path.
    bool plainCopy = x == 0 && y == 0 && channelMask == allChannelsMask && srcFactor == BlendFunc::One
        && dstFactor == BlendFunc::Zero && sourceWidth == width() && sourceHeight == height();
    if (plainCopy) {
        // A canvas drawn onto itself has nothing to change, and memcpy must not be given
        // overlapping ranges.
        if (pixels && sourcePixels && pixels != sourcePixels)
            std::memcpy(pixels, sourcePixels, size_t(sourceWidth) * size_t(sourceHeight) * sizeof(uint32_t));
    } else {
        Blitter::drawFull(sourcePixels, sourceWidth, sourceHeight, pixels, width(), height(), x, y, srcFactor,
            dstFactor, channelMask);
    }
    source->unlockPixels();
    unlockPixels();
}

// Both this and the next overload take rectangles by value, so Blitter gets pointers to local
// copies and the caller's rectangles cannot change.
void Canvas::draw(Canvas* source, Rectangle srcRect, int32_t x, int32_t y, BlendFunc srcFactor, BlendFunc dstFactor,
    uint32_t channelMask)
{
    if (!source)
        return;
    const uint32_t* sourcePixels = source->lockPixels(true);
    uint32_t* pixels = lockPixels(false);
    Blitter::draw(sourcePixels, source->width(), source->height(), pixels, width(), height(), &srcRect, x, y, srcFactor,
        dstFactor, channelMask);
    source->unlockPixels();
    unlockPixels();
}

void Canvas::draw(Canvas* source, Rectangle srcRect, Rectangle dstRect, BlendFunc srcFactor, BlendFunc dstFactor,
    uint32_t channelMask)
{
    if (!source)
        return;
    const uint32_t* sourcePixels = source->lockPixels(true);
    uint32_t* pixels = lockPixels(false);
    Blitter::draw(sourcePixels, source->width(), source->height(), pixels, width(), height(), &srcRect, &dstRect,
        srcFactor, dstFactor, channelMask);
    source->unlockPixels();
    unlockPixels();
}

void Canvas::draw(Canvas* source, Rectangle dstRect, BlendFunc srcFactor, BlendFunc dstFactor, uint32_t channelMask)
{
    if (!source)
        return;
    const uint32_t* sourcePixels = source->lockPixels(true);
    uint32_t* pixels = lockPixels(false);
    Blitter::draw(sourcePixels, source->width(), source->height(), pixels, width(), height(), &dstRect, srcFactor,
        dstFactor, channelMask);
    source->unlockPixels();
    unlockPixels();
}

// Multiplies all four channels, alpha included; makeCorner tints its white masks this way.
void Canvas::modulate(Color color)
{
    uint32_t word = color.pixelWord();
    uint32_t* pixels = lockPixels(false);
    size_t count = size_t(width()) * size_t(height());
    for (size_t i = 0; i < count; ++i) {
        uint32_t pixel = pixels[i];
        uint32_t result = 0;
        // A byte of 255 keeps the other factor exactly, 128 with 128 gives 16384 / 255 = 64, and
        // no result exceeds 255, so none spills into the next channel.
        for (int shift = 0; shift < 32; shift += 8)
            result |= ((pixel >> shift & 0xFF) * (word >> shift & 0xFF) / 255) << shift;
        pixels[i] = result;
    }
    unlockPixels();
}

} // namespace orvel
