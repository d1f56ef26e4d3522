#pragma once

#include "core/String.h"

#include <cstdint>

namespace orvel {

// Why an import passes over a picture, in words for the user, from what its header told.
struct PictureRefusalWords {
    // No reader takes the file as the kind its name says.
    static String unreadable();
    // The header declares width x height pixels that the rest of the file cannot hold.
    static String damaged(int64_t width, int64_t height);
    // The file may be whole, but its width x height pixels are beyond what a decode may take.
    static String tooLarge(int64_t width, int64_t height);
};

} // namespace orvel
