#pragma once

#include <cstddef>
#include <string_view>

namespace orvel {

// The bytes of a file compiled in from Sources/resources/data/, named by its path below that
// folder ("templates/ColorPicker.xml"); empty when there is no such file. The bytes live as
// long as the program and are followed by a zero byte, so `data()` is also a C string.
std::string_view embeddedResource(std::string_view path);

namespace embedded {

struct EmbeddedFile {
    const char* path;
    const unsigned char* bytes;
    std::size_t size;
};

// Sorted by path; written by the build.
extern const EmbeddedFile files[];
extern const std::size_t fileCount;

} // namespace embedded

} // namespace orvel
