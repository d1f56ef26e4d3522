#pragma once

#include "core/String.h"

#include <cstdint>
#include <vector>

namespace orvel {

// The thumbnail image resource of the Photoshop image resources a file carries: a Photoshop
// document's own section, a JPEG file's APP13 segments ("Photoshop 3.0") or a TIFF file's tag
// 34377. Resource 1036 is taken, else the older 1033 (whose JPEG holds blue, green, red in
// place of red, green, blue). As Photoshop stores it: a 28-byte header followed by JPEG data.
// False when the file holds no such resource or is damaged; every length is checked against
// the file.
bool readPhotoshopThumbnailResource(const String& path, std::vector<uint8_t>& resource, bool* blueFirst = nullptr);

} // namespace orvel
