#pragma once

#include <cstdint>
#include <string>

namespace orvel {

// A Photoshop document (PSD, or PSB for large ones) as its header and its sections' lengths
// declare it, read without its pixels: whether the merged image that readers decode is there
// and long enough for the pixels the header declares, each length checked against the file.
class PhotoshopLayout {
public:
    explicit PhotoshopLayout(const std::string& path);

    // The file starts as a Photoshop document does.
    bool isPhotoshop() const { return m_isPhotoshop; }
    // The merged image's data can hold its pixels; false with the reason in error().
    bool imageDataFits() const { return m_fits; }
    int width() const { return m_width; }
    int height() const { return m_height; }
    const std::string& error() const { return m_error; }

    // The fewest bytes of merged image data that hold `rows` rows of `rowBytes` bytes in each of
    // `channels`, stored with `compression` (0 raw, 1 PackBits with its row lengths of
    // `countBytes` each, 2 and 3 deflate); -1 for a compression no reader knows.
    static int64_t leastImageDataBytes(int compression, int64_t channels, int64_t rows, int64_t rowBytes, int countBytes);

private:
    void read(const std::string& path);

    bool m_isPhotoshop { false };
    bool m_fits { false };
    int m_width { 0 };
    int m_height { 0 };
    std::string m_error;
};

} // namespace orvel
