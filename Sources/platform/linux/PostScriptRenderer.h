#pragma once

#include <string>

namespace orvel {

// Draws the first page of an Encapsulated PostScript file with Ghostscript, run without a
// shell and in its safe mode (no file access beyond its input and output, no commands). A
// file that keeps Ghostscript busy longer than `seconds` is given up and Ghostscript ended.
class PostScriptRenderer {
public:
    // Writes a PNG of the page, cropped to its bounding box, at `dpi` (72 gives one pixel per
    // point). False with `error` when it could not.
    static bool renderToPNG(const std::string& epsPath, const std::string& pngPath, int dpi, std::string& error,
        double seconds = 60.0);
};

} // namespace orvel
