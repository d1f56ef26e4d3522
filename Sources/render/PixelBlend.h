#pragma once

#include "render/BlendFunc.h"
#include "render/BlendTable.h"

#include <bit>
#include <cstdint>

// The per-pixel blends of the blitter's loops. The loops are templates over these, so that each
// case is compiled into a loop of its own with the blend inlined, and the two common cases can
// be vectorised.
namespace orvel::pixelblend {

// One/Zero with every channel: the source word.
struct Copy {
    uint32_t operator()(uint32_t source, uint32_t) const { return source; }
};

// SrcAlpha/InvSrcAlpha with every channel, in integers: each colour channel becomes
// (s x a + d x (255 - a)) / 255 and alpha (a x a + da x (255 - a)) / 255, truncated. Alpha 0
// leaves the destination and alpha 255 stores the source, which this formula gives as well.
//
// Two channels share one word in 16-bit lanes; each lane stays below 65536, and
// (x + 1 + (x >> 8)) >> 8 equals x / 255 for every x up to 255 x 255.
struct SourceAlpha {
    uint32_t operator()(uint32_t source, uint32_t destination) const
    {
        uint32_t alpha = source >> 24;
        uint32_t inverse = 255 - alpha;
        uint32_t redBlue = (source & 0x00FF00FFu) * alpha + (destination & 0x00FF00FFu) * inverse;
        uint32_t alphaGreen = ((source >> 8) & 0x00FF00FFu) * alpha + ((destination >> 8) & 0x00FF00FFu) * inverse;
        redBlue = ((redBlue + 0x00010001u + ((redBlue >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
        alphaGreen = (alphaGreen + 0x00010001u + ((alphaGreen >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
        return redBlue | alphaGreen;
    }
};

// Any pair of factors and any mask: each factor function gives four products, their sums are
// clamped to 0..255, and only the channels the mask enables are written.
class General {
public:
    General(BlendFunc sourceFactor, BlendFunc destinationFactor, uint32_t channelMask)
        : m_source(BlendTable::find_host_blend_func(sourceFactor))
        , m_destination(BlendTable::find_host_blend_func(destinationFactor))
    {
        for (int i = 0; i < 4; ++i)
            m_enabled[i] = (channelMask >> shiftOfByte(i) & 0xFF) != 0;
    }

    uint32_t operator()(uint32_t source, uint32_t destination) const
    {
        int16_t sourceTerm[4];
        int16_t destinationTerm[4];
        m_source(&source, &source, &destination, sourceTerm);
        m_destination(&destination, &source, &destination, destinationTerm);
        uint32_t result = destination;
        for (int i = 0; i < 4; ++i) {
            if (!m_enabled[i])
                continue;
            int sum = sourceTerm[i] + destinationTerm[i];
            uint32_t channel = sum < 0 ? 0 : sum > 255 ? 255 : uint32_t(sum);
            int shift = shiftOfByte(i);
            result = (result & ~(0xFFu << shift)) | channel << shift;
        }
        return result;
    }

private:
    // The factor functions work on the bytes of a word in memory: byte i holds the bits at
    // this shift of the word.
    static constexpr int shiftOfByte(int i) { return std::endian::native == std::endian::little ? 8 * i : 24 - 8 * i; }

    BlendFactorFunction m_source;
    BlendFactorFunction m_destination;
    bool m_enabled[4];
};

// Calls apply with the blend that serves the factors and the mask.
template <typename Apply>
void withBlend(BlendFunc sourceFactor, BlendFunc destinationFactor, uint32_t channelMask, Apply&& apply)
{
    if (channelMask == allChannelsMask && sourceFactor == BlendFunc::One && destinationFactor == BlendFunc::Zero)
        apply(Copy {});
    else if (channelMask == allChannelsMask && sourceFactor == BlendFunc::SrcAlpha
        && destinationFactor == BlendFunc::InvSrcAlpha)
        apply(SourceAlpha {});
    else
        apply(General(sourceFactor, destinationFactor, channelMask));
}

} // namespace orvel::pixelblend
