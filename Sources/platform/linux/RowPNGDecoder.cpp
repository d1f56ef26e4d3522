#include "platform/linux/RowPNGDecoder.h"

#include "platform/linux/DecodeMemoryBudget.h"
#include "platform/linux/PNGChunkWalk.h"
#include "platform/linux/RowShrinker.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace orvel {

namespace {

// The row and the shrinker's sums, kept by each worker thread from file to file.
struct Scratch {
    std::vector<uint8_t> row;
    RowShrinker shrinker;
};
thread_local Scratch scratch;

// What one decode shares with libpng's callbacks. Not on the stack of the calls the library's
// error jump leaves.
struct Decode {
    FILE* file { nullptr };
    uint32_t* out { nullptr };
    int width { 0 }, height { 0 };
    bool ranOut { false };
    bool tooLarge { false };
    int rowsGiven { 0 };
    int64_t reserved { 0 };
    char message[256] {};
    // An interlaced file whose passes would take more summed into the target than its whole
    // picture takes: the library's interlace handling puts them together here first.
    std::vector<uint8_t> whole;
    int sourceWidth { 0 }, sourceHeight { 0 };
    bool alpha { false };
};

void shrinkWhole(Decode& decode)
{
    scratch.shrinker.start(decode.sourceWidth, decode.sourceHeight, decode.out, decode.width, decode.height, decode.alpha, true);
    for (int y = 0; y < decode.sourceHeight; ++y)
        scratch.shrinker.addRow(y, decode.whole.data() + size_t(y) * size_t(decode.sourceWidth) * 4);
    scratch.shrinker.finish();
}

void readBytes(png_structp png, png_bytep data, size_t length)
{
    auto* decode = static_cast<Decode*>(png_get_io_ptr(png));
    if (fread(data, 1, length, decode->file) == length)
        return;
    if (ferror(decode->file))
        png_error(png, "the file cannot be read");
    decode->ranOut = true;
    png_error(png, "the file ends early");
}

[[noreturn]] void leaveOnError(png_structp png, png_const_charp message)
{
    auto* decode = static_cast<Decode*>(png_get_error_ptr(png));
    std::snprintf(decode->message, sizeof decode->message, "%s", message ? message : "");
    png_longjmp(png, 1);
}

void ignoreWarning(png_structp, png_const_charp) { }

// The desktop's PNG loader's conversions, then a filler byte for opaque pixels: 8-bit RGBA.
bool convertToRGBA(png_structp png, png_infop info)
{
    png_uint_32 width, height;
    int bitDepth, colourType, interlace, compression, filter;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colourType, &interlace, &compression, &filter);
    bool transparencyChunk = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (colourType == PNG_COLOR_TYPE_PALETTE && bitDepth <= 8)
        png_set_expand(png);
    else if (colourType == PNG_COLOR_TYPE_GRAY && bitDepth < 8)
        png_set_expand(png);
    else if (transparencyChunk)
        png_set_expand(png);
    else if (bitDepth < 8)
        png_set_packing(png);
    if (bitDepth == 16)
        png_set_strip_16(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    bool alpha = (colourType & PNG_COLOR_MASK_ALPHA) != 0 || transparencyChunk;
    if (!alpha)
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(png, info);
    if (png_get_channels(png, info) != 4 || png_get_bit_depth(png, info) != 8)
        png_error(png, "unexpected pixel layout");
    return alpha;
}

// Every call into libpng that may jump out on an error; only plain locals.
void readPicture(png_structp png, png_infop info, Decode& decode)
{
    png_read_info(png, info);
    auto sourceWidth = int(png_get_image_width(png, info)), sourceHeight = int(png_get_image_height(png, info));
    bool interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
    int64_t wholeBytes = int64_t(sourceWidth) * sourceHeight * 4;
    bool passesTogether =
        interlaced && RowShrinker::workingBytes(sourceWidth, sourceHeight, decode.width, decode.height, false) > wholeBytes;
    if (passesTogether) {
        decode.tooLarge = wholeBytes > DecodeMemoryBudget::largestDecodeBytes;
        if (decode.tooLarge)
            png_error(png, "too large");
        png_set_interlace_handling(png);
    }
    bool alpha = convertToRGBA(png, info);
    decode.sourceWidth = sourceWidth, decode.sourceHeight = sourceHeight, decode.alpha = alpha;
    int64_t working = RowPNGDecoder::workingBytes(sourceWidth, sourceHeight, decode.width, decode.height, interlaced);
    // A header of a few bytes may declare so many pixels that the sums of a target near their
    // size, or the shrinker's tables, would take gigabytes.
    decode.tooLarge = working > DecodeMemoryBudget::largestDecodeBytes;
    if (decode.tooLarge)
        png_error(png, "too large");
    decode.reserved = working;
    DecodeMemoryBudget::shared().reserve(decode.reserved);
    if (passesTogether) {
        decode.whole.assign(size_t(wholeBytes), 0);
        for (int pass = 0; pass < PNG_INTERLACE_ADAM7_PASSES; ++pass)
            for (int y = 0; y < sourceHeight; ++y, ++decode.rowsGiven)
                png_read_row(png, decode.whole.data() + size_t(y) * size_t(sourceWidth) * 4, nullptr);
        shrinkWhole(decode);
        return;
    }
    scratch.row.resize(size_t(sourceWidth) * 4);
    scratch.shrinker.start(sourceWidth, sourceHeight, decode.out, decode.width, decode.height, alpha, !interlaced);
    uint8_t* row = scratch.row.data();
    if (!interlaced) {
        for (int y = 0; y < sourceHeight; ++y, ++decode.rowsGiven) {
            png_read_row(png, row, nullptr);
            scratch.shrinker.addRow(y, row);
        }
        scratch.shrinker.finish();
        return;
    }
    // Without the library's interlace handling, each pass comes as the small picture it is.
    for (int pass = 0; pass < 7; ++pass) {
        auto columns = int(PNG_PASS_COLS(png_uint_32(sourceWidth), pass));
        auto rows = int(PNG_PASS_ROWS(png_uint_32(sourceHeight), pass));
        if (columns == 0 || rows == 0)
            continue;
        for (int i = 0; i < rows; ++i, ++decode.rowsGiven) {
            png_read_row(png, row, nullptr);
            scratch.shrinker.addPixels(int(PNG_ROW_FROM_PASS_ROW(png_uint_32(i), pass)), row,
                int(PNG_PASS_START_COL(pass)), 1 << PNG_PASS_COL_SHIFT(pass), columns);
        }
    }
    scratch.shrinker.finish();
}

bool readGuarded(png_structp png, png_infop info, Decode& decode)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    readPicture(png, info, decode);
    return true;
}

struct FileCloser {
    void operator()(FILE* file) const { fclose(file); }
};

// Deflate's largest expansion: 258 bytes from a code of a bit or two.
constexpr int64_t largestInflation = 1032;

} // namespace

RowPNGDecoder::RowPNGDecoder(std::string path)
    : m_path(std::move(path))
{
}

int64_t RowPNGDecoder::workingBytes(int sourceWidth, int sourceHeight, int width, int height, bool interlaced)
{
    // The row given out, and libpng's own row and the one before it, filters being relative.
    int64_t rows = 3 * int64_t(sourceWidth) * 8;
    int64_t inOrder = RowShrinker::workingBytes(sourceWidth, sourceHeight, width, height, true);
    if (!interlaced)
        return rows + inOrder;
    int64_t whole = int64_t(sourceWidth) * sourceHeight * 4;
    int64_t summed = RowShrinker::workingBytes(sourceWidth, sourceHeight, width, height, false);
    return rows + (summed > whole ? whole + inOrder : summed);
}

bool RowPNGDecoder::fitsAt(int width, int height)
{
    // The signature, then the header chunk: its length, type, width, height, depth, colour
    // type, compression, filter and interlace method.
    std::unique_ptr<FILE, FileCloser> file(fopen(m_path.c_str(), "rb"));
    unsigned char head[33];
    if (!file || fread(head, 1, sizeof head, file.get()) != sizeof head || std::memcmp(head + 12, "IHDR", 4) != 0) {
        m_error = "the PNG file has no header";
        return false;
    }
    auto bigEndian = [&](int at) { return uint32_t(head[at]) << 24 | uint32_t(head[at + 1]) << 16 | uint32_t(head[at + 2]) << 8 | head[at + 3]; };
    uint32_t sourceWidth = bigEndian(16), sourceHeight = bigEndian(20);
    if (sourceWidth == 0 || sourceHeight == 0 || sourceWidth > uint32_t(INT32_MAX) || sourceHeight > uint32_t(INT32_MAX)) {
        m_error = "the PNG image has no pixels";
        return false;
    }
    int64_t working = workingBytes(int(sourceWidth), int(sourceHeight), width, height, head[28] != 0);
    m_tooLarge = working > DecodeMemoryBudget::largestDecodeBytes;
    if (m_tooLarge) {
        m_error = "the PNG is too large to decode at this size: it needs " + std::to_string(working >> 20)
            + " MB of working memory";
        return false;
    }
    // Each row of samples and its filter byte come out of the image data, which deflate
    // expands at most about a thousand times.
    int channels = head[25] == 2 ? 3 : head[25] == 4 ? 2 : head[25] == 6 ? 4 : 1;
    int64_t rowBytes = (int64_t(sourceWidth) * channels * head[24] + 7) / 8 + 1;
    int64_t imageData = PNGChunkWalk::of(m_path).imageDataBytes;
    if (imageData == 0) {
        m_error = "the PNG data ends before the image data";
        return false;
    }
    if (int64_t(sourceHeight) * rowBytes > imageData * largestInflation + largestInflation) {
        m_error = "the PNG data is damaged: its image data is far too short for the pixels it declares";
        return false;
    }
    return true;
}

bool RowPNGDecoder::decodeInto(uint32_t* pixels, int width, int height)
{
    m_truncated = false;
    m_error.clear();
    std::unique_ptr<FILE, FileCloser> file(fopen(m_path.c_str(), "rb"));
    if (!file) {
        m_error = std::string("the file cannot be opened: ") + std::strerror(errno);
        return false;
    }
    Decode decode;
    decode.file = file.get();
    decode.out = pixels;
    decode.width = width;
    decode.height = height;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &decode, leaveOnError, ignoreWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        m_error = "the PNG reader cannot start";
        return false;
    }
    png_set_read_fn(png, &decode, readBytes);
    bool finished = readGuarded(png, info, decode);
    png_destroy_read_struct(&png, &info, nullptr);
    DecodeMemoryBudget::shared().release(decode.reserved);
    if (finished)
        return true;
    if (decode.ranOut && decode.rowsGiven > 0) {
        if (decode.whole.empty())
            scratch.shrinker.finish();
        else
            shrinkWhole(decode);
        m_truncated = true;
        m_error = "the PNG data ends early: the file is truncated";
        return true;
    }
    if (decode.tooLarge)
        m_error = "the PNG is too large to decode at this size";
    else
        m_error = decode.ranOut ? "the PNG data ends before the image data"
                                : std::string("the PNG data is damaged: ") + decode.message;
    return false;
}

} // namespace orvel
