#pragma once

#include "platform/linux/DecodeMemoryBudget.h"

#include <cstdint>
#include <memory>
#include <string>

// libtiff's handle.
struct tiff;

namespace orvel {

class TIFFBands;
class TIFFSampleLayout;

// Decodes the first image of a TIFF file straight into 32-bit words (alpha<<24 | red<<16 |
// green<<8 | blue, straight alpha, rows top to bottom) at a given size through a RowShrinker.
// Grey and RGB samples that need no conversion (TIFFSampleLayout) are converted here: strips and
// rows of tiles are read whole (TIFFBands), by free cores too (TIFFBandHelpers), and a picture of
// one strip a row at a time; a decode holds a band's samples or a row, a piece's stored bytes and
// the target. Other kinds go a strip or row of tiles at a time through libtiff's conversion to
// 8-bit RGBA, which applies the flips of the orientation tag as the desktop's TIFF loader has it
// do; what remains of the orientation (a turn) is stated as that loader states it. A damaged or
// truncated file fails.
class RowTIFFDecoder {
public:
    explicit RowTIFFDecoder(std::string path);

    // The size of the file's first image, read from its directory alone; false when libtiff
    // does not take the file.
    static bool readSize(const std::string& path, int& width, int& height);
    // Whether a decode at width x height may take its memory: the strips or tiles the file
    // declares lie inside it and can hold the pixels it declares, and the working memory stays
    // within a decode's limit. False, with the reason in error(), before anything is allocated.
    bool fitsAt(int width, int height);

    bool decodeInto(uint32_t* pixels, int width, int height);
    // The orientation (1 to 8) still to apply to the decoded pixels; 0 when none is left.
    int orientation() const { return m_orientation; }
    const std::string& error() const { return m_error; }
    // fitsAt refused the decode's working memory, not the file.
    bool tooLarge() const { return m_tooLarge; }

private:
    bool declaredDataFits(::tiff* file);
    bool decodeScanlines(::tiff* file, const TIFFSampleLayout& layout, uint32_t* pixels, int width, int height,
        std::string& message);
    bool decodeBands(::tiff* file, const TIFFBands& bands, uint32_t* pixels, int width, int height, std::string& message);
    std::unique_ptr<DecodeMemoryBudget::Reservation> reserve(int64_t total, bool sized);

    std::string m_path;
    int m_orientation { 0 };
    bool m_tooLarge { false };
    std::string m_error;
};

} // namespace orvel
