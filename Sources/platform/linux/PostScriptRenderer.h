#pragma once

#include <string>

namespace orvel {

// Draws the first page of an Encapsulated PostScript or a PDF file with Ghostscript, run
// without a shell and in its safe mode (no file access beyond its input and output, no
// commands). A file that keeps Ghostscript busy longer than `seconds` is given up and
// Ghostscript ended.
class PostScriptRenderer {
public:
    enum class Page {
        // Cropped to the file's bounding box.
        EncapsulatedPostScript,
        // The first page, cropped to its crop box.
        PDF,
    };

    // Writes an opaque PNG of the page at `dpi` (72 gives one pixel per point), on white where
    // the page paints nothing. False with `error` when it could not.
    static bool renderToPNG(const std::string& path, const std::string& pngPath, int dpi, std::string& error,
        double seconds = 60.0, Page page = Page::EncapsulatedPostScript);
};

} // namespace orvel
