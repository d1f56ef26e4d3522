#pragma once

#include "core/String.h"

#include <cstdint>

namespace orvel {

// Why an import passes over a file, in words for the user, from what its header told.
struct ContentRefusalWords {
    // The file holds no byte.
    static String empty();
    // No reader takes the file as the kind of picture its name says.
    static String unreadable();
    // No reader takes the file as a movie or sound of the kind its name says.
    static String unreadableMovie();
    // A camera's raw file that no reader takes.
    static String unreadableRaw();
    // The header declares width x height pixels that the rest of the file cannot hold.
    static String damaged(int64_t width, int64_t height);
    // The file may be whole, but its width x height pixels are beyond what a decode may take.
    static String tooLarge(int64_t width, int64_t height);
    // A movie whose frames of width x height no decoder takes.
    static String framesTooLarge(int64_t width, int64_t height);
};

} // namespace orvel
