#pragma once

#include <cstdint>
#include <string>

namespace orvel {

// Decodes a PNG file straight into 32-bit words (alpha<<24 | red<<16 | green<<8 | blue, straight
// alpha, rows top to bottom) at a given size, row by row through a RowShrinker: a decode holds a
// few rows and the target, never the whole picture. Palette, grey, 16-bit and transparency
// chunks become 8-bit RGB(A) as the desktop's PNG loader gives them (16-bit samples keep their
// high byte; no gamma or colour profile is applied). An interlaced file's passes are summed into
// the target as they arrive, unless the sums would take more than its whole picture (a target
// near the file's size): then the passes are put together first. A file cut short in its image data gives the part that decodes and
// is reported as truncated (the rest left transparent); one cut before it, or damaged, fails.
class RowPNGDecoder {
public:
    explicit RowPNGDecoder(std::string path);

    // The working memory a decode of a sourceWidth x sourceHeight file at width x height takes.
    static int64_t workingBytes(int sourceWidth, int sourceHeight, int width, int height, bool interlaced);

    // Whether a decode at width x height stays within a decode's working memory, from the
    // size and interlacing the file's header declares; false, with the reason in error(),
    // before anything is allocated.
    bool fitsAt(int width, int height);

    bool decodeInto(uint32_t* pixels, int width, int height);
    // The desktop's loader reads no orientation from PNG files: none is left to apply.
    int orientation() const { return 0; }
    // Why the decode failed; after a truncated file's decode, what was wrong with it.
    const std::string& error() const { return m_error; }
    // The last decode gave the part of a file cut short.
    bool truncated() const { return m_truncated; }
    // fitsAt refused the decode's working memory, not the file.
    bool tooLarge() const { return m_tooLarge; }

private:
    std::string m_path;
    bool m_truncated { false };
    bool m_tooLarge { false };
    std::string m_error;
};

} // namespace orvel
