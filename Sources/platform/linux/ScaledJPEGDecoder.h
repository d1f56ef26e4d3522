#pragma once

#include <cstdint>
#include <string>

namespace orvel {

// Decodes a JPEG file straight into 32-bit words (alpha<<24 | red<<16 | green<<8 | blue, rows
// top to bottom) at a given size. libjpeg shrinks by its DCT, down to an eighth, to the smallest
// size that still covers the target; an area average does the rest while the rows stream in, so
// no full-size picture is ever held. A file cut short after its image data began shows the part
// that decodes, the rest grey as the library pads it (as other viewers show it), and is reported
// as truncated; one cut before its image data fails. Grey, RGB and CMYK (Adobe-inverted or
// plain) files are taken. A progressive file decoded at an eighth skips the scans of AC
// coefficients that no inverse DCT of that scale reads: the same pixels for much less work.
class ScaledJPEGDecoder {
public:
    // The eighths (1 to 8) libjpeg decodes a width x height file at to cover targetWidth x targetHeight.
    static int coveringEighths(int width, int height, int targetWidth, int targetHeight);

    explicit ScaledJPEGDecoder(std::string path);

    // The most working memory one decode may take (a progressive file's coefficients): a file
    // of a few bytes can declare 65,500 x 65,500 pixels, so a larger need fails the decode
    // rather than ask the system for gigabytes. 1 GiB unless set.
    static void setLargestWorkingMemory(int64_t bytes);

    bool decodeInto(uint32_t* pixels, int width, int height);
    // The EXIF orientation tag of the file (1 to 8), 0 when it has none.
    int orientation() const { return m_orientation; }
    // Why the decode failed; after a truncated file's decode, what was wrong with it.
    const std::string& error() const { return m_error; }
    // The last decode gave the part of a file cut short.
    bool truncated() const { return m_truncated; }
    // Of the last decode, the bytes of progressive scans left undecoded: at an eighth, those of
    // AC coefficients that its 1x1 inverse DCT never reads.
    int64_t skippedScanBytes() const { return m_skippedScanBytes; }

private:
    std::string m_path;
    int m_orientation { 0 };
    bool m_truncated { false };
    int64_t m_skippedScanBytes { 0 };
    std::string m_error;
};

} // namespace orvel
