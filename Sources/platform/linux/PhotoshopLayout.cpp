/*
 * Steps over the sections of a Photoshop document to reach its merged image data, then compares
 * the bytes left in the file with the fewest the declared pixels could take. The constructor does
 * the whole reading, and the accessors only report it. The first failed check records its reason
 * and ends the reading, so the fit is granted only after every check has passed.
 */
#include "platform/linux/PhotoshopLayout.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/stat.h>

namespace orvel {

namespace {

struct FileCloser {
    void operator()(FILE* file) const { fclose(file); }
};

// Deflate's largest expansion: 258 bytes from a code of a bit or two.
constexpr int64_t largestInflation = 1032;
// A PackBits run repeats one byte at most 128 times, in two bytes.
constexpr int64_t longestRun = 128;

uint64_t bigEndian(const unsigned char* bytes, int count)
{
    // The most significant byte comes first: the bytes 1 and 2 give 258.
    uint64_t value = 0;
    for (int i = 0; i < count; ++i)
        value = value << 8 | bytes[i];
    return value;
}

} // namespace

PhotoshopLayout::PhotoshopLayout(const std::string& path) { read(path); }

int64_t PhotoshopLayout::leastImageDataBytes(int compression, int64_t channels, int64_t rows, int64_t rowBytes,
    int countBytes)
{
    int64_t raw = channels * rows * rowBytes;
    switch (compression) {
    case 0:
        return raw;
    case 1:
        // Each row costs its length entry plus two bytes a run: 300 bytes take 3 runs, so 8 bytes
        // with a two-byte entry.
        return channels * rows * (countBytes + 2 * ((rowBytes + longestRun - 1) / longestRun));
    case 2:
    case 3:
        // A floor rather than a size, rounded down: 1,000,000 raw bytes need at least 968.
        return raw / largestInflation;
    default:
        return -1;
    }
}

void PhotoshopLayout::read(const std::string& path)
{
    std::unique_ptr<FILE, FileCloser> file(fopen(path.c_str(), "rb"));
    struct stat status {};
    unsigned char header[26];
    if (!file || fstat(fileno(file.get()), &status) != 0 || fread(header, 1, sizeof header, file.get()) != sizeof header
        || std::memcmp(header, "8BPS", 4) != 0) {
        m_error = "the file has no Photoshop header";
        return;
    }
    m_isPhotoshop = true;
    auto version = int(bigEndian(header + 4, 2));
    auto channels = int64_t(bigEndian(header + 12, 2));
    auto height = int64_t(bigEndian(header + 14, 4));
    auto width = int64_t(bigEndian(header + 18, 4));
    auto depth = int(bigEndian(header + 22, 2));
    int64_t largestSide = version == 2 ? 300000 : 30000;
    if ((version != 1 && version != 2) || channels < 1 || channels > 56 || width < 1 || height < 1
        || width > largestSide || height > largestSide || (depth != 1 && depth != 8 && depth != 16 && depth != 32)) {
        m_error = "the Photoshop header is damaged";
        return;
    }
    // Set before the sections are checked, so the size is known even when a later check fails.
    m_width = int(width);
    m_height = int(height);
    // The colour mode data, the image resources and the layers, each behind its length; the
    // layers' is twice as long in a large document.
    int64_t length = status.st_size;
    int64_t offset = sizeof header;
    for (int lengthBytes : { 4, 4, version == 2 ? 8 : 4 }) {
        unsigned char bytes[8];
        if (fseek(file.get(), long(offset), SEEK_SET) != 0 || fread(bytes, 1, size_t(lengthBytes), file.get()) != size_t(lengthBytes)) {
            m_error = "the Photoshop document ends in its header";
            return;
        }
        uint64_t section = bigEndian(bytes, lengthBytes);
        // Compared unsigned, as an eight-byte length with its top bit set would turn negative if
        // cast first and pass as small.
        if (section > uint64_t(length - offset - lengthBytes)) {
            m_error = "the Photoshop document is damaged: a section runs past the end of the file";
            return;
        }
        offset += lengthBytes + int64_t(section);
    }
    unsigned char compression[2];
    if (fseek(file.get(), long(offset), SEEK_SET) != 0 || fread(compression, 1, 2, file.get()) != 2) {
        m_error = "the Photoshop document ends before its image data";
        return;
    }
    // Rows are rounded up to whole bytes: 10 pixels of 1 bit take 2.
    int64_t rowBytes = (width * depth + 7) / 8;
    int64_t least = leastImageDataBytes(int(bigEndian(compression, 2)), channels, height, rowBytes, version == 2 ? 4 : 2);
    if (least < 0) {
        m_error = "the Photoshop image data is stored in a way no reader knows";
        return;
    }
    // The two bytes are the compression code just read.
    if (least > length - offset - 2) {
        m_error = "the Photoshop image data is far too short for the pixels it declares";
        return;
    }
    m_fits = true;
}

} // namespace orvel
