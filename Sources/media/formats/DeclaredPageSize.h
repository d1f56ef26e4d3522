#pragma once

#include <optional>
#include <string>

namespace orvel {

// The page size a PDF or an Encapsulated PostScript file declares, read without Ghostscript:
// enough to refuse, before Ghostscript is asked, a page that no decoder could draw. A PDF's
// sizes are its MediaBox entries held in the clear (page objects outside compressed object
// streams), the largest by area; files larger than a limit are read at their head and tail
// only. An EPS file's is the %%BoundingBox comment of its header.
class DeclaredPageSize {
public:
    struct Size {
        double width { 0 };
        double height { 0 };
    };

    // In points; none when nothing is declared or the file cannot be read.
    static std::optional<Size> ofPDF(const std::string& path);
    static std::optional<Size> ofEPS(const std::string& path);
    // The same for the bytes themselves.
    static std::optional<Size> largestInPDFBytes(const std::string& bytes);
    static std::optional<Size> ofEPSBytes(const std::string& bytes);

    // Bytes read from each end of a large PDF file, and of an EPS file's header.
    static constexpr size_t endBytes = size_t(4) << 20;
    static constexpr size_t headerBytes = size_t(64) << 10;
};

} // namespace orvel
