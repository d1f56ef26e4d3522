#pragma once

#include "platform/linux/ImageProperty.h"

#include <string>

namespace orvel {

// Reads a file's IPTC, EXIF, TIFF and GPS properties without decoding its pixels (FreeImage's
// header-only load) and reports them as the system's image reader does: under its key names,
// with rationals as numbers, GPS positions in degrees, versions as lists of digits, and raw
// blocks (maker notes) as data without text. A file without such blocks gives no dictionaries.
class SystemImagePropertyReader {
public:
    SystemImagePropertyReader() = delete;

    static ImageProperties read(const std::string& path);
};

} // namespace orvel
