#pragma once

#include <cstdint>
#include <string>

namespace orvel {

// Decodes a JPEG file straight into 32-bit words (alpha<<24 | red<<16 | green<<8 | blue, rows
// top to bottom) at a given size. libjpeg shrinks by its DCT, down to an eighth, to the smallest
// size that still covers the target; an area average does the rest while the rows stream in, so
// no full-size picture is ever held. Truncation, which the library only warns about, fails the
// decode. Grey, RGB and CMYK (Adobe-inverted or plain) files are taken.
class ScaledJPEGDecoder {
public:
    // The eighths (1 to 8) libjpeg decodes a width x height file at to cover targetWidth x targetHeight.
    static int coveringEighths(int width, int height, int targetWidth, int targetHeight);

    explicit ScaledJPEGDecoder(std::string path);

    bool decodeInto(uint32_t* pixels, int width, int height);
    // The EXIF orientation tag of the file (1 to 8), 0 when it has none.
    int orientation() const { return m_orientation; }
    const std::string& error() const { return m_error; }

private:
    std::string m_path;
    int m_orientation { 0 };
    std::string m_error;
};

} // namespace orvel
