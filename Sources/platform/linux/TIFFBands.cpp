/*
 * Splits a TIFF image into bands, each one strip or one row of tiles, that can be decoded
 * independently and in any order. `read` must succeed first: it fixes the geometry and refuses
 * layouts whose sizes do not add up, and the other methods rely on those checks. `shrink` then
 * pulls band numbers from its caller, decodes each band into a buffer of its own and passes the
 * rows as RGBA to a shrinker. Decoding leaves the members unchanged, so several threads can share
 * one object if each brings its own TIFF handle and shrinker.
 */
#include "platform/linux/TIFFBands.h"

#include "platform/linux/RowShrinker.h"

#include <tiffio.h>

#include <algorithm>
#include <vector>

namespace orvel {

bool TIFFBands::read(TIFF* tiff, const TIFFSampleLayout& layout, int64_t largestBandBytes)
{
    uint32_t columns = 0, rows = 0;
    if (!TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &columns) || !TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &rows) || columns == 0
        || rows == 0 || columns > uint32_t(INT32_MAX) || rows > uint32_t(INT32_MAX))
        return false;
    m_layout = layout;
    m_width = int(columns);
    m_height = int(rows);
    m_tiled = TIFFIsTiled(tiff);
    uint32_t pieceWidth = columns, bandRows = 0;
    if (m_tiled) {
        if (!TIFFGetField(tiff, TIFFTAG_TILEWIDTH, &pieceWidth) || !TIFFGetField(tiff, TIFFTAG_TILELENGTH, &bandRows))
            return false;
        m_pieceBytes = TIFFTileSize64(tiff);
    }
    else {
        // A single strip would make one band, leaving nothing to divide.
        if (TIFFNumberOfStrips(tiff) < 2)
            return false;
        TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &bandRows);
        m_pieceBytes = TIFFStripSize64(tiff);
    }
    if (pieceWidth == 0 || bandRows == 0)
        return false;
    m_pieceWidth = int(pieceWidth);
    // A file without the rows-per-strip tag gets a huge default, so the clamp to the image height
    // comes before the conversion to int.
    m_rows = int(std::min(bandRows, rows));
    m_across = int((int64_t(columns) + pieceWidth - 1) / pieceWidth);
    // Rounded up: 1000 rows in strips of 64 make 16 bands, the last with 40 rows.
    m_count = int((int64_t(rows) + m_rows - 1) / m_rows);
    // A piece holds its rows of samples whole; one that says less is not read as bands.
    int64_t pieceRowBytes = int64_t(pieceWidth) * layout.bytesPerPixel();
    // Dividing the limit, not multiplying the piece size, keeps the comparison from overflowing.
    if (m_pieceBytes <= 0 || m_pieceBytes > largestBandBytes / m_across || m_rows > m_pieceBytes / pieceRowBytes)
        return false;
    uint32_t pieces = m_tiled ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff);
    if (pieces < uint32_t(int64_t(m_count) * m_across))
        return false;
    m_largestStored = 0;
    for (uint32_t i = 0; i < pieces; ++i)
        m_largestStored = std::max(m_largestStored, int64_t(TIFFGetStrileByteCount(tiff, i)));
    return true;
}

// One band of decoded pieces, one RGBA row and the largest piece as stored in the file.
int64_t TIFFBands::workingBytes() const { return m_pieceBytes * m_across + int64_t(m_width) * 4 + m_largestStored; }

bool TIFFBands::readBand(TIFF* tiff, int band, uint8_t* samples) const
{
    for (int column = 0; column < m_across; ++column) {
        // Tiles of a band lie one after another in the buffer, not interleaved by row.
        uint8_t* piece = samples + int64_t(column) * m_pieceBytes;
        tmsize_t read = m_tiled
            ? TIFFReadEncodedTile(tiff, TIFFComputeTile(tiff, uint32_t(column) * uint32_t(m_pieceWidth),
                                      uint32_t(band) * uint32_t(m_rows), 0, 0),
                  piece, tmsize_t(m_pieceBytes))
            : TIFFReadEncodedStrip(tiff, uint32_t(band), piece, tmsize_t(m_pieceBytes));
        // The last strip holds only the rows left.
        int rows = std::min(m_rows, m_height - band * m_rows);
        // A strip that decodes short is refused, or rows left from the previous band would pass
        // for its own. Tiles are stored at full size even at the image's edge.
        if (read < 0 || (!m_tiled && read < tmsize_t(int64_t(rows) * m_pieceWidth * m_layout.bytesPerPixel())))
            return false;
    }
    return true;
}

bool TIFFBands::shrink(TIFF* tiff, const std::function<int()>& nextBand, RowShrinker& shrinker, const std::string& message,
    std::string& failure) const
{
    std::vector<uint8_t> samples(size_t(m_pieceBytes * m_across));
    std::vector<uint8_t> rgba(size_t(m_width) * 4);
    int64_t pieceRowBytes = int64_t(m_pieceWidth) * m_layout.bytesPerPixel();
    // A negative number or one past the last band ends the loop, and that counts as success.
    for (int band = nextBand(); band >= 0 && band < m_count; band = nextBand()) {
        if (!readBand(tiff, band, samples.data())) {
            failure = "the TIFF data is damaged: "
                + (message.empty() ? std::string(m_tiled ? "a tile cannot be read" : "a strip cannot be read") : message);
            return false;
        }
        int top = band * m_rows, rows = std::min(m_rows, m_height - top);
        for (int y = 0; y < rows; ++y) {
            for (int column = 0; column < m_across; ++column) {
                int left = column * m_pieceWidth;
                // The padding of the last tile is left out: at width 1000 with tiles of 256, the
                // fourth starts at 768 and gives 232 pixels.
                m_layout.toStraightRGBA(samples.data() + int64_t(column) * m_pieceBytes + y * pieceRowBytes,
                    std::min(m_pieceWidth, m_width - left), rgba.data() + int64_t(left) * 4);
            }
            // The row number is that of the whole image, since bands may arrive out of order.
            shrinker.addRow(top + y, rgba.data());
        }
    }
    return true;
}

} // namespace orvel
