/*
 * Extracts the raw bytes of the thumbnail resource embedded in a Photoshop document, a JPEG or a
 * TIFF, without decoding the picture. The first four bytes of the file choose one reader per
 * container, and that reader locates the block of image resources. A document's resources are
 * walked directly in the file, while those of a JPEG or TIFF are first gathered in memory; both
 * paths end in findResource. The stream position is shared state: each step continues from where
 * the one before left it, so the order of reads and seeks matters.
 */
#include "metadata/PhotoshopThumbnail.h"

#include "core/Data.h"
#include "platform/linux/File.h"

#include <cstring>
#include <string>

namespace orvel {

namespace {

constexpr uint16_t thumbnailResourceID = 1036;
constexpr uint16_t oldThumbnailResourceID = 1033;
constexpr long long documentHeaderSize = 26;
constexpr uint16_t photoshopResourcesTag = 34377;
constexpr char jpegResourcesSignature[] = "Photoshop 3.0";

// Reads numbers of either byte order from a file or from bytes in memory.
class NumberReader {
public:
    // Keeps only a reference, so the stream must outlive the reader, and reads move the position
    // that other users of the stream see.
    explicit NumberReader(Stream& stream, bool bigEndian = true) : m_stream(stream), m_bigEndian(bigEndian) { }

    // A short read counts as failure, so callers never use a partly filled buffer as a number.
    bool bytes(void* destination, long long count) { return m_stream.read(destination, count) == count; }
    bool u16(uint32_t& value)
    {
        uint8_t b[2];
        if (!bytes(b, 2))
            return false;
        // The bytes 01 02 give 258 in big-endian order and 513 in little-endian order.
        value = m_bigEndian ? uint32_t(b[0]) << 8 | b[1] : uint32_t(b[1]) << 8 | b[0];
        return true;
    }
    bool u32(uint32_t& value)
    {
        uint8_t b[4];
        if (!bytes(b, 4))
            return false;
        // The casts come before the shifts because a byte of 0x80 or more, promoted to int, would
        // not fit when shifted by 24.
        value = m_bigEndian ? uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3]
                            : uint32_t(b[3]) << 24 | uint32_t(b[2]) << 16 | uint32_t(b[1]) << 8 | b[0];
        return true;
    }
    long long position() const { return m_stream.position(); }
    void seek(long long position) { m_stream.setPosition(position, StreamFromStart); }

private:
    Stream& m_stream;
    bool m_bigEndian;
};

// The thumbnail among the resource blocks from the reader's position to sectionEnd.
bool findResource(NumberReader& reader, long long sectionEnd, std::vector<uint8_t>& resource, bool* blueFirst)
{
    // Each block: "8BIM", id, a Pascal name padded to an even length, size, data padded to even.
    bool foundOld = false;
    // 12 bytes is the smallest block: signature 4, id 2, empty name with its padding 2, size 4.
    while (reader.position() + 12 <= sectionEnd) {
        char signature[4];
        uint32_t id, nameLength, size;
        uint8_t nameLengthByte;
        if (!reader.bytes(signature, 4) || std::string(signature, 4) != "8BIM" || !reader.u16(id)
            || !reader.bytes(&nameLengthByte, 1))
            break;
        nameLength = nameLengthByte;
        // The length byte counts towards the even length: a name of 3 takes 1 + 3 bytes and no
        // padding, an empty one takes its length byte and one padding byte.
        long long afterName = reader.position() + nameLength + ((nameLength + 1) % 2);
        reader.seek(afterName);
        if (afterName + 4 > sectionEnd || !reader.u32(size))
            break;
        long long dataStart = reader.position();
        // Checked before the buffer is allocated, so a damaged size can't ask for more memory than
        // the section holds.
        if ((long long)size > sectionEnd - dataStart)
            break;
        // The new id wins wherever it stands; of several old ones the first is kept.
        if (id == thumbnailResourceID || (id == oldThumbnailResourceID && !foundOld)) {
            std::vector<uint8_t> data(size);
            if (size > 0 && !reader.bytes(data.data(), size))
                break;
            // Replaced only after a complete read, so a failure in a later block leaves an old
            // thumbnail already found intact.
            resource = std::move(data);
            if (blueFirst)
                *blueFirst = id == oldThumbnailResourceID;
            if (id == thumbnailResourceID)
                return true;
            foundOld = true;
        }
        // Counted from dataStart, so it works whether or not the data was read; a size of 5 skips
        // 6 bytes.
        reader.seek(dataStart + size + (size % 2));
    }
    // Also reached when a malformed block stops the walk: an old thumbnail found before it still
    // counts.
    return foundOld;
}

bool findInResources(const std::vector<uint8_t>& section, std::vector<uint8_t>& resource, bool* blueFirst)
{
    Data bytes(section.data(), (long long)section.size(), false);
    bytes.setPosition(0, StreamFromStart);
    // Resource blocks are big-endian even inside a little-endian TIFF, hence the default order
    // here.
    NumberReader reader(bytes);
    return findResource(reader, (long long)section.size(), resource, blueFirst);
}

// Expects the position just after the four signature bytes, where the version stands.
bool readFromDocument(File& file, long long fileSize, std::vector<uint8_t>& resource, bool* blueFirst)
{
    NumberReader reader(file);
    uint32_t version, colorModeLength, resourcesLength;
    if (fileSize < documentHeaderSize + 8 || !reader.u16(version) || (version != 1 && version != 2))
        return false;
    reader.seek(documentHeaderSize);
    // The 4 bytes held back leave room for the length of the resources, read next.
    if (!reader.u32(colorModeLength) || (long long)colorModeLength > fileSize - reader.position() - 4)
        return false;
    reader.seek(reader.position() + colorModeLength);
    if (!reader.u32(resourcesLength) || (long long)resourcesLength > fileSize - reader.position())
        return false;
    return findResource(reader, reader.position() + resourcesLength, resource, blueFirst);
}

// The resources may be spread over several APP13 segments, which join in order.
bool readFromJPEG(File& file, long long fileSize, std::vector<uint8_t>& resource, bool* blueFirst)
{
    NumberReader reader(file);
    std::vector<uint8_t> section;
    // Includes the terminating zero, which is part of the signature in the file: 14 bytes.
    const size_t signatureSize = sizeof jpegResourcesSignature;
    while (reader.position() + 4 <= fileSize) {
        uint8_t marker[2];
        if (!reader.bytes(marker, 2) || marker[0] != 0xFF)
            break;
        if (marker[1] == 0xFF) {
            // Fill bytes before a marker.
            reader.seek(reader.position() - 1);
            continue;
        }
        // Image data or the end: no more segments.
        if (marker[1] == 0xDA || marker[1] == 0xD9)
            break;
        // These markers stand alone, with no length field to read.
        if (marker[1] == 0x01 || (marker[1] >= 0xD0 && marker[1] <= 0xD7))
            continue;
        uint32_t length = 0;
        // The length counts its own two bytes, so a value below 2 would send the position
        // backwards.
        if (!reader.u16(length) || length < 2 || (long long)length - 2 > fileSize - reader.position())
            break;
        // Fixed before the payload is read, so the walk resumes at the right marker whatever the
        // segment held.
        long long next = reader.position() + length - 2;
        if (marker[1] == 0xED && length - 2 >= signatureSize) {
            char signature[signatureSize];
            if (reader.bytes(signature, signatureSize) && std::memcmp(signature, jpegResourcesSignature, signatureSize) == 0) {
                size_t start = section.size();
                // Only the bytes after the signature are appended, so a block split between two
                // segments becomes whole again.
                section.resize(start + (length - 2 - signatureSize));
                if (!reader.bytes(section.data() + start, (long long)(section.size() - start)))
                    return false;
            }
        }
        reader.seek(next);
    }
    return !section.empty() && findInResources(section, resource, blueFirst);
}

// The tag is looked for in the first directory, where Photoshop writes it.
bool readFromTIFF(File& file, long long fileSize, bool bigEndian, std::vector<uint8_t>& resource, bool* blueFirst)
{
    NumberReader reader(file, bigEndian);
    uint32_t magic, directory, entries;
    reader.seek(2);
    if (!reader.u16(magic) || magic != 42 || !reader.u32(directory) || (long long)directory + 2 > fileSize)
        return false;
    reader.seek(directory);
    if (!reader.u16(entries) || (long long)entries * 12 > fileSize - reader.position())
        return false;
    for (uint32_t entry = 0; entry < entries; ++entry) {
        uint32_t tag, type, count, offset;
        // All four fields are read even for other tags, which moves the position on by exactly one
        // 12-byte entry.
        if (!reader.u16(tag) || !reader.u16(type) || !reader.u32(count) || !reader.u32(offset))
            return false;
        if (tag != photoshopResourcesTag)
            continue;
        // Written as bytes (1), undefined (7) or, by some writers, as long words (4).
        long long unit = type == 1 || type == 7 ? 1 : type == 4 ? 4 : 0;
        long long size = unit * count;
        // A value of 4 bytes or fewer sits in the entry itself instead of at an offset, and is too
        // short for a resource block anyway.
        if (unit == 0 || size <= 4 || (long long)offset > fileSize || size > fileSize - offset)
            return false;
        std::vector<uint8_t> section(static_cast<size_t>(size));
        reader.seek(offset);
        return reader.bytes(section.data(), size) && findInResources(section, resource, blueFirst);
    }
    return false;
}

} // namespace

// When this returns false, neither output has been changed; blueFirst may be null, and is set to
// true for the old resource id.
bool readPhotoshopThumbnailResource(const String& path, std::vector<uint8_t>& resource, bool* blueFirst)
{
    File file;
    if (!file.open(path, FileReadOnly, false, false))
        return false;
    long long fileSize = file.size();
    uint8_t signature[4];
    if (fileSize < 8 || file.read(signature, 4) != 4)
        return false;
    if (std::memcmp(signature, "8BPS", 4) == 0)
        return readFromDocument(file, fileSize, resource, blueFirst);
    if (signature[0] == 0xFF && signature[1] == 0xD8) {
        file.setPosition(2, StreamFromStart);
        return readFromJPEG(file, fileSize, resource, blueFirst);
    }
    if (std::memcmp(signature, "II", 2) == 0 || std::memcmp(signature, "MM", 2) == 0)
        return readFromTIFF(file, fileSize, signature[0] == 'M', resource, blueFirst);
    return false;
}

} // namespace orvel
