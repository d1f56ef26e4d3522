/*
 * Decides whether a TIFF's stored samples can be used directly, and turns runs of them into R, G,
 * B, A bytes. read() has to succeed first, since it stores the depth, sample count, grey and alpha
 * facts by which the conversions choose their loop. toRGBA() leaves the colours multiplied or
 * straight, as the file has them; toStraightRGBA() then divides out a premultiplied alpha, working
 * on the bytes already reduced to 8 bits.
 */
#include "platform/linux/TIFFSampleLayout.h"

#include <tiffio.h>

#include <algorithm>
#include <cstring>

namespace orvel {

namespace {

// As libtiff's conversion takes 16-bit samples to 8: colours rounded, grey by its high byte.
inline uint8_t byteOf(uint16_t value) { return uint8_t((unsigned(value) + 128) / 257); }
// The two roundings differ: 511 gives 1 here, but 2 through byteOf, as (511 + 128) / 257 is 2.
inline uint8_t greyByteOf(uint16_t value) { return uint8_t(value >> 8); }

// One loop per kind of pixel, so that the compiler sees fixed strides and no branch per sample.
template <int colours, bool alpha>
void eightBitToRGBA(const uint8_t* samples, int count, uint8_t* rgba)
{
    constexpr int stride = colours + (alpha ? 1 : 0);
    for (int x = 0; x < count; ++x, samples += stride, rgba += 4) {
        rgba[0] = samples[0];
        // A grey pixel has one colour sample, so index 0 is repeated; index 1 would be its alpha
        // or the next pixel.
        rgba[1] = samples[colours == 1 ? 0 : 1];
        rgba[2] = samples[colours == 1 ? 0 : 2];
        rgba[3] = alpha ? samples[colours] : 255;
    }
}

template <int colours, bool alpha>
void sixteenBitToRGBA(const uint8_t* bytes, int count, uint8_t* rgba)
{
    constexpr int stride = colours + (alpha ? 1 : 0);
    uint16_t samples[stride];
    for (int x = 0; x < count; ++x, bytes += stride * 2, rgba += 4) {
        // Copied rather than read through a uint16_t pointer, because the bytes need not be
        // aligned for one.
        std::memcpy(samples, bytes, sizeof samples);
        if constexpr (colours == 1)
            rgba[0] = rgba[1] = rgba[2] = greyByteOf(samples[0]);
        else {
            rgba[0] = byteOf(samples[0]);
            rgba[1] = byteOf(samples[1]);
            rgba[2] = byteOf(samples[2]);
        }
        // Alpha is rounded even beside grey, so 65535 becomes 255 and 0 stays 0.
        rgba[3] = alpha ? byteOf(samples[colours]) : 255;
    }
}

template <int colours, bool alpha>
void toRGBAOf(int bits, const uint8_t* samples, int count, uint8_t* rgba)
{
    if (bits == 8)
        eightBitToRGBA<colours, alpha>(samples, count, rgba);
    else
        sixteenBitToRGBA<colours, alpha>(samples, count, rgba);
}

} // namespace

// The members are written only once every check has passed, so a false return leaves the layout as
// it was.
bool TIFFSampleLayout::read(TIFF* tiff)
{
    uint16_t photometric = 0, bits = 0, samples = 0, planar = 0, compression = 0, format = 0, orientation = 0;
    uint16_t extraCount = 0;
    uint16_t* extra = nullptr;
    if (!TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric))
        return false;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &format);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ORIENTATION, &orientation);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extra);
    m_grey = photometric == PHOTOMETRIC_MINISBLACK;
    int colours = m_grey ? 1 : 3;
    bool plain = (m_grey || photometric == PHOTOMETRIC_RGB) && (bits == 8 || bits == 16) && planar == PLANARCONFIG_CONTIG
        && format == SAMPLEFORMAT_UINT && orientation == ORIENTATION_TOPLEFT && compression != COMPRESSION_JPEG
        && compression != COMPRESSION_OJPEG;
    // Samples beyond the colours must be declared: RGB with four samples passes with one extra
    // sample listed and fails with none.
    if (!plain || samples < colours || samples > colours + 1 || extraCount != samples - colours)
        return false;
    m_alpha = extraCount == 1;
    // An extra sample of unspecified meaning is refused, as it may not be an alpha. `extra` is
    // read only when the count is 1.
    if (m_alpha && extra[0] != EXTRASAMPLE_ASSOCALPHA && extra[0] != EXTRASAMPLE_UNASSALPHA)
        return false;
    m_premultiplied = m_alpha && extra[0] == EXTRASAMPLE_ASSOCALPHA;
    m_samples = samples;
    m_bits = bits;
    return true;
}

void TIFFSampleLayout::toRGBA(const uint8_t* samples, int count, uint8_t* rgba) const
{
    if (m_grey)
        m_alpha ? toRGBAOf<1, true>(m_bits, samples, count, rgba) : toRGBAOf<1, false>(m_bits, samples, count, rgba);
    else
        m_alpha ? toRGBAOf<3, true>(m_bits, samples, count, rgba) : toRGBAOf<3, false>(m_bits, samples, count, rgba);
}

void TIFFSampleLayout::toStraightRGBA(const uint8_t* samples, int count, uint8_t* rgba) const
{
    toRGBA(samples, count, rgba);
    if (m_premultiplied)
        unpremultiply(rgba, size_t(count));
}

// Divides with rounding: colour 64 at alpha 128 gives (64 * 255 + 64) / 128 = 128. A colour larger
// than its alpha would pass 255 and is capped, and alpha 0 gives black instead of a division by
// zero.
void TIFFSampleLayout::unpremultiply(uint8_t* rgba, size_t count)
{
    for (size_t i = 0; i < count; ++i, rgba += 4) {
        unsigned alpha = rgba[3];
        if (alpha == 255)
            continue;
        for (int c = 0; c < 3; ++c)
            rgba[c] = alpha ? uint8_t(std::min(255u, (rgba[c] * 255u + alpha / 2) / alpha)) : 0;
    }
}

} // namespace orvel
