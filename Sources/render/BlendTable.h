#pragma once

#include "render/BlendFunc.h"

#include <cstdint>

namespace orvel {

// The per-factor functions of the blitter's general blend. Each multiplies the four channels of
// the pixel c by its factor, in which src is the source pixel and dst the destination pixel,
// and writes the four products (0..255) to out in the byte order in which it reads c.
//
// The plain functions read a pixel as the bytes of a little-endian word (blue, green, red,
// alpha); the argb ones as those of a big-endian word (alpha, red, green, blue). Both compute
// the same values in single precision with k = 1/255.
using BlendFactorFunction = void (*)(const uint32_t* c, const uint32_t* src, const uint32_t* dst, int16_t* out);

class BlendTable {
public:
    static BlendFactorFunction find_blend_func(BlendFunc factor);
    static BlendFactorFunction find_blend_func_argb(BlendFunc factor);
    // The table that matches this host's byte order.
    static BlendFactorFunction find_host_blend_func(BlendFunc factor);

    static void bfunc_Zero(const uint32_t*, const uint32_t*, const uint32_t*, int16_t*);
    static void bfunc_One(const uint32_t*, const uint32_t*, const uint32_t*, int16_t*);
    static void bfunc_Dst_Color(const uint32_t*, const uint32_t*, const uint32_t*, int16_t*);
    static void bfunc_Src_Color(const uint32_t*, const uint32_t*, const uint32_t*, int16_t*);
    static void bfunc_Inv_Dst_Color(const uint32_t*, const uint32_t*, const uint32_t*, int16_t*);
    static void bfunc_Inv_Src_Color(const uint32_t*, const uint32_t*, const uint32_t*, int16_t*);
    static void bfunc_Src_Alpha(const uint32_t*, const uint32_t*, const uint32_t*, int16_t*);
    static void bfunc_Inv_Src_Alpha(const uint32_t*, const uint32_t*, const uint32_t*, int16_t*);
    static void bfunc_Dst_Alpha(const uint32_t*, const uint32_t*, const uint32_t*, int16_t*);
    static void bfunc_Inv_Dst_Alpha(const uint32_t*, const uint32_t*, const uint32_t*, int16_t*);
    static void bfunc_Src_Alpha_Saturate(const uint32_t*, const uint32_t*, const uint32_t*, int16_t*);

    static void bfunc_argb_Zero(const uint32_t*, const uint32_t*, const uint32_t*, int16_t*);
    static void bfunc_argb_One(const uint32_t*, const uint32_t*, const uint32_t*, int16_t*);
    static void bfunc_argb_Dst_Color(const uint32_t*, const uint32_t*, const uint32_t*, int16_t*);
    static void bfunc_argb_Src_Color(const uint32_t*, const uint32_t*, const uint32_t*, int16_t*);
    static void bfunc_argb_Inv_Dst_Color(const uint32_t*, const uint32_t*, const uint32_t*, int16_t*);
    static void bfunc_argb_Inv_Src_Color(const uint32_t*, const uint32_t*, const uint32_t*, int16_t*);
    static void bfunc_argb_Src_Alpha(const uint32_t*, const uint32_t*, const uint32_t*, int16_t*);
    static void bfunc_argb_Inv_Src_Alpha(const uint32_t*, const uint32_t*, const uint32_t*, int16_t*);
    static void bfunc_argb_Dst_Alpha(const uint32_t*, const uint32_t*, const uint32_t*, int16_t*);
    static void bfunc_argb_Inv_Dst_Alpha(const uint32_t*, const uint32_t*, const uint32_t*, int16_t*);
    static void bfunc_argb_Src_Alpha_Saturate(const uint32_t*, const uint32_t*, const uint32_t*, int16_t*);
};

} // namespace orvel
