/*
 * Multiplies the four channels of a pixel c by a blend factor taken from the source pixel, the
 * destination pixel or a constant, and writes four 16-bit results in the pixel's own byte order.
 * The arithmetic sits in a few helpers; the public functions only bind them to a factor and an
 * alpha position, so that all share one signature. Two tables indexed by BlendFunc hold those
 * functions, and the find functions at the end pick from them. Nothing here adds the source and
 * destination products together.
 */
#include "render/BlendTable.h"

#include <algorithm>
#include <bit>

namespace orvel {

namespace {

// 1/255 as the single-precision constant 0.003921569.
constexpr float k = 1.0f / 255.0f;

// Where a layout keeps the alpha byte among the four bytes of a pixel in memory.
constexpr int plainAlphaByte = 3;
// With alpha in the top bits of the 32-bit value, a big-endian machine stores it in byte 0 and a
// little-endian one in byte 3.
constexpr int argbAlphaByte = 0;

// Reading through a byte pointer gives memory order, so channel positions depend on the machine's
// endianness, unlike shifts and masks on the value.
const uint8_t* bytesOf(const uint32_t* pixel) { return reinterpret_cast<const uint8_t*>(pixel); }

// Every product is rounded to single precision in this order, truncated and cut to 8 bits.
int16_t scaled(uint8_t channel, float factor)
{
    // The factor must lie in 0 to 1, since converting a negative float to unsigned is undefined.
    // Truncation drops fractions: channel 200 with factor 128/255 is 100.39 and gives 100, and
    // with the inverse 127/255 it is 99.6 and gives 99, so the two parts add up to 199. Rounding
    // to nearest or regrouping the products would change results.
    return int16_t(uint32_t(((float(channel) * k) * factor) * 255.0f) & 0xFF);
}

// Applies one factor to all four channels, alpha included. The out array needs four entries and
// must not overlap the pixels, because writes alternate with reads.
void scaleAll(const uint32_t* c, float factor, int16_t* out)
{
    const uint8_t* channels = bytesOf(c);
    for (int i = 0; i < 4; ++i)
        out[i] = scaled(channels[i], factor);
}

// The colour factors pair each channel with the same channel of another pixel.
void scaleByChannels(const uint32_t* c, const uint32_t* other, bool inverted, int16_t* out)
{
    const uint8_t* channels = bytesOf(c);
    const uint8_t* factors = bytesOf(other);
    for (int i = 0; i < 4; ++i) {
        // Each channel gets its own factor: a channel of 100 against 128 gives 50 (from 50.2), and
        // inverted gives 49 (from 49.8).
        float factor = float(factors[i]) * k;
        out[i] = scaled(channels[i], inverted ? 1.0f - factor : factor);
    }
}

// Alpha 255 times k rounds to exactly 1.0, so the inverse factors reach 0 but never go below it.
float alphaOf(const uint32_t* pixel, int alphaByte) { return float(bytesOf(pixel)[alphaByte]) * k; }

void zero(const uint32_t*, const uint32_t*, const uint32_t*, int16_t* out) { std::fill_n(out, 4, int16_t(0)); }

// Copies the bytes instead of scaling by 1.0, so no float truncation can lower a value.
void one(const uint32_t* c, const uint32_t*, const uint32_t*, int16_t* out)
{
    const uint8_t* channels = bytesOf(c);
    for (int i = 0; i < 4; ++i)
        out[i] = channels[i];
}

// A is the byte index of alpha, fixed at compile time, so each layout gets a function of its own
// with the common signature and no layout argument.
template <int A> void sourceAlpha(const uint32_t* c, const uint32_t* src, const uint32_t*, int16_t* out)
{
    scaleAll(c, alphaOf(src, A), out);
}

template <int A> void inverseSourceAlpha(const uint32_t* c, const uint32_t* src, const uint32_t*, int16_t* out)
{
    scaleAll(c, 1.0f - alphaOf(src, A), out);
}

template <int A> void destinationAlpha(const uint32_t* c, const uint32_t*, const uint32_t* dst, int16_t* out)
{
    scaleAll(c, alphaOf(dst, A), out);
}

template <int A> void inverseDestinationAlpha(const uint32_t* c, const uint32_t*, const uint32_t* dst, int16_t* out)
{
    scaleAll(c, 1.0f - alphaOf(dst, A), out);
}

template <int A> void sourceAlphaSaturate(const uint32_t* c, const uint32_t* src, const uint32_t* dst, int16_t* out)
{
    // The smaller of the room left in the destination and the source alpha: with source alpha 200
    // and destination alpha 100 the factor is 155/255, and a channel of 100 becomes 60.
    scaleAll(c, std::min(1.0f - alphaOf(dst, A), alphaOf(src, A)), out);
    // Must follow scaleAll, which also fills the alpha entry. The result is 255 whatever alpha c
    // has.
    out[A] = 255;
}

} // namespace

// The three input pixels are only read, so c may be the same pixel as s or d.
void BlendTable::bfunc_Zero(const uint32_t* c, const uint32_t* s, const uint32_t* d, int16_t* o) { zero(c, s, d, o); }
void BlendTable::bfunc_One(const uint32_t* c, const uint32_t* s, const uint32_t* d, int16_t* o) { one(c, s, d, o); }
void BlendTable::bfunc_Dst_Color(const uint32_t* c, const uint32_t*, const uint32_t* d, int16_t* o)
{
    scaleByChannels(c, d, false, o);
}
void BlendTable::bfunc_Src_Color(const uint32_t* c, const uint32_t* s, const uint32_t*, int16_t* o)
{
    scaleByChannels(c, s, false, o);
}
void BlendTable::bfunc_Inv_Dst_Color(const uint32_t* c, const uint32_t*, const uint32_t* d, int16_t* o)
{
    scaleByChannels(c, d, true, o);
}
void BlendTable::bfunc_Inv_Src_Color(const uint32_t* c, const uint32_t* s, const uint32_t*, int16_t* o)
{
    scaleByChannels(c, s, true, o);
}
void BlendTable::bfunc_Src_Alpha(const uint32_t* c, const uint32_t* s, const uint32_t* d, int16_t* o)
{
    sourceAlpha<plainAlphaByte>(c, s, d, o);
}
void BlendTable::bfunc_Inv_Src_Alpha(const uint32_t* c, const uint32_t* s, const uint32_t* d, int16_t* o)
{
    inverseSourceAlpha<plainAlphaByte>(c, s, d, o);
}
void BlendTable::bfunc_Dst_Alpha(const uint32_t* c, const uint32_t* s, const uint32_t* d, int16_t* o)
{
    destinationAlpha<plainAlphaByte>(c, s, d, o);
}
void BlendTable::bfunc_Inv_Dst_Alpha(const uint32_t* c, const uint32_t* s, const uint32_t* d, int16_t* o)
{
    inverseDestinationAlpha<plainAlphaByte>(c, s, d, o);
}
void BlendTable::bfunc_Src_Alpha_Saturate(const uint32_t* c, const uint32_t* s, const uint32_t* d, int16_t* o)
{
    sourceAlphaSaturate<plainAlphaByte>(c, s, d, o);
}

// The colour factors pair channels at the same byte position, so they need no argb form of
// their own; the alpha factors find alpha first.
void BlendTable::bfunc_argb_Zero(const uint32_t* c, const uint32_t* s, const uint32_t* d, int16_t* o)
{
    zero(c, s, d, o);
}
void BlendTable::bfunc_argb_One(const uint32_t* c, const uint32_t* s, const uint32_t* d, int16_t* o)
{
    one(c, s, d, o);
}
void BlendTable::bfunc_argb_Dst_Color(const uint32_t* c, const uint32_t*, const uint32_t* d, int16_t* o)
{
    scaleByChannels(c, d, false, o);
}
void BlendTable::bfunc_argb_Src_Color(const uint32_t* c, const uint32_t* s, const uint32_t*, int16_t* o)
{
    scaleByChannels(c, s, false, o);
}
void BlendTable::bfunc_argb_Inv_Dst_Color(const uint32_t* c, const uint32_t*, const uint32_t* d, int16_t* o)
{
    scaleByChannels(c, d, true, o);
}
void BlendTable::bfunc_argb_Inv_Src_Color(const uint32_t* c, const uint32_t* s, const uint32_t*, int16_t* o)
{
    scaleByChannels(c, s, true, o);
}
void BlendTable::bfunc_argb_Src_Alpha(const uint32_t* c, const uint32_t* s, const uint32_t* d, int16_t* o)
{
    sourceAlpha<argbAlphaByte>(c, s, d, o);
}
void BlendTable::bfunc_argb_Inv_Src_Alpha(const uint32_t* c, const uint32_t* s, const uint32_t* d, int16_t* o)
{
    inverseSourceAlpha<argbAlphaByte>(c, s, d, o);
}
void BlendTable::bfunc_argb_Dst_Alpha(const uint32_t* c, const uint32_t* s, const uint32_t* d, int16_t* o)
{
    destinationAlpha<argbAlphaByte>(c, s, d, o);
}
void BlendTable::bfunc_argb_Inv_Dst_Alpha(const uint32_t* c, const uint32_t* s, const uint32_t* d, int16_t* o)
{
    inverseDestinationAlpha<argbAlphaByte>(c, s, d, o);
}
void BlendTable::bfunc_argb_Src_Alpha_Saturate(const uint32_t* c, const uint32_t* s, const uint32_t* d, int16_t* o)
{
    sourceAlphaSaturate<argbAlphaByte>(c, s, d, o);
}

namespace {

// Indexed by the number of the BlendFunc value, so the order must match the enum: SrcAlpha is 6
// and picks the seventh entry. An entry too many does not compile, but one too few leaves a null
// pointer at the end.
constexpr BlendFactorFunction plainTable[blendFuncCount] = {
    BlendTable::bfunc_Zero,
    BlendTable::bfunc_One,
    BlendTable::bfunc_Dst_Color,
    BlendTable::bfunc_Src_Color,
    BlendTable::bfunc_Inv_Dst_Color,
    BlendTable::bfunc_Inv_Src_Color,
    BlendTable::bfunc_Src_Alpha,
    BlendTable::bfunc_Inv_Src_Alpha,
    BlendTable::bfunc_Dst_Alpha,
    BlendTable::bfunc_Inv_Dst_Alpha,
    BlendTable::bfunc_Src_Alpha_Saturate,
};

// Needs the same order as plainTable, since both are read with the same index.
constexpr BlendFactorFunction argbTable[blendFuncCount] = {
    BlendTable::bfunc_argb_Zero,
    BlendTable::bfunc_argb_One,
    BlendTable::bfunc_argb_Dst_Color,
    BlendTable::bfunc_argb_Src_Color,
    BlendTable::bfunc_argb_Inv_Dst_Color,
    BlendTable::bfunc_argb_Inv_Src_Color,
    BlendTable::bfunc_argb_Src_Alpha,
    BlendTable::bfunc_argb_Inv_Src_Alpha,
    BlendTable::bfunc_argb_Dst_Alpha,
    BlendTable::bfunc_argb_Inv_Dst_Alpha,
    BlendTable::bfunc_argb_Src_Alpha_Saturate,
};

// Callers pass only the eleven factors; anything else is taken as Zero rather than read
// outside the table.
int tableIndex(BlendFunc factor)
{
    // SrcAlphaSaturate, 10, is the last index let through; 11 or -1 becomes 0.
    int index = int(factor);
    return index >= 0 && index < blendFuncCount ? index : 0;
}

} // namespace

BlendFactorFunction BlendTable::find_blend_func(BlendFunc factor) { return plainTable[tableIndex(factor)]; }

BlendFactorFunction BlendTable::find_blend_func_argb(BlendFunc factor) { return argbTable[tableIndex(factor)]; }

BlendFactorFunction BlendTable::find_host_blend_func(BlendFunc factor)
{
    // For pixels handled as 32-bit values with alpha in the top byte: picks the table whose alpha
    // position matches how this machine stores them.
    return std::endian::native == std::endian::little ? find_blend_func(factor) : find_blend_func_argb(factor);
}

} // namespace orvel
