#include "platform/linux/RowTIFFDecoder.h"

#include "platform/linux/DecodeMemoryBudget.h"
#include "platform/linux/RowShrinker.h"
#include "platform/linux/TIFFBandHelpers.h"
#include "platform/linux/TIFFBands.h"
#include "platform/linux/TIFFHandle.h"
#include "platform/linux/TIFFSampleLayout.h"

#include <tiffio.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace orvel {

namespace {

struct Scratch {
    std::vector<uint32_t> band;
    RowShrinker shrinker;
};
thread_local Scratch scratch;

// libtiff flips the rows of orientations 1 to 4 itself and takes 5 to 8 as those (without the
// turn); the turn left is stated as the desktop's loader states it.
int orientationLeft(TIFF* tiff)
{
    uint16_t orientation = 0;
    if (!TIFFGetField(tiff, TIFFTAG_ORIENTATION, &orientation))
        return 0;
    switch (orientation) {
    case ORIENTATION_LEFTTOP:
    case ORIENTATION_RIGHTBOT:
        return 5;
    case ORIENTATION_RIGHTTOP:
    case ORIENTATION_LEFTBOT:
        return 7;
    default:
        return 0;
    }
}

bool bottomUp(uint16_t orientation)
{
    return orientation == ORIENTATION_BOTRIGHT || orientation == ORIENTATION_BOTLEFT
        || orientation == ORIENTATION_RIGHTBOT || orientation == ORIENTATION_LEFTBOT;
}

// The most pixel bytes a stored byte can give under a compression whose expansion is bounded
// (an LZW code gives at most a string one byte longer than the last; deflate at most 258 bytes
// for a few bits); 0 where it is not bounded so simply.
int64_t largestExpansion(uint16_t compression)
{
    switch (compression) {
    case COMPRESSION_NONE:
        return 1;
    case COMPRESSION_PACKBITS:
        return 64;
    case COMPRESSION_LZW:
    case COMPRESSION_DEFLATE:
    case COMPRESSION_ADOBE_DEFLATE:
        return 1400;
    default:
        return 0;
    }
}

int64_t fileLength(TIFF* tiff)
{
    struct stat status {};
    return fstat(TIFFFileno(tiff), &status) == 0 ? int64_t(status.st_size) : -1;
}

bool imageSize(TIFF* tiff, int& width, int& height)
{
    uint32_t columns = 0, rows = 0;
    if (!TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &columns) || !TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &rows) || columns == 0
        || rows == 0 || columns > uint32_t(INT32_MAX) || rows > uint32_t(INT32_MAX))
        return false;
    width = int(columns);
    height = int(rows);
    return true;
}

// The largest number of stored bytes of a strip or tile: libtiff holds one's at a time.
int64_t largestStoredPiece(TIFF* tiff)
{
    uint32_t pieces = TIFFIsTiled(tiff) ? TIFFNumberOfTiles(tiff) : TIFFNumberOfStrips(tiff);
    int64_t largest = 0;
    for (uint32_t i = 0; i < pieces; ++i)
        largest = std::max(largest, int64_t(TIFFGetStrileByteCount(tiff, i)));
    return largest;
}

// Bands are shared out to helper threads only for a small target, whose sums every thread keeps
// whole (a preview's are about a megabyte).
constexpr int64_t largestSharedShrinkBytes = int64_t(8) << 20;
constexpr int64_t largestBandBytes = int64_t(64) << 20;

} // namespace

bool RowTIFFDecoder::readSize(const std::string& path, int& width, int& height)
{
    std::string message;
    TIFFHandle tiff = openTIFFHandle(path, message);
    return tiff && imageSize(tiff.get(), width, height);
}

bool RowTIFFDecoder::declaredDataFits(TIFF* tiff)
{
    int64_t length = fileLength(tiff);
    uint32_t pieces = TIFFNumberOfStrips(tiff);
    if (TIFFIsTiled(tiff))
        pieces = TIFFNumberOfTiles(tiff);
    // Each piece beyond the first takes at least two bytes of the file for its offset.
    if (length < 0 || pieces == 0 || int64_t(pieces) > length / 2 + 1) {
        m_error = "the TIFF data is damaged: it declares more strips than the file holds";
        return false;
    }
    int64_t stored = 0;
    for (uint32_t i = 0; i < pieces; ++i) {
        auto offset = int64_t(TIFFGetStrileOffset(tiff, i));
        auto bytes = int64_t(TIFFGetStrileByteCount(tiff, i));
        if (offset < 0 || bytes < 0 || offset > length || bytes > length - offset) {
            m_error = "the TIFF data is damaged: its strips lie past the end of the file";
            return false;
        }
        stored += bytes;
    }
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    uint16_t planar = PLANARCONFIG_CONTIG, samples = 1;
    uint32_t rows = 0;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &rows);
    int64_t planes = planar == PLANARCONFIG_SEPARATE ? samples : 1;
    // Tiles are all of one size; strips hold the rows, each plane its own.
    int64_t pixelBytes = TIFFIsTiled(tiff) ? TIFFTileSize64(tiff) * int64_t(pieces) : TIFFVStripSize64(tiff, rows) * planes;
    int64_t expansion = largestExpansion(compression);
    if (pixelBytes <= 0 || (expansion > 0 && pixelBytes > stored * expansion)) {
        m_error = "the TIFF data is damaged: its strips hold too few bytes for the pixels it declares";
        return false;
    }
    return true;
}

bool RowTIFFDecoder::fitsAt(int width, int height)
{
    std::string message;
    TIFFHandle tiff = openTIFFHandle(m_path, message);
    if (!tiff) {
        m_error = "the TIFF file cannot be read: " + (message.empty() ? std::string("no image directory") : message);
        return false;
    }
    int sourceWidth = 0, sourceHeight = 0;
    if (!imageSize(tiff.get(), sourceWidth, sourceHeight)) {
        m_error = "the TIFF image has no pixels";
        return false;
    }
    int64_t shrinking = RowShrinker::workingBytes(sourceWidth, sourceHeight, width, height, true);
    m_tooLarge = shrinking > DecodeMemoryBudget::largestDecodeBytes;
    if (m_tooLarge) {
        m_error = "the TIFF is too large to decode at this size: shrinking it needs " + std::to_string(shrinking >> 20)
            + " MB of working memory";
        return false;
    }
    return declaredDataFits(tiff.get());
}

// Strips are read a row at a time, so that a decode holds a strip's stored bytes and a row,
// not its decoded pixels.
bool RowTIFFDecoder::decodeScanlines(TIFF* tiff, const TIFFSampleLayout& layout, uint32_t* pixels, int width, int height,
    std::string& message)
{
    int sourceWidth = 0, sourceHeight = 0;
    if (!imageSize(tiff, sourceWidth, sourceHeight)) {
        m_error = "the TIFF image has no pixels";
        return false;
    }
    int64_t rowBytes = TIFFScanlineSize64(tiff);
    int64_t needed = rowBytes + int64_t(sourceWidth) * 4 + largestStoredPiece(tiff);
    auto working = reserve(needed + RowShrinker::workingBytes(sourceWidth, sourceHeight, width, height, true), rowBytes > 0);
    if (!working)
        return false;
    std::vector<uint8_t> row(static_cast<size_t>(rowBytes));
    std::vector<uint8_t> rgba(size_t(sourceWidth) * 4);
    scratch.shrinker.start(sourceWidth, sourceHeight, pixels, width, height, true, true);
    for (int y = 0; y < sourceHeight; ++y) {
        if (TIFFReadScanline(tiff, row.data(), uint32_t(y), 0) < 0) {
            m_error = "the TIFF data is damaged: " + (message.empty() ? std::string("a row cannot be read") : message);
            return false;
        }
        layout.toStraightRGBA(row.data(), sourceWidth, rgba.data());
        scratch.shrinker.addRow(y, rgba.data());
    }
    scratch.shrinker.finish();
    return true;
}

// Bands are read in turns by this thread and by helpers (TIFFBandHelpers) where the target is
// small; a small file's bands, or a large target's, are read on this thread alone.
bool RowTIFFDecoder::decodeBands(TIFF* tiff, const TIFFBands& bands, uint32_t* pixels, int width, int height,
    std::string& message)
{
    int sourceWidth = 0, sourceHeight = 0;
    imageSize(tiff, sourceWidth, sourceHeight);
    bool same = sourceWidth == width && sourceHeight == height;
    int64_t sharedShrink = RowShrinker::workingBytes(sourceWidth, sourceHeight, width, height, false);
    bool shared = !same && sharedShrink <= largestSharedShrinkBytes && bands.count() >= 4;
    int64_t shrinking = shared ? sharedShrink : RowShrinker::workingBytes(sourceWidth, sourceHeight, width, height, true);
    auto working = reserve(bands.workingBytes() + shrinking, true);
    if (!working)
        return false;
    struct Running {
        Running() { ++TIFFBandHelpers::decodesRunning; }
        ~Running() { --TIFFBandHelpers::decodesRunning; }
    } running;
    scratch.shrinker.start(sourceWidth, sourceHeight, pixels, width, height, true, !shared);
    if (!shared) {
        int next = 0;
        if (!bands.shrink(tiff, [&] { return next++; }, scratch.shrinker, message, m_error))
            return false;
        scratch.shrinker.finish();
        return true;
    }
    TIFFBandHelpers helpers(bands, TIFFFileno(tiff), { sourceWidth, sourceHeight, pixels, width, height },
        bands.workingBytes() + shrinking);
    bool read = bands.shrink(tiff, [&] { return helpers.nextBand(); }, scratch.shrinker, message, m_error);
    if (!read)
        helpers.stop();
    std::string failure;
    bool helped = helpers.joinInto(scratch.shrinker, failure);
    if (read && !helped)
        m_error = failure;
    if (!read || !helped)
        return false;
    scratch.shrinker.finish();
    return true;
}

// Reserves a decode's working memory, or fails when it is larger than a decode may take (a few
// bytes of file may declare a strip or tile of gigabytes).
std::unique_ptr<DecodeMemoryBudget::Reservation> RowTIFFDecoder::reserve(int64_t total, bool sized)
{
    if (!sized || total > DecodeMemoryBudget::largestDecodeBytes) {
        m_error = "the TIFF is too large to decode: a strip needs " + std::to_string(total >> 20) + " MB of working memory";
        return nullptr;
    }
    return std::make_unique<DecodeMemoryBudget::Reservation>(DecodeMemoryBudget::shared(), total);
}

RowTIFFDecoder::RowTIFFDecoder(std::string path)
    : m_path(std::move(path))
{
}

bool RowTIFFDecoder::decodeInto(uint32_t* pixels, int width, int height)
{
    m_orientation = 0;
    std::string message;
    TIFFHandle tiff = openTIFFHandle(m_path, message);
    if (!tiff) {
        m_error = "the TIFF file cannot be read: " + (message.empty() ? std::string("no image directory") : message);
        return false;
    }
    // Tiles that cannot be read as bands go through libtiff's conversion, which reads them too.
    TIFFSampleLayout layout;
    TIFFBands sampleBands;
    if (layout.read(tiff.get()) && sampleBands.read(tiff.get(), layout, largestBandBytes))
        return decodeBands(tiff.get(), sampleBands, pixels, width, height, message);
    if (layout.read(tiff.get()) && !TIFFIsTiled(tiff.get()))
        return decodeScanlines(tiff.get(), layout, pixels, width, height, message);
    char reason[1024] = "";
    TIFFRGBAImage image;
    if (!TIFFRGBAImageOK(tiff.get(), reason) || !TIFFRGBAImageBegin(&image, tiff.get(), 1, reason)) {
        m_error = std::string("the TIFF image cannot be decoded: ") + reason;
        return false;
    }
    image.req_orientation = ORIENTATION_TOPLEFT;
    auto sourceWidth = int(image.width), sourceHeight = int(image.height);
    if (sourceWidth <= 0 || sourceHeight <= 0) {
        TIFFRGBAImageEnd(&image);
        m_error = "the TIFF image has no pixels";
        return false;
    }
    // A band is what the file stores together: a strip, or a row of tiles.
    uint32_t bandRows = 0;
    if (TIFFIsTiled(tiff.get()))
        TIFFGetField(tiff.get(), TIFFTAG_TILELENGTH, &bandRows);
    else
        TIFFGetFieldDefaulted(tiff.get(), TIFFTAG_ROWSPERSTRIP, &bandRows);
    bandRows = std::clamp<uint32_t>(bandRows, 1, uint32_t(sourceHeight));
    int bands = int((uint32_t(sourceHeight) + bandRows - 1) / bandRows);
    bool flipped = bottomUp(image.orientation);

    // The band's pixels, and libtiff's buffers of one strip or tile: its stored bytes and its samples.
    int64_t bandBytes = int64_t(sourceWidth) * bandRows * 4;
    int64_t pieceBytes = TIFFIsTiled(tiff.get()) ? TIFFTileSize64(tiff.get()) : TIFFStripSize64(tiff.get());
    // A few bytes of file may declare a strip of gigabytes, or so many rows that the shrinker's
    // tables alone would take them.
    int64_t needed = bandBytes + 2 * pieceBytes + RowShrinker::workingBytes(sourceWidth, sourceHeight, width, height, true);
    if (needed > DecodeMemoryBudget::largestDecodeBytes) {
        TIFFRGBAImageEnd(&image);
        m_error = "the TIFF is too large to decode: a strip needs " + std::to_string(needed >> 20) + " MB of working memory";
        return false;
    }
    DecodeMemoryBudget::Reservation working(DecodeMemoryBudget::shared(), needed);
    scratch.band.resize(size_t(sourceWidth) * bandRows);
    scratch.shrinker.start(sourceWidth, sourceHeight, pixels, width, height, true, true);
    bool read = true;
    for (int i = 0; read && i < bands; ++i) {
        // Bottom up, the last band holds the top rows.
        int band = flipped ? bands - 1 - i : i;
        auto first = uint32_t(band) * bandRows;
        uint32_t rows = std::min(bandRows, uint32_t(sourceHeight) - first);
        image.row_offset = int(first);
        image.col_offset = 0;
        read = TIFFRGBAImageGet(&image, scratch.band.data(), uint32_t(sourceWidth), rows) != 0;
        int top = flipped ? sourceHeight - int(first + rows) : int(first);
        auto* bytes = reinterpret_cast<uint8_t*>(scratch.band.data());
        for (uint32_t row = 0; read && row < rows; ++row) {
            uint8_t* rgba = bytes + size_t(row) * size_t(sourceWidth) * 4;
            TIFFSampleLayout::unpremultiply(rgba, size_t(sourceWidth));
            scratch.shrinker.addRow(top + int(row), rgba);
        }
    }
    TIFFRGBAImageEnd(&image);
    if (!read) {
        m_error = "the TIFF data is damaged: " + (message.empty() ? std::string("a strip cannot be read") : message);
        return false;
    }
    scratch.shrinker.finish();
    m_orientation = orientationLeft(tiff.get());
    return true;
}

} // namespace orvel
