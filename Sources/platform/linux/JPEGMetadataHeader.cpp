/*
 * Builds a small JPEG in memory from a file's metadata segments. `read` walks the marker segments
 * from the start of the file, copies the APPn and COM ones byte for byte and seeks past the
 * others. At the first scan it appends the output of `greyBlock`, which brings its own tables,
 * frame and scan in place of those skipped.
 */
#include "platform/linux/JPEGMetadataHeader.h"

#include <cstdio>
#include <memory>

namespace orvel {

namespace {

constexpr uint8_t markerPrefix = 0xFF;
constexpr uint8_t startOfImage = 0xD8;
constexpr uint8_t endOfImage = 0xD9;
constexpr uint8_t startOfScan = 0xDA;
constexpr uint8_t firstAPP = 0xE0;
constexpr uint8_t lastAPP = 0xEF;
constexpr uint8_t comment = 0xFE;
// Fill bytes allowed before a marker code.
constexpr int maxFill = 16;

// A baseline grey picture of one 8 x 8 block: a quantisation table of ones, Huffman tables of
// one code each (DC difference 0, end of block), and the block's two bits padded with ones.
std::vector<uint8_t> greyBlock()
{
    std::vector<uint8_t> bytes { 0xFF, 0xDB, 0x00, 0x43, 0x00 };
    bytes.insert(bytes.end(), 64, 0x01);
    const uint8_t rest[] = {
        0xFF, 0xC0, 0x00, 0x0B, 0x08, 0x00, 0x08, 0x00, 0x08, 0x01, 0x01, 0x11, 0x00, // SOF0, 8 x 8, one component
        0xFF, 0xC4, 0x00, 0x14, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, // DC table 0
        0xFF, 0xC4, 0x00, 0x14, 0x10, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, // AC table 0
        0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3F, 0x00, // SOS, spectral 0 to 63
        0x3F, 0xFF, endOfImage,
    };
    bytes.insert(bytes.end(), std::begin(rest), std::end(rest));
    return bytes;
}

// Closes the file on every way out of `read`; `unique_ptr` does not call it for a null pointer.
struct FileCloser {
    void operator()(FILE* file) const { fclose(file); }
};

} // namespace

std::vector<uint8_t> JPEGMetadataHeader::read(const std::string& path)
{
    std::unique_ptr<FILE, FileCloser> file(fopen(path.c_str(), "rb"));
    if (!file || fgetc(file.get()) != markerPrefix || fgetc(file.get()) != startOfImage)
        return {};
    std::vector<uint8_t> header { markerPrefix, startOfImage };
    for (;;) {
        int code = fgetc(file.get());
        if (code != markerPrefix)
            return {};
        // Leaves the first byte that is not 0xFF in `code`. Sixteen fill bytes are accepted, the
        // seventeenth gives up.
        for (int fill = 0; (code = fgetc(file.get())) == markerPrefix; ++fill)
            if (fill == maxFill)
                return {};
        int high = fgetc(file.get());
        int low = fgetc(file.get());
        // The length counts its own two bytes, so a value below 2 would wrap the subtraction
        // below. 00 10 means 16, a payload of 14. EOF is tested first, before the bytes are
        // combined.
        if (code == EOF || code == endOfImage || high == EOF || low == EOF || (high << 8 | low) < 2)
            return {};
        if (code == startOfScan)
            break;
        size_t payload = size_t(high << 8 | low) - 2;
        bool kept = (code >= firstAPP && code <= lastAPP) || code == comment;
        if (!kept) {
            // Seeking beyond the end can succeed; the next `fgetc` then gives EOF and the result
            // is empty.
            if (fseek(file.get(), long(payload), SEEK_CUR) != 0)
                return {};
            continue;
        }
        // Start of this segment in `header`: four bytes of marker and length, then the payload,
        // read straight into place.
        size_t at = header.size();
        header.insert(header.end(), { markerPrefix, uint8_t(code), uint8_t(high), uint8_t(low) });
        header.resize(at + 4 + payload);
        if (fread(header.data() + at + 4, 1, payload, file.get()) != payload)
            return {};
    }
    // Reached only through a start of scan, so a file that ends earlier never yields a picture.
    std::vector<uint8_t> block = greyBlock();
    header.insert(header.end(), block.begin(), block.end());
    return header;
}

} // namespace orvel
