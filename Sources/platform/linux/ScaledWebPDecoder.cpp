/*
 * Decodes a still WebP file into the caller's buffer of 32-bit words. decodeInto first learns
 * size, coding and file length from the header, has the working memory checked against the limit,
 * reserves it, and only then reads the whole file and feeds it to libwebp's incremental decoder.
 * fitsAt runs just the first two of these steps. A step that fails leaves its reason in m_error.
 */
#include "platform/linux/ScaledWebPDecoder.h"

#include "platform/linux/DecodeMemoryBudget.h"

#include <webp/decode.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/stat.h>

namespace orvel {

namespace {

// unique_ptr calls its deleter only for a non-null pointer, so a failed fopen never reaches
// fclose.
struct FileCloser {
    void operator()(FILE* file) const { fclose(file); }
};

// The header's features fit in the first chunks: the file header, VP8X and the image's own.
constexpr size_t headerBytes = 64;

bool featuresOf(const uint8_t* bytes, size_t size, WebPBitstreamFeatures& features)
{
    return WebPGetFeatures(bytes, size, &features) == VP8_STATUS_OK && features.width > 0 && features.height > 0;
}

// libwebp refers to the input bytes and the config without copying them, so decodeInto declares
// this after both: it is then destroyed first, on every return.
struct IncrementalDecoder {
    WebPIDecoder* decoder { nullptr };
    ~IncrementalDecoder()
    {
        if (decoder)
            WebPIDelete(decoder);
    }
};

} // namespace

ScaledWebPDecoder::ScaledWebPDecoder(std::string path)
    : m_path(std::move(path))
{
}

bool ScaledWebPDecoder::readSize(const std::string& path, int& width, int& height)
{
    std::unique_ptr<FILE, FileCloser> file(fopen(path.c_str(), "rb"));
    uint8_t head[headerBytes];
    size_t read = file ? fread(head, 1, sizeof head, file.get()) : 0;
    WebPBitstreamFeatures features;
    // libwebp also accepts a bare VP8 stream without the RIFF container, so both tags are compared
    // here; the twelve bytes are the tag, a length and the second tag.
    if (read < 12 || std::memcmp(head, "RIFF", 4) != 0 || std::memcmp(head + 8, "WEBP", 4) != 0
        || !featuresOf(head, read, features) || features.has_animation)
        return false;
    width = features.width;
    height = features.height;
    return true;
}

// For a 4000 x 3000 source at width 400 the rows come to 320,000 + 12,800 bytes; on top of the
// file, lossless adds 48,000,000, lossy with alpha 12,000,000 and plain lossy nothing.
int64_t ScaledWebPDecoder::workingBytes(int64_t fileBytes, int sourceWidth, int sourceHeight, int width, Coding coding)
{
    // libwebp's rows: a lossless picture's cache of 16 rows of words, a lossy one's macroblock
    // rows of its planes; the rescaler's rows of the target.
    int64_t rows = int64_t(sourceWidth) * 4 * 20 + int64_t(width) * 4 * 8;
    int64_t pixels = int64_t(sourceWidth) * sourceHeight;
    int64_t whole = coding == Coding::lossless ? pixels * 4 : coding == Coding::lossyWithAlpha ? pixels : 0;
    return fileBytes + rows + whole;
}

bool ScaledWebPDecoder::readHeader(Header& header)
{
    std::unique_ptr<FILE, FileCloser> file(fopen(m_path.c_str(), "rb"));
    struct stat status {};
    if (!file || fstat(fileno(file.get()), &status) != 0) {
        m_error = std::string("the WebP file cannot be opened: ") + std::strerror(errno);
        return false;
    }
    uint8_t head[headerBytes];
    size_t read = fread(head, 1, sizeof head, file.get());
    WebPBitstreamFeatures features;
    if (!featuresOf(head, read, features) || features.has_animation) {
        m_error = "the WebP file has no still picture header";
        return false;
    }
    header.width = features.width;
    header.height = features.height;
    // Format 2 is libwebp's lossless coding. It is tested before alpha because lossless words
    // already hold theirs, with no separate plane to count.
    header.coding = features.format == 2 ? Coding::lossless : features.has_alpha ? Coding::lossyWithAlpha : Coding::lossy;
    header.fileBytes = int64_t(status.st_size);
    return true;
}

bool ScaledWebPDecoder::fitsAt(int width, int height)
{
    Header header;
    return readHeader(header) && fits(header, width, height);
}

bool ScaledWebPDecoder::fits(const Header& header, int width, int height)
{
    // Cleared first, so that a bad target size is not mistaken for a picture over the limit.
    m_tooLarge = false;
    if (width <= 0 || height <= 0) {
        m_error = "no size to decode at";
        return false;
    }
    int64_t working = workingBytes(header.fileBytes, header.width, header.height, width, header.coding);
    if (working <= DecodeMemoryBudget::largestDecodeBytes)
        return true;
    m_tooLarge = true;
    m_error = "the WebP picture is too large to decode: its " + std::to_string(header.width) + " x "
        + std::to_string(header.height) + " pixels need " + std::to_string(working >> 20) + " MB";
    return false;
}

bool ScaledWebPDecoder::readFile(std::vector<uint8_t>& bytes)
{
    std::unique_ptr<FILE, FileCloser> file(fopen(m_path.c_str(), "rb"));
    struct stat status {};
    if (!file || fstat(fileno(file.get()), &status) != 0) {
        m_error = std::string("the WebP file cannot be opened: ") + std::strerror(errno);
        return false;
    }
    bytes.resize(size_t(status.st_size));
    if (fread(bytes.data(), 1, bytes.size(), file.get()) != bytes.size()) {
        m_error = "the WebP file could not be read whole";
        return false;
    }
    return true;
}

bool ScaledWebPDecoder::decodeInto(uint32_t* pixels, int width, int height)
{
    m_truncated = false;
    Header header;
    if (!readHeader(header) || !fits(header, width, height))
        return false;
    // Declared ahead of the file bytes and the decoder, so the reservation outlives both.
    DecodeMemoryBudget::Reservation working(DecodeMemoryBudget::shared(),
        workingBytes(header.fileBytes, header.width, header.height, width, header.coding));
    std::vector<uint8_t> bytes;
    if (!readFile(bytes))
        return false;

    WebPDecoderConfig config;
    // Fails when the library's ABI differs from that of the headers compiled against.
    if (!WebPInitDecoderConfig(&config)) {
        m_error = "the installed libwebp does not match";
        return false;
    }
    if (width != header.width || height != header.height) {
        config.options.use_scaling = 1;
        config.options.scaled_width = width;
        config.options.scaled_height = height;
    }
    // B, G, R, A bytes are the native A, R, G, B word on a little-endian processor.
    config.output.colorspace = MODE_BGRA;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = reinterpret_cast<uint8_t*>(pixels);
    // The stride is in bytes and leaves no gap between rows: a 400 x 300 target has rows of 1,600
    // bytes and needs 480,000 in all.
    config.output.u.RGBA.stride = width * 4;
    config.output.u.RGBA.size = size_t(width) * size_t(height) * 4;
    // Rows the decoder never reaches stay zero, which is transparent. The buffer's old content is
    // therefore lost even when the decode then fails.
    std::memset(pixels, 0, config.output.u.RGBA.size);

    // Incremental, so that a file cut short gives the rows it holds.
    IncrementalDecoder incremental;
    incremental.decoder = WebPIDecode(nullptr, 0, &config);
    if (!incremental.decoder) {
        m_error = "the WebP decoder could not be made";
        return false;
    }
    // The whole file goes in at once, so a suspended status means that the data ran out.
    VP8StatusCode status = WebPIUpdate(incremental.decoder, bytes.data(), bytes.size());
    if (status == VP8_STATUS_OK)
        return true;
    int lastRow = 0;
    // lastRow counts rows of the scaled output, hence the comparison with height in the message.
    if (status == VP8_STATUS_SUSPENDED && WebPIDecGetRGB(incremental.decoder, &lastRow, nullptr, nullptr, nullptr)
        && lastRow > 0) {
        m_truncated = true;
        m_error = "the WebP file is cut short: " + std::to_string(lastRow) + " of " + std::to_string(height)
            + " rows decoded";
        // Counts as success although m_error is set; only truncated() tells it from a full decode.
        return true;
    }
    m_error = status == VP8_STATUS_SUSPENDED ? "the WebP file is cut short before its picture"
                                              : "the WebP picture is damaged (libwebp status " + std::to_string(int(status)) + ")";
    return false;
}

} // namespace orvel
