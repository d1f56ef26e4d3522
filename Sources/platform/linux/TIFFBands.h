#pragma once

#include "platform/linux/TIFFSampleLayout.h"

#include <cstdint>
#include <functional>
#include <string>

// libtiff's handle.
struct tiff;

namespace orvel {

class RowShrinker;

// The bands of a TIFF whose samples are taken as they are (TIFFSampleLayout): its strips, or its
// rows of tiles. A band is decoded whole, each piece at once (so that libtiff inflates a Zip
// piece in one call), and its rows converted and given to a shrinker in order; the rows of a
// row of tiles are put together from the tiles' parts as they are converted. Bands are apart
// from each other, so that ranges of them can be read through handles of their own at once.
class TIFFBands {
public:
    // False when the file has no bands worth reading whole: one strip (read a row at a time
    // instead), or strips or tiles of more than `largestBandBytes`.
    bool read(::tiff* file, const TIFFSampleLayout& layout, int64_t largestBandBytes);

    int count() const { return m_count; }
    // What a reader of bands holds: a band's samples, a row of pixels and a piece's stored bytes.
    int64_t workingBytes() const;

    // The bands that `nextBand` gives, until it gives one past the last, through the handle into
    // the shrinker; false on a piece that does not decode, with libtiff's message (`message`,
    // filled by the handle's error handler) or ours.
    bool shrink(::tiff* file, const std::function<int()>& nextBand, RowShrinker& shrinker, const std::string& message,
        std::string& failure) const;

private:
    bool readBand(::tiff* file, int band, uint8_t* samples) const;

    TIFFSampleLayout m_layout;
    int m_width { 0 }, m_height { 0 };
    bool m_tiled { false };
    int m_rows { 0 };          // rows of a band
    int m_pieceWidth { 0 };    // columns of a piece
    int m_across { 1 };        // pieces of a band
    int64_t m_pieceBytes { 0 }; // decoded bytes of a piece
    int64_t m_largestStored { 0 };
    int m_count { 0 };
};

} // namespace orvel
