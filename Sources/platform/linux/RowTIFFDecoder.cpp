#include "platform/linux/RowTIFFDecoder.h"

#include "platform/linux/DecodeMemoryBudget.h"
#include "platform/linux/RowShrinker.h"

#include <tiffio.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <cstdarg>
#include <cstdio>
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

// The first error of the file's handle, for the caller (the library's default prints it).
int keepError(TIFF*, void* data, const char* module, const char* format, va_list arguments)
{
    auto* message = static_cast<std::string*>(data);
    if (message->empty()) {
        char text[512];
        std::vsnprintf(text, sizeof text, format, arguments);
        *message = module ? std::string(module) + ": " + text : text;
    }
    return 1;
}

int ignoreWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TIFFCloser {
    void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using TIFFPointer = std::unique_ptr<TIFF, TIFFCloser>;

TIFFPointer open(const std::string& path, std::string& message)
{
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, keepError, &message);
    TIFFOpenOptionsSetWarningHandlerExtR(options, ignoreWarning, nullptr);
    // Read, not mapped: a file cut while mapped would end the process.
    TIFFPointer tiff(TIFFOpenExt(path.c_str(), "rm", options));
    TIFFOpenOptionsFree(options);
    return tiff;
}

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

// libtiff gives R, G, B, A bytes with the colours multiplied by the alpha; the target's alpha
// is straight.
void unpremultiply(uint8_t* rgba, size_t count)
{
    for (size_t i = 0; i < count; ++i, rgba += 4) {
        unsigned alpha = rgba[3];
        if (alpha == 255)
            continue;
        for (int c = 0; c < 3; ++c)
            rgba[c] = alpha ? uint8_t(std::min(255u, (rgba[c] * 255u + alpha / 2) / alpha)) : 0;
    }
}

// How one strip of a whole picture is stored, when it can be read a row at a time and its
// samples taken as they are: 8 or 16-bit grey or RGB, each with an alpha or none, in the order
// of the rows shown. Others (palettes, YCbCr, JPEG, turned) go through libtiff's conversion.
struct ScanlineLayout {
    int samples { 0 };
    int bits { 0 };
    bool grey { false };
    bool alpha { false };
    bool premultiplied { false };
};

bool scanlineLayout(TIFF* tiff, ScanlineLayout& layout)
{
    uint16_t photometric = 0, bits = 0, samples = 0, planar = 0, compression = 0, format = 0, orientation = 0;
    uint16_t extraCount = 0;
    uint16_t* extra = nullptr;
    if (TIFFIsTiled(tiff) || TIFFNumberOfStrips(tiff) != 1 || !TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &photometric))
        return false;
    TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &compression);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &format);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_ORIENTATION, &orientation);
    TIFFGetFieldDefaulted(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extra);
    layout.grey = photometric == PHOTOMETRIC_MINISBLACK;
    int colours = layout.grey ? 1 : 3;
    bool plain = (layout.grey || photometric == PHOTOMETRIC_RGB) && (bits == 8 || bits == 16)
        && planar == PLANARCONFIG_CONTIG && format == SAMPLEFORMAT_UINT && orientation == ORIENTATION_TOPLEFT
        && compression != COMPRESSION_JPEG && compression != COMPRESSION_OJPEG;
    if (!plain || samples < colours || samples > colours + 1 || extraCount != samples - colours)
        return false;
    layout.alpha = extraCount == 1;
    if (layout.alpha && extra[0] != EXTRASAMPLE_ASSOCALPHA && extra[0] != EXTRASAMPLE_UNASSALPHA)
        return false;
    layout.premultiplied = layout.alpha && extra[0] == EXTRASAMPLE_ASSOCALPHA;
    layout.samples = samples;
    layout.bits = bits;
    return true;
}

// As libtiff's conversion takes 16-bit samples to 8.
uint8_t sampleByte(const uint8_t* row, int bits, size_t index)
{
    if (bits == 8)
        return row[index];
    uint16_t value;
    std::memcpy(&value, row + index * 2, 2);
    return uint8_t((unsigned(value) + 128) / 257);
}

void toRGBA(const uint8_t* row, const ScanlineLayout& layout, int width, uint8_t* rgba)
{
    for (int x = 0; x < width; ++x, rgba += 4) {
        size_t first = size_t(x) * size_t(layout.samples);
        int colours = layout.grey ? 1 : 3;
        for (int c = 0; c < 3; ++c)
            rgba[c] = sampleByte(row, layout.bits, first + size_t(layout.grey ? 0 : c));
        rgba[3] = layout.alpha ? sampleByte(row, layout.bits, first + size_t(colours)) : 255;
    }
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

} // namespace

bool RowTIFFDecoder::readSize(const std::string& path, int& width, int& height)
{
    std::string message;
    TIFFPointer tiff = open(path, message);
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
    TIFFPointer tiff = open(m_path, message);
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
    if (shrinking > DecodeMemoryBudget::largestDecodeBytes) {
        m_error = "the TIFF is too large to decode at this size: shrinking it needs " + std::to_string(shrinking >> 20)
            + " MB of working memory";
        return false;
    }
    return declaredDataFits(tiff.get());
}

// A picture stored in one compressed strip is read a row at a time, so that it holds the
// strip's stored bytes and a row, not its decoded pixels.
bool RowTIFFDecoder::decodeScanlines(TIFF* tiff, uint32_t* pixels, int width, int height, std::string& message)
{
    ScanlineLayout layout;
    scanlineLayout(tiff, layout);
    uint32_t sourceWidth = 0, sourceHeight = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &sourceWidth);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &sourceHeight);
    if (sourceWidth == 0 || sourceHeight == 0 || sourceWidth > uint32_t(INT32_MAX) || sourceHeight > uint32_t(INT32_MAX)) {
        m_error = "the TIFF image has no pixels";
        return false;
    }
    int64_t rowBytes = TIFFScanlineSize64(tiff);
    int64_t storedBytes = int64_t(TIFFGetStrileByteCount(tiff, 0));
    int64_t needed = rowBytes + int64_t(sourceWidth) * 4 + storedBytes;
    int64_t shrinking = RowShrinker::workingBytes(int(sourceWidth), int(sourceHeight), width, height, true);
    if (rowBytes <= 0 || needed + shrinking > DecodeMemoryBudget::largestDecodeBytes) {
        m_error = "the TIFF is too large to decode: a strip needs " + std::to_string((needed + shrinking) >> 20)
            + " MB of working memory";
        return false;
    }
    DecodeMemoryBudget::Reservation working(DecodeMemoryBudget::shared(), needed + shrinking);
    std::vector<uint8_t> row(static_cast<size_t>(rowBytes));
    scratch.band.resize(sourceWidth);
    auto* rgba = reinterpret_cast<uint8_t*>(scratch.band.data());
    scratch.shrinker.start(int(sourceWidth), int(sourceHeight), pixels, width, height, true, true);
    for (uint32_t y = 0; y < sourceHeight; ++y) {
        if (TIFFReadScanline(tiff, row.data(), y, 0) < 0) {
            m_error = "the TIFF data is damaged: " + (message.empty() ? std::string("a row cannot be read") : message);
            return false;
        }
        toRGBA(row.data(), layout, int(sourceWidth), rgba);
        if (layout.premultiplied)
            unpremultiply(rgba, sourceWidth);
        scratch.shrinker.addRow(int(y), rgba);
    }
    scratch.shrinker.finish();
    return true;
}

RowTIFFDecoder::RowTIFFDecoder(std::string path)
    : m_path(std::move(path))
{
}

bool RowTIFFDecoder::decodeInto(uint32_t* pixels, int width, int height)
{
    m_orientation = 0;
    std::string message;
    TIFFPointer tiff = open(m_path, message);
    if (!tiff) {
        m_error = "the TIFF file cannot be read: " + (message.empty() ? std::string("no image directory") : message);
        return false;
    }
    ScanlineLayout layout;
    if (scanlineLayout(tiff.get(), layout))
        return decodeScanlines(tiff.get(), pixels, width, height, message);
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
            unpremultiply(rgba, size_t(sourceWidth));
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
