#pragma once

#include <span>

namespace orvel {

// A library the program is linked with, and its licence as its Debian package's copyright
// file states it.
struct LinkedLibrary {
    const char* name;
    const char* licence;
};

// In the order the About window credits them.
extern const std::span<const LinkedLibrary> linkedLibraries;

} // namespace orvel
