#pragma once

#include <cstdint>

namespace orvel {

// A colour as four single-precision channels in 0..1, straight alpha. Pixel words are
// alpha<<24 | red<<16 | green<<8 | blue.
struct Color {
    float alpha { 0 };
    float red { 0 };
    float green { 0 };
    float blue { 0 };

    bool operator==(const Color&) const = default;

    // A channel becomes channel x 255 in single precision, negatives 0, truncated: 0.5 gives 127.
    static uint32_t channelToByte(float channel)
    {
        float scaled = channel * 255.0f;
        return scaled > 0.0f ? uint32_t(scaled) & 0xFF : 0;
    }

    uint32_t pixelWord() const
    {
        return channelToByte(alpha) << 24 | channelToByte(red) << 16 | channelToByte(green) << 8 | channelToByte(blue);
    }

    static Color fromPixelWord(uint32_t word)
    {
        constexpr float k = 1.0f / 255.0f;
        return { float(word >> 24) * k, float((word >> 16) & 0xFF) * k, float((word >> 8) & 0xFF) * k,
            float(word & 0xFF) * k };
    }

    // Fixed palette colours (opaque black and white); the rest of the palette lives with the look.
    static Color black;
    static Color white;
};

} // namespace orvel
