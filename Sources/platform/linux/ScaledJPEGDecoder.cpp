#include "platform/linux/ScaledJPEGDecoder.h"

#include "platform/linux/DecodeMemoryBudget.h"
#include "platform/linux/JPEGDCCoefficientStore.h"
#include "platform/linux/JPEGScanFilterSource.h"

#include <algorithm>
#include <atomic>
#include <bitset>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <jerror.h>
#include <jpeglib.h>

namespace orvel {

namespace {

struct ErrorTrap {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
    bool truncated;
    char message[JMSG_LENGTH_MAX];
    // Of the shared decode budget, given back however the decode ends.
    int64_t reserved;
};

// A file of several scans (progressive ones above all) is decoded into a whole-image
// coefficient buffer, 64 16-bit coefficients a block of each component, whatever the output's
// scale, but for the components that need only their DC coefficients; a single-scan file
// streams in a row of blocks.
int64_t coefficientBytes(jpeg_decompress_struct& info, const std::bitset<256>& dcOnly)
{
    if (!jpeg_has_multiple_scans(&info))
        return 0;
    int64_t bytes = 0;
    for (int i = 0; i < info.num_components; ++i) {
        const jpeg_component_info& component = info.comp_info[i];
        bytes += JPEGDCCoefficientStore::bytesFor(component, dcOnly.test(size_t(component.component_id & 0xFF)));
    }
    return bytes;
}

[[noreturn]] void leaveOnError(j_common_ptr info)
{
    auto* trap = reinterpret_cast<ErrorTrap*>(info->err);
    trap->manager.format_message(info, trap->message);
    std::longjmp(trap->jump, 1);
}

// The library pads a file that ends early with grey and only warns: that warning is the
// truncation the caller hears of. Other warnings (a stray byte) give a picture too.
void noteWarning(j_common_ptr info, int level)
{
    auto* trap = reinterpret_cast<ErrorTrap*>(info->err);
    if (level < 0 && trap->manager.msg_code == JWRN_JPEG_EOF)
        trap->truncated = true;
    if (level < 0)
        ++trap->manager.num_warnings;
}

uint16_t tiffShort(const uint8_t* p, bool bigEndian)
{
    return bigEndian ? uint16_t(p[0] << 8 | p[1]) : uint16_t(p[1] << 8 | p[0]);
}

uint32_t tiffLong(const uint8_t* p, bool bigEndian)
{
    return bigEndian ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]
                     : uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

// The orientation tag of the first image directory of an APP1 "Exif" block; 0 when absent.
int exifOrientation(const uint8_t* data, size_t size)
{
    if (size < 14 || std::memcmp(data, "Exif\0\0", 6) != 0)
        return 0;
    const uint8_t* tiff = data + 6;
    size_t length = size - 6;
    bool bigEndian = tiff[0] == 'M' && tiff[1] == 'M';
    if (!bigEndian && !(tiff[0] == 'I' && tiff[1] == 'I'))
        return 0;
    uint32_t directory = tiffLong(tiff + 4, bigEndian);
    if (directory > length - 2)
        return 0;
    unsigned count = tiffShort(tiff + directory, bigEndian);
    for (unsigned entry = 0; entry < count; ++entry) {
        size_t at = size_t(directory) + 2 + size_t(entry) * 12;
        if (at + 12 > length)
            return 0;
        if (tiffShort(tiff + at, bigEndian) == 0x0112 && tiffShort(tiff + at + 2, bigEndian) == 3) {
            int value = tiffShort(tiff + at + 8, bigEndian);
            return value >= 1 && value <= 8 ? value : 0;
        }
    }
    return 0;
}

int orientationOf(jpeg_decompress_struct& info)
{
    for (jpeg_saved_marker_ptr marker = info.marker_list; marker; marker = marker->next)
        if (marker->marker == JPEG_APP0 + 1)
            if (int value = exifOrientation(marker->data, marker->data_length))
                return value;
    return 0;
}

uint32_t word(unsigned red, unsigned green, unsigned blue)
{
    return 0xFF000000u | red << 16 | green << 8 | blue;
}

// Photoshop, and the tools that follow it, store CMYK inverted and mark the file with an Adobe
// segment; other writers store it plain.
void convertCMYKRow(const uint8_t* cmyk, uint32_t* out, int count, bool inverted)
{
    for (int x = 0; x < count; ++x, cmyk += 4) {
        unsigned c = cmyk[0], m = cmyk[1], y = cmyk[2], k = cmyk[3];
        if (!inverted) {
            c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
        }
        out[x] = word((c * k + 127) / 255, (m * k + 127) / 255, (y * k + 127) / 255);
    }
}

// Averages rows of sourceWidth words, given top to bottom, down to width x height: each target
// pixel is the mean of the source area it covers, weighted by the part of each source pixel inside.
class AreaAverager {
public:
    // Starts a picture; the buffers of the last one are reused.
    void start(int sourceWidth, int sourceHeight, uint32_t* out, int width, int height)
    {
        m_out = out;
        m_width = width;
        m_height = height;
        m_stepY = double(sourceHeight) / height;
        m_reduced.resize(size_t(width) * 3);
        m_sums.assign(2 * size_t(width) * 3, 0.0f);
        m_weights[0] = m_weights[1] = 0;
        m_row = m_written = 0;
        // Each target column's source pixels and their weights, divided by their sum.
        double stepX = double(sourceWidth) / width;
        m_firstColumn.resize(size_t(width));
        m_columnTaps.assign(size_t(width) + 1, 0);
        m_columnWeights.clear();
        for (int x = 0; x < width; ++x) {
            double from = x * stepX, to = std::min((x + 1) * stepX, double(sourceWidth));
            m_firstColumn[size_t(x)] = int(from);
            size_t first = m_columnWeights.size();
            float total = 0;
            for (int i = int(from); i < to; ++i) {
                m_columnWeights.push_back(float(std::min(to, i + 1.0) - std::max(from, double(i))));
                total += m_columnWeights.back();
            }
            for (size_t i = first; i < m_columnWeights.size(); ++i)
                m_columnWeights[i] /= total;
            m_columnTaps[size_t(x) + 1] = int(m_columnWeights.size());
        }
    }

    void addRow(const uint32_t* row)
    {
        reduce(row);
        int target = std::min(int(m_row / m_stepY), m_height - 1);
        // Rows before the one this source row starts in are complete; their sums make room.
        while (m_written < target)
            flush(m_written++);
        for (int y = target; y <= target + 1 && y < m_height; ++y) {
            double overlap = std::min(m_row + 1.0, (y + 1) * m_stepY) - std::max(double(m_row), y * m_stepY);
            if (overlap <= 0)
                continue;
            float* sums = m_sums.data() + size_t(y & 1) * m_reduced.size();
            for (size_t i = 0; i < m_reduced.size(); ++i)
                sums[i] += float(overlap) * m_reduced[i];
            m_weights[y & 1] += overlap;
        }
        ++m_row;
    }

    void finish()
    {
        while (m_written < m_height)
            flush(m_written++);
    }

private:
    void reduce(const uint32_t* row)
    {
        const float* weight = m_columnWeights.data();
        float* out = m_reduced.data();
        for (int x = 0; x < m_width; ++x, out += 3) {
            const uint32_t* pixel = row + m_firstColumn[size_t(x)];
            float red = 0, green = 0, blue = 0;
            for (int tap = m_columnTaps[size_t(x)]; tap < m_columnTaps[size_t(x) + 1]; ++tap, ++pixel, ++weight) {
                red += *weight * float(*pixel >> 16 & 0xFF);
                green += *weight * float(*pixel >> 8 & 0xFF);
                blue += *weight * float(*pixel & 0xFF);
            }
            out[0] = red, out[1] = green, out[2] = blue;
        }
    }

    void flush(int y)
    {
        float* sums = m_sums.data() + size_t(y & 1) * m_reduced.size();
        double weight = m_weights[y & 1] > 0 ? m_weights[y & 1] : 1;
        uint32_t* target = m_out + size_t(y) * size_t(m_width);
        auto channel = [&](float sum) { return unsigned(std::clamp(sum / weight + 0.5, 0.0, 255.0)); };
        for (int x = 0; x < m_width; ++x, sums += 3)
            target[x] = word(channel(sums[0]), channel(sums[1]), channel(sums[2]));
        std::fill(m_sums.begin() + std::ptrdiff_t(size_t(y & 1) * m_reduced.size()),
            m_sums.begin() + std::ptrdiff_t(size_t((y & 1) + 1) * m_reduced.size()), 0.0f);
        m_weights[y & 1] = 0;
    }

    uint32_t* m_out { nullptr };
    int m_width { 0 }, m_height { 0 };
    double m_stepY { 1 };
    std::vector<int> m_firstColumn;
    // Of target column x, the weights [m_columnTaps[x], m_columnTaps[x + 1]).
    std::vector<int> m_columnTaps;
    std::vector<float> m_columnWeights;
    std::vector<float> m_reduced;
    std::vector<float> m_sums;
    double m_weights[2] { 0, 0 };
    int m_row { 0 };
    int m_written { 0 };
};

// Scanline storage kept by each worker thread from file to file. Not on the stack: the error
// jump leaves it whole.
struct Scratch {
    std::vector<uint8_t> samples;
    std::vector<uint32_t> row;
    AreaAverager averager;
    std::vector<uint8_t> sourceInput;
    std::vector<uint8_t> sourceOutput;
};
thread_local Scratch scratch;

// The components whose inverse DCT at the chosen scale is 1x1, reading only each block's DC
// coefficient: at an eighth, every full-resolution one (subsampled ones are scaled up by a
// larger DCT instead, which reads AC coefficients too). An identifier shared by a component
// that needs its AC coefficients is left out.
std::bitset<256> componentsReadingDCOnly(jpeg_decompress_struct& info)
{
    std::bitset<256> dcOnly, needsAC;
    for (int i = 0; i < info.num_components; ++i) {
        const jpeg_component_info& component = info.comp_info[i];
        (component.DCT_scaled_size == 1 ? dcOnly : needsAC).set(size_t(component.component_id & 0xFF));
    }
    return dcOnly & ~needsAC;
}

std::atomic<int64_t> largestWorkingMemory { DecodeMemoryBudget::largestDecodeBytes };

struct FileCloser {
    void operator()(FILE* file) const { fclose(file); }
};

} // namespace

int ScaledJPEGDecoder::coveringEighths(int width, int height, int targetWidth, int targetHeight)
{
    for (int eighths = 1; eighths < 8; ++eighths) {
        // libjpeg rounds a scaled side up.
        int64_t scaledWidth = (int64_t(width) * eighths + 7) / 8, scaledHeight = (int64_t(height) * eighths + 7) / 8;
        if (scaledWidth >= targetWidth && scaledHeight >= targetHeight)
            return eighths;
    }
    return 8;
}

ScaledJPEGDecoder::ScaledJPEGDecoder(std::string path)
    : m_path(std::move(path))
{
}

void ScaledJPEGDecoder::setLargestWorkingMemory(int64_t bytes) { largestWorkingMemory.store(bytes); }

bool ScaledJPEGDecoder::decodeInto(uint32_t* pixels, int width, int height)
{
    m_truncated = false;
    m_skippedScanBytes = 0;
    std::unique_ptr<FILE, FileCloser> file(fopen(m_path.c_str(), "rb"));
    if (!file) {
        m_error = std::string("the file cannot be opened: ") + std::strerror(errno);
        return false;
    }
    JPEGScanFilterSource source(file.get(), scratch.sourceInput, scratch.sourceOutput);
    JPEGDCCoefficientStore dcCoefficients;
    jpeg_decompress_struct info;
    ErrorTrap trap;
    info.err = jpeg_std_error(&trap.manager);
    trap.manager.error_exit = leaveOnError;
    trap.manager.emit_message = noteWarning;
    trap.truncated = false;
    trap.message[0] = 0;
    trap.reserved = 0;
    if (setjmp(trap.jump)) {
        jpeg_destroy_decompress(&info);
        DecodeMemoryBudget::shared().release(trap.reserved);
        m_error = trap.truncated ? "the JPEG data ends early: the file is truncated"
                                 : std::string("the JPEG data is damaged: ") + trap.message;
        return false;
    }
    jpeg_create_decompress(&info);
    source.install(&info);
    jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
    // A file cut before its first scan has no image data to show.
    if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK || trap.truncated) {
        jpeg_destroy_decompress(&info);
        m_error = "the JPEG data ends before the image data";
        return false;
    }
    m_orientation = orientationOf(info);

    bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
    info.scale_num = unsigned(coveringEighths(int(info.image_width), int(info.image_height), width, height));
    info.scale_denom = 8;
    info.dct_method = JDCT_ISLOW;
    std::bitset<256> dcOnly;
    if (info.progressive_mode) {
        // The AC scans of the components that only need DC coefficients are never decoded, nor
        // those coefficients kept. Block smoothing would guess them (and shift the DC values)
        // from the neighbours; a whole file's decode has them all and never smooths.
        jpeg_calc_output_dimensions(&info);
        dcOnly = componentsReadingDCOnly(info);
        if (dcOnly.any()) {
            source.skipACScansOf(dcOnly);
            dcCoefficients.install(&info, dcOnly);
            info.do_block_smoothing = FALSE;
        }
    }
    if (dcOnly.none())
        source.passEverythingOn();
    int64_t needed = coefficientBytes(info, dcOnly);
    if (needed > largestWorkingMemory.load(std::memory_order_relaxed)) {
        jpeg_destroy_decompress(&info);
        m_error = "the JPEG is too large to decode: it needs " + std::to_string(needed >> 20) + " MB of working memory";
        return false;
    }
    trap.reserved = needed;
    DecodeMemoryBudget::shared().reserve(trap.reserved);
    jpeg_start_decompress(&info);
    int decodedWidth = int(info.output_width), decodedHeight = int(info.output_height);
    bool exact = decodedWidth == width && decodedHeight == height;
    if (!exact)
        scratch.averager.start(decodedWidth, decodedHeight, pixels, width, height);
    scratch.samples.resize(size_t(decodedWidth) * 4);
    scratch.row.resize(size_t(decodedWidth));
    while (info.output_scanline < info.output_height) {
        int y = int(info.output_scanline);
        uint32_t* row = exact ? pixels + size_t(y) * size_t(width) : scratch.row.data();
        JSAMPROW target = cmyk ? scratch.samples.data() : reinterpret_cast<JSAMPROW>(row);
        jpeg_read_scanlines(&info, &target, 1);
        if (cmyk)
            convertCMYKRow(scratch.samples.data(), row, decodedWidth, info.saw_Adobe_marker);
        if (!exact)
            scratch.averager.addRow(row);
    }
    if (!exact)
        scratch.averager.finish();
    jpeg_finish_decompress(&info);
    m_truncated = trap.truncated;
    m_skippedScanBytes = source.skippedBytes();
    jpeg_destroy_decompress(&info);
    DecodeMemoryBudget::shared().release(trap.reserved);
    if (m_truncated)
        m_error = "the JPEG data ends early: the file is truncated";
    return true;
}

} // namespace orvel
