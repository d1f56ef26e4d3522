#include "platform/linux/RowTIFFDecoder.h"

#include "platform/linux/DecodeMemoryBudget.h"
#include "platform/linux/RowShrinker.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string>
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

} // namespace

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
    // A few bytes of file may declare a strip of gigabytes.
    if (bandBytes + 2 * pieceBytes > DecodeMemoryBudget::largestDecodeBytes) {
        TIFFRGBAImageEnd(&image);
        m_error = "the TIFF is too large to decode: a strip needs "
            + std::to_string((bandBytes + 2 * pieceBytes) >> 20) + " MB of working memory";
        return false;
    }
    DecodeMemoryBudget::Reservation working(DecodeMemoryBudget::shared(),
        bandBytes + 2 * pieceBytes + RowShrinker::workingBytes(sourceWidth, sourceHeight, width, height, true));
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
