#pragma once

#include "core/String.h"

namespace orvel {

// The extensions of cameras' raw files, whichever reader takes them or none: a file so named that
// no reader takes is told to be a raw file that could not be read, not a kind of file unknown.
struct CameraRawNames {
    static bool isRawName(const String& path);
};

} // namespace orvel
