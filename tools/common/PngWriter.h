#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace art {

class Raster;

// Writes an 8-bit RGBA PNG; pixels are canvas words (alpha << 24 | red << 16 | green << 8 | blue).
bool writePng(const std::string& path, int width, int height, const std::vector<uint32_t>& pixels);
bool writePng(const std::string& path, const Raster& raster);

} // namespace art
