#pragma once

#include "core/String.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace orvel {

// A bitmap of the desktop's icon for a file: rows top to bottom, `bytesPerRow` apart. At 32 bits
// a pixel the bytes are red, green, blue and premultiplied alpha; at 24 red, green, blue; at 16
// grey and premultiplied alpha; at 8 grey.
struct IconBitmap {
    int width { 0 };
    int height { 0 };
    int bitsPerPixel { 0 };
    int bytesPerRow { 0 };
    std::vector<uint8_t> bytes;
};

// The icon the desktop's icon theme shows for the file's content type, drawn `side` pixels
// square; none when the file or a matching icon cannot be found.
std::optional<IconBitmap> fileIcon(const String& path, int side);

} // namespace orvel
