/*
 * Builds a Photoshop resource block around an IPTC record and copies a JPEG with that block put
 * in. iptcJPegSeekToPS3 finds the segment of an old block, buildPhotoshopBlock merges that block
 * with the record, and iptcJPegSaveWithPS3 runs the seek up to twice to place the result and drop
 * the old segment. The functions share nothing but the stream positions, so after a separate seek
 * the input has to be put back to the start of the JPEG before a save.
 */
#include "metadata/IPTCJpegWriter.h"

#include "core/Stream.h"

#include <algorithm>
#include <cstring>

namespace orvel {

namespace {

constexpr uint8_t markerStart = 0xFF;
constexpr uint8_t startOfImage = 0xD8;
constexpr uint8_t startOfScan = 0xDA;
constexpr uint8_t app0 = 0xE0;
constexpr uint8_t app1 = 0xE1;
constexpr uint8_t app13 = 0xED;
// Marker (2), length (2) and identifier (14): enough to recognise a Photoshop segment in one read.
constexpr long long lookAhead = 18;
constexpr long long copyPiece = 256;
// The literal's closing zero is part of the identifier and is compared and written with it.
const char identifier[] = "Photoshop 3.0";
// Signature (4), resource ID (2), an empty name padded to even (2) and the data size (4).
constexpr size_t resourceHeader = 12;

uint32_t bigEndian16(const uint8_t* bytes) { return uint32_t(bytes[0]) << 8 | bytes[1]; }

uint32_t bigEndian32(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | bytes[3];
}

bool isPhotoshopIdentifier(const uint8_t* bytes) { return std::memcmp(bytes, identifier, IPTCJpeg::identifierLength) == 0; }

// Moves `count` bytes from the input to the output (or past them without one); false when the
// input ends first or the output takes less.
bool copyBytes(Stream* input, Stream* output, long long count)
{
    uint8_t piece[copyPiece];
    while (count > 0) {
        long long wanted = std::min(count, copyPiece);
        long long got = input->read(piece, wanted);
        if (got != wanted)
            return false;
        if (output && output->write(piece, got) != got)
            return false;
        count -= got;
    }
    return true;
}

bool writeAll(Stream* output, const void* bytes, long long count) { return output->write(bytes, count) == count; }

} // namespace

unsigned int iptcJpegWriteIPTCBIM(unsigned char* destination, const unsigned char* record, unsigned int length)
{
    const uint8_t header[resourceHeader] = { '8', 'B', 'I', 'M', uint8_t(IPTCJpeg::iptcResourceID >> 8),
        uint8_t(IPTCJpeg::iptcResourceID & 0xFF), 0, 0, uint8_t(length >> 24), uint8_t(length >> 16),
        uint8_t(length >> 8), uint8_t(length) };
    std::memcpy(destination, header, resourceHeader);
    std::memcpy(destination + resourceHeader, record, length);
    unsigned int total = unsigned(resourceHeader) + length;
    // Resources take an even number of bytes, but the size field leaves the pad out: a record of 5
    // bytes is declared as 5 and fills 18 in all.
    if (length % 2)
        destination[total++] = 0;
    return total;
}

int iptcJPegSeekToPS3(Stream* input, Stream* output, int stopEarly)
{
    if (!input)
        return -1;
    while (true) {
        long long at = input->position();
        uint8_t head[lookAhead] = {};
        long long got = input->read(head, lookAhead);
        // Goes back to the marker, so that the segment can be copied whole, or left for the caller
        // to read.
        input->setPosition(at, StreamFromStart);
        if (got < 2 || head[0] != markerStart)
            return -1;
        uint8_t code = head[1];
        // SOI has no length field, so just its two bytes are passed on.
        if (code == startOfImage) {
            if (!copyBytes(input, output, 2))
                return -1;
            continue;
        }
        if (code == startOfScan)
            return 0;
        if (got < 4)
            return -1;
        // The length counts itself: anything shorter is no segment.
        uint32_t length = bigEndian16(head + 2);
        if (length < 2)
            return -1;
        // Tested before `stopEarly`, so a Photoshop segment at the stopping place is reported by
        // its size. That is at least 14 here and cannot be mistaken for the 0 of a plain stop.
        if (code == app13 && got == lookAhead && length - 2 >= IPTCJpeg::identifierLength && isPhotoshopIdentifier(head + 4))
            return int(length - 2);
        if (stopEarly && code != app0 && code != app1)
            return 0;
        if (!copyBytes(input, output, 2 + (long long)length))
            return -1;
    }
}

int iptcJPegSaveWithPS3(Stream* input, Stream* output, const unsigned char* block, unsigned int length)
{
    if (!input || !output)
        return -1;
    // On return the output holds everything up to the place where the new segment belongs.
    int found = iptcJPegSeekToPS3(input, output, 1);
    if (found < 0)
        return -1;
    // With a null block nothing is put in, and the save only removes the old segment. `length` may
    // be at most largestSegmentPayload, since the 16-bit field also counts its own two bytes.
    if (block) {
        const uint8_t header[4] = { markerStart, app13, uint8_t((length + 2) >> 8), uint8_t((length + 2) & 0xFF) };
        if (!writeAll(output, header, 4) || !writeAll(output, block, length))
            return -1;
    }
    // No old segment has turned up yet: copies on until one does or the scan starts.
    if (found == 0) {
        found = iptcJPegSeekToPS3(input, output, 0);
        if (found < 0)
            return -1;
    }
    // Skips the old segment: its payload and the four bytes of marker and length.
    if (found > 0 && !copyBytes(input, nullptr, (long long)found + 4))
        return -1;
    // The rest goes across unparsed, including the image data.
    uint8_t piece[copyPiece];
    while (true) {
        long long got = input->read(piece, copyPiece);
        if (got <= 0)
            return 0;
        if (!writeAll(output, piece, got))
            return -1;
    }
}

bool IPTCJpeg::buildPhotoshopBlock(const uint8_t* old, size_t oldLength, const uint8_t* record, size_t recordLength,
    std::vector<uint8_t>& block)
{
    block.clear();
    bool hasOld = old && oldLength > 0;
    // Without an old block, the length is that of a bare identifier, and the loop over old
    // resources is skipped.
    size_t o = hasOld ? oldLength : identifierLength;
    if (hasOld && (oldLength < identifierLength || !isPhotoshopIdentifier(old)))
        return false;
    // 13 is the resource header and a possible pad byte.
    if (o + recordLength + 13 > workBufferSize)
        return false;

    std::vector<uint8_t> resource(resourceHeader + recordLength + 1);
    resource.resize(iptcJpegWriteIPTCBIM(resource.data(), record, unsigned(recordLength)));
    block.assign(identifier, identifier + identifierLength);
    bool replaced = false;
    if (o > identifierLength) {
        if (o - identifierLength <= 6)
            return false;
        size_t position = identifierLength;
        while (true) {
            // Seven bytes reach as far as the name's length byte, which is read next.
            if (o - position < 7 || std::memcmp(old + position, "8BIM", 4) != 0)
                return false;
            uint32_t id = bigEndian16(old + position + 4);
            size_t nameLength = old[position + 6];
            // The name and its length byte are padded to even: an empty name takes 2 bytes, one of
            // 3 letters takes 4, one of 4 takes 6.
            size_t sizeAt = position + 6 + ((1 + nameLength + 1) & ~size_t(1));
            if (sizeAt + 4 > o)
                return false;
            size_t size = bigEndian32(old + sizeAt);
            size_t dataEnd = sizeAt + 4 + size;
            // Data running past the block would be copied from beyond it.
            if (size > o || dataEnd > o)
                return false;
            // The pad byte of the last resource may be absent, so the end is held to the block.
            size_t end = std::min(o, dataEnd + size % 2);
            // Only the first IPTC resource gives way; a later one is copied like the others.
            if (id == iptcResourceID && !replaced) {
                block.insert(block.end(), resource.begin(), resource.end());
                replaced = true;
            } else {
                block.insert(block.end(), old + position, old + end);
            }
            position = end;
            if (position >= o)
                break;
            if (o - position <= 6)
                return false;
        }
    }
    if (!replaced)
        block.insert(block.end(), resource.begin(), resource.end());
    // `block` is filled even when it is too long, so its content counts only when the answer is
    // true.
    return block.size() <= largestSegmentPayload;
}

} // namespace orvel
