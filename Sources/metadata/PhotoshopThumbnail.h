#pragma once

#include "core/String.h"

#include <cstdint>
#include <vector>

namespace orvel {

// The thumbnail image resource (1036) of a Photoshop document, as Photoshop stores it: a
// 28-byte header followed by JPEG data. False when the file is not a Photoshop document,
// has no such resource, or is damaged; every length is checked against the file.
bool readPhotoshopThumbnailResource(const String& path, std::vector<uint8_t>& resource);

} // namespace orvel
