#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orvel {

// A stand-in for a JPEG file whose metadata is wanted without its pixels: the file's APPn and
// COM segments (EXIF, XMP, IPTC, ICC, Adobe, JFIF) read up to its first scan, followed by a
// one-block grey picture of 8 x 8. A header-only load of the real file starts the decompressor,
// which for a progressive or multi-scan file decodes every scan into its coefficients; this
// stand-in has a single baseline scan, so that load reads only the markers.
class JPEGMetadataHeader {
public:
    JPEGMetadataHeader() = delete;

    // Empty when the file is no JPEG, or is damaged before its first scan.
    static std::vector<uint8_t> read(const std::string& path);
};

} // namespace orvel
