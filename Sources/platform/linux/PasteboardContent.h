#pragma once

#include "core/String.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace orvel {

// An image on its way to the system clipboard: straight-alpha bytes red, green, blue, alpha,
// rows top to bottom.
struct PasteboardImage {
    int32_t width { 0 };
    int32_t height { 0 };
    std::vector<uint8_t> rgba;
};

// What one write puts on the system clipboard, all types at once: the previous content goes
// whole, never type by type.
struct PasteboardContent {
    std::optional<String> text;
    std::optional<std::vector<String>> fileNames;
    std::optional<PasteboardImage> image;

    bool isEmpty() const { return !text && !fileNames && !image; }
};

} // namespace orvel
