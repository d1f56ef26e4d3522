#pragma once

#include <cstdint>

namespace orvel {

class String;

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

    // Lower-case hexadecimal, two digits each for red, green, blue and, with `withAlpha`,
    // alpha, no prefix: "ffffff" or "ffffffff" for opaque white. A channel outside 0..1
    // writes as 00 or ff, so the text always has its six or eight digits.
    String asString(bool withAlpha) const;
    // Reads a six-digit text into red, green and blue, or an eight-digit one into all four
    // channels; a text of any other length changes nothing. Each pair is read as a
    // hexadecimal number from its start (blanks skipped, then an optional sign and digits):
    // a pair without digits reads 0, and a negative one 0 as well.
    void assign(const String& text);
    // Hue in degrees 0 <= h < 360, saturation and brightness of red, green and blue; a grey
    // has hue and saturation 0. With `unitRange` false the channels are taken on a 0..255
    // scale and only the brightness is divided by 255.
    void asHSV(double& hue, double& saturation, double& brightness, bool unitRange) const;
    // The opaque colour of a hue in degrees, a saturation and a brightness. Any hue is
    // turned into 0..360 first. Channels outside 0..1, from a saturation or brightness out
    // of range, are left for the receiver to clamp.
    static Color fromHSV(double hue, double saturation, double brightness);
    // The conversion without the turn: false, and nothing written, for a hue whose sector
    // lies outside -60..420 degrees.
    static bool fromHSVInSector(double hue, double saturation, double brightness, Color& out);

    // Fixed palette colours (opaque black and white); the rest of the palette lives with the look.
    static Color black;
    static Color white;
};

} // namespace orvel
