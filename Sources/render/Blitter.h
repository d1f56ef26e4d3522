#pragma once

#include "core/Rectangle.h"
#include "render/BlendFunc.h"

#include <cstdint>

namespace orvel {

// The software pixel loops: filling an area with a colour, setting its alpha, and blending one
// buffer into another at a position or scaled into a rectangle, always clipped to both
// buffers. Buffers are bare: width x height pixel words, stride equal to the width.
//
// Rectangles are clipped in floating point and turned into pixel indices by truncation. Two
// cases skip the general blend: One/Zero (a copy) and SrcAlpha/InvSrcAlpha (integer blending,
// which can differ by one from the general blend), both only with every channel enabled.
class Blitter {
public:
    Blitter() = delete;

    // Blends the colour word into the part of the buffer inside rect (all of it when null);
    // the colour is the source of the blend.
    static void fill(uint32_t color, uint32_t* buffer, int32_t width, int32_t height, const Rectangle* rect,
        BlendFunc srcFactor, BlendFunc dstFactor, uint32_t channelMask);
    // Sets the alpha of every pixel inside rect (all of them when null), keeping the colours.
    static void fillAlpha(uint8_t alpha, uint32_t* buffer, int32_t width, int32_t height, const Rectangle* rect);

    // Blends the part srcRect of the source with its top-left corner at (x, y). srcRect
    // receives the clipped source area.
    static void draw(const uint32_t* src, int32_t srcWidth, int32_t srcHeight, uint32_t* dst, int32_t dstWidth,
        int32_t dstHeight, Rectangle* srcRect, int32_t x, int32_t y, BlendFunc srcFactor, BlendFunc dstFactor,
        uint32_t channelMask);
    // Blends the part srcRect of the source into dstRect, nearest-pixel sampling in 16.16 fixed
    // point; the clipped source is stretched over the whole, unclipped destination rectangle.
    static void draw(const uint32_t* src, int32_t srcWidth, int32_t srcHeight, uint32_t* dst, int32_t dstWidth,
        int32_t dstHeight, const Rectangle* srcRect, const Rectangle* dstRect, BlendFunc srcFactor, BlendFunc dstFactor,
        uint32_t channelMask);
    // The whole source scaled into dstRect.
    static void draw(const uint32_t* src, int32_t srcWidth, int32_t srcHeight, uint32_t* dst, int32_t dstWidth,
        int32_t dstHeight, const Rectangle* dstRect, BlendFunc srcFactor, BlendFunc dstFactor, uint32_t channelMask);
    // The whole source with its top-left corner at (x, y).
    static void drawFull(const uint32_t* src, int32_t srcWidth, int32_t srcHeight, uint32_t* dst, int32_t dstWidth,
        int32_t dstHeight, int32_t x, int32_t y, BlendFunc srcFactor, BlendFunc dstFactor, uint32_t channelMask);

    // Clips destination to clip, moving the origin of source by as much as the destination's
    // origin moved. Whether the destination is still non-empty.
    static bool block_clip(Rectangle& source, Rectangle& destination, const Rectangle& clip);
    // Clips source to the source buffer and sizes destination like it, then block_clip.
    static bool block_preparecliprects(
        Rectangle& source, Rectangle& destination, const Rectangle& clip, int32_t sourceWidth, int32_t sourceHeight);
};

} // namespace orvel
