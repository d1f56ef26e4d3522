#pragma once

#include <cstddef>
#include <cstdint>

// libtiff's handle.
struct tiff;

namespace orvel {

// How a TIFF's pixels are stored when they can be taken as they are, without libtiff's
// conversion: 8 or 16-bit grey or RGB, each with an alpha or none, interleaved, in the order of
// the rows shown, in strips or tiles. Palettes, YCbCr, JPEG, planes and turned pictures are not.
class TIFFSampleLayout {
public:
    // False when the file's pixels need libtiff's conversion.
    bool read(::tiff* file);

    int bytesPerPixel() const { return m_samples * m_bits / 8; }
    bool premultiplied() const { return m_premultiplied; }

    // `count` pixels of samples to R, G, B, A bytes; 16-bit samples are taken to 8 bits as
    // libtiff's conversion takes them.
    void toRGBA(const uint8_t* samples, int count, uint8_t* rgba) const;
    // Converted, the colours straight when the file multiplied them by the alpha.
    void toStraightRGBA(const uint8_t* samples, int count, uint8_t* rgba) const;

    // libtiff gives R, G, B, A bytes with the colours multiplied by the alpha; straight alpha
    // is wanted.
    static void unpremultiply(uint8_t* rgba, size_t count);

private:
    int m_samples { 0 };
    int m_bits { 0 };
    bool m_grey { false };
    bool m_alpha { false };
    bool m_premultiplied { false };
};

} // namespace orvel
