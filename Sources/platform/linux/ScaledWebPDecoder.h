#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orvel {

// Decodes a still WebP file (lossy or lossless, with or without alpha) straight into 32-bit words
// (alpha<<24 | red<<16 | green<<8 | blue, straight alpha, rows top to bottom) at a given size:
// libwebp scales the rows as it decodes them, so no full-size picture is held. A file cut short
// in its image data gives the rows that decode (the rest transparent) and is reported as
// truncated; one cut before them, or damaged, fails. Animated files are not taken.
class ScaledWebPDecoder {
public:
    explicit ScaledWebPDecoder(std::string path);

    // The size of a still WebP picture from the file's first bytes; false for any other file
    // (an animated WebP among them), whose size is then left as it was.
    static bool readSize(const std::string& path, int& width, int& height);

    // The working memory a decode of the file at width x height takes: its bytes, libwebp's rows
    // and what it holds whole: a lossless picture's words (its transforms read back across the
    // picture), a lossy one's alpha plane.
    enum class Coding { lossy, lossyWithAlpha, lossless };
    static int64_t workingBytes(int64_t fileBytes, int sourceWidth, int sourceHeight, int width, Coding);

    // Whether a decode at width x height stays within a decode's working memory, from what the
    // file's header declares; false, with the reason in error(), before anything is allocated.
    bool fitsAt(int width, int height);

    bool decodeInto(uint32_t* pixels, int width, int height);
    // The desktop's loader applies no orientation to WebP files: none is left to apply.
    int orientation() const { return 0; }
    const std::string& error() const { return m_error; }
    bool truncated() const { return m_truncated; }
    bool tooLarge() const { return m_tooLarge; }

private:
    struct Header {
        int width { 0 };
        int height { 0 };
        Coding coding { Coding::lossy };
        int64_t fileBytes { 0 };
    };
    bool readHeader(Header&);
    bool fits(const Header&, int width, int height);
    bool readFile(std::vector<uint8_t>& bytes);

    std::string m_path;
    bool m_truncated { false };
    bool m_tooLarge { false };
    std::string m_error;
};

} // namespace orvel
