#pragma once

#include <cstdint>

namespace orvel {

// Blend factors, shared by the software blitter and the OpenGL context so that a caller picks
// one pair of factors wherever it draws. Only these eleven values exist.
enum class BlendFunc : int {
    Zero = 0,
    One = 1,
    DstColor = 2,
    SrcColor = 3,
    InvDstColor = 4,
    InvSrcColor = 5,
    SrcAlpha = 6,
    InvSrcAlpha = 7,
    DstAlpha = 8,
    InvDstAlpha = 9,
    SrcAlphaSaturate = 10,
};

constexpr int blendFuncCount = 11;

// Channel masks select which channels of the destination a fill or a draw writes: a channel is
// written when any bit of its byte is set.
constexpr uint32_t alphaChannelMask = 0xFF000000u;
constexpr uint32_t redChannelMask = 0x00FF0000u;
constexpr uint32_t greenChannelMask = 0x0000FF00u;
constexpr uint32_t blueChannelMask = 0x000000FFu;
constexpr uint32_t allChannelsMask = 0xFFFFFFFFu;

} // namespace orvel
