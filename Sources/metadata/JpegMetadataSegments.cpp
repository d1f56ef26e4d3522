/*
 * Walks a JPEG's segments up to its image data, keeping their offsets and the XMP, extended XMP
 * and Photoshop payloads found on the way. Reading loads a growing head of the file until the walk
 * succeeds or cannot be helped by more bytes. Rebuilding then copies the parsed bytes through,
 * swapping in new segments by the offsets and indexes the walk noted, so it needs a successful
 * parse first and those same bytes still in place.
 */
#include "metadata/JpegMetadataSegments.h"

#include "metadata/ByteSource.h"
#include "metadata/WriteReasonText.h"

#include <algorithm>
#include <cstring>

namespace orvel {

namespace {

constexpr uint8_t markerAPP0 = 0xE0;
constexpr uint8_t markerAPP1 = 0xE1;
constexpr uint8_t markerAPP13 = 0xED;
constexpr uint8_t markerSOS = 0xDA;
constexpr uint8_t markerEOI = 0xD9;

// The explicit counts keep the zero byte that ends each header; built from the bare literal, the
// strings would stop before it and payloads would begin one byte early.
const std::string xmpHeader("http://ns.adobe.com/xap/1.0/\0", 29);
const std::string extendedHeader("http://ns.adobe.com/xmp/extension/\0", 35);
const std::string photoshopHeader("Photoshop 3.0\0", 14);
// GUID, full length and offset of a piece of extended XMP.
constexpr size_t extendedPieceHeader = 40;

// Through unsigned char, so that bytes from 0x80 up do not turn negative in comparisons and
// shifts.
unsigned byteAt(const std::string& bytes, size_t at) { return static_cast<unsigned char>(bytes[at]); }

// Does not check bounds: the caller makes sure that four bytes are there.
uint32_t bigEndian32(const std::string& bytes, size_t at)
{
    return uint32_t(byteAt(bytes, at)) << 24 | uint32_t(byteAt(bytes, at + 1)) << 16 | uint32_t(byteAt(bytes, at + 2)) << 8
        | uint32_t(byteAt(bytes, at + 3));
}

// The size test comes first so that a short payload cannot match with bytes of the segment after
// it.
bool payloadStartsWith(const std::string& file, size_t payload, size_t end, const std::string& header)
{
    return end - payload >= header.size() && file.compare(payload, header.size(), header) == 0;
}

// Markers that stand alone, without a length: TEM and the restart markers.
bool isStandalone(uint8_t marker) { return marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7); }

// The stored length counts its own two bytes but not the marker: a 100-byte packet under the
// 29-byte XMP header gives 131, or 0x00 0x83. Callers keep header and data within
// `largestPayload`, so the sum stays at or below 0xFFFF and fits two bytes.
void appendSegment(std::string& out, uint8_t marker, const std::string& header, const char* data, size_t size)
{
    size_t length = header.size() + size + 2;
    out += char(0xFF);
    out += char(marker);
    out += char(length >> 8);
    out += char(length & 0xFF);
    out += header;
    out.append(data, size);
}

// The first read of a head: enough for the segments of most files.
constexpr size_t firstHeadBytes = 64 << 10;
// The most a head may take in memory: segments of metadata beyond that are no photograph's.
constexpr size_t largestHeadBytes = 64 << 20;

} // namespace

// The head grows fourfold from 64 KiB (256 KiB, 1 MiB and so on) up to 64 MiB, and each round
// parses it from the start. `parse` is given `m_head` itself, so a later `rebuild` works on the
// head and not on the whole file.
bool JpegMetadataSegments::read(const ByteSource& file, std::string& reason)
{
    // A head cut short by the read is read again, longer; one that fails for another reason
    // fails at once, and none is read past the largest head.
    for (size_t length = firstHeadBytes;; length = std::min(length * 4, largestHeadBytes)) {
        if (!file.readUpTo(0, length, m_head)) {
            reason = WriteReasonText::of("the file cannot be read");
            return false;
        }
        if (parse(m_head, reason))
            return true;
        // More bytes help only if the walk ran out of them and the file has more than the head
        // already holds.
        if (!m_cutShort || (long long)m_head.size() >= file.size())
            return false;
        if (m_head.size() >= largestHeadBytes) {
            reason = WriteReasonText::of("the JPEG file's segments before its image data are too large");
            return false;
        }
    }
}

bool JpegMetadataSegments::lengthsFit(const ByteSource& file, std::string& reason)
{
    std::string magic;
    if (!file.readUpTo(0, 2, magic) || magic != "\xFF\xD8")
        return true;
    JpegMetadataSegments segments;
    std::string unread;
    // The result is ignored on purpose: only the flag for extended XMP counts here, and a file
    // that fails for another reason is left to other checks.
    segments.read(file, unread);
    if (!segments.m_extendedBeyondFile)
        return true;
    reason = WriteReasonText::of("the JPEG file's extended XMP declares more than the file holds");
    return false;
}

bool JpegMetadataSegments::parse(const std::string& file, std::string& reason)
{
    // Only the address is kept, so the string must outlive any `rebuild`. Everything else is reset
    // because `read` parses repeatedly on the same object.
    m_file = &file;
    m_cutShort = false;
    m_extendedBeyondFile = false;
    m_segments.clear();
    m_xmpSegment = -1;
    m_xmpPacket.clear();
    m_extendedXMP.clear();
    m_photoshopSegments.clear();
    m_photoshopResources.clear();
    if (file.size() < 4 || byteAt(file, 0) != 0xFF || byteAt(file, 1) != 0xD8) {
        reason = WriteReasonText::of("the file is not a JPEG file");
        return false;
    }
    std::string extendedGUID;
    size_t at = 2;
    for (;;) {
        // Any number of 0xFF may fill the room before a marker.
        while (at + 1 < file.size() && byteAt(file, at) == 0xFF && byteAt(file, at + 1) == 0xFF)
            ++at;
        if (at + 1 >= file.size() || byteAt(file, at) != 0xFF) {
            // Running out of bytes may be cured by a longer head; a byte other than 0xFF where a
            // marker belongs may not.
            m_cutShort = at + 1 >= file.size();
            reason = WriteReasonText::of("the JPEG file's segments end before its image data");
            return false;
        }
        auto marker = static_cast<uint8_t>(byteAt(file, at + 1));
        // The walk stops without recording this marker; `rebuild` copies it and what follows as
        // the tail.
        if (marker == markerSOS || marker == markerEOI)
            break;
        if (isStandalone(marker)) {
            at += 2;
            continue;
        }
        if (at + 4 > file.size()) {
            m_cutShort = true;
            reason = WriteReasonText::of("a JPEG segment is cut short");
            return false;
        }
        size_t length = byteAt(file, at + 2) << 8 | byteAt(file, at + 3);
        // The length includes its own two bytes, so anything below 2 is damage that a longer head
        // cannot mend, while an overrun may only mean that the head is too short.
        if (length < 2 || at + 2 + length > file.size()) {
            m_cutShort = length >= 2;
            reason = WriteReasonText::of("a JPEG segment's length runs past the end of the file");
            return false;
        }
        // For a marker at 2 with length 16, the payload starts at 6 and the segment ends at 20.
        Segment segment { marker, at, at + 4, at + 2 + length };
        // The index this segment gets when it is pushed below; the XMP and Photoshop lists refer
        // to segments by it.
        int index = int(m_segments.size());
        if (marker == markerAPP1 && payloadStartsWith(file, segment.payload, segment.end, xmpHeader)) {
            if (m_xmpSegment >= 0) {
                reason = WriteReasonText::of("the JPEG file holds two XMP packets");
                return false;
            }
            m_xmpSegment = index;
            m_xmpPacket = file.substr(segment.payload + xmpHeader.size(), segment.end - segment.payload - xmpHeader.size());
        } else if (marker == markerAPP1 && payloadStartsWith(file, segment.payload, segment.end, extendedHeader)) {
            size_t piece = segment.payload + extendedHeader.size();
            if (segment.end - piece >= extendedPieceHeader) {
                std::string guid = file.substr(piece, 32);
                uint32_t fullLength = bigEndian32(file, piece + 32);
                uint32_t offset = bigEndian32(file, piece + 36);
                size_t dataSize = segment.end - piece - extendedPieceHeader;
                // The first piece settles the GUID and the full length; pieces under another GUID
                // are passed over. The buffer starts as spaces, so a stretch that no piece covers
                // stays blank.
                if (extendedGUID.empty()) {
                    extendedGUID = guid;
                    // Every piece lies in these bytes: a longer packet cannot be put together.
                    bool fits = fullLength < (64u << 20) && fullLength <= file.size();
                    m_extendedBeyondFile = !fits;
                    m_extendedXMP.assign(fits ? fullLength : 0, ' ');
                }
                // Widened to size_t before adding, so a large offset does not wrap in 32 bits.
                // Pieces may come in any order, and one reaching past the declared length is
                // dropped whole.
                if (guid == extendedGUID && size_t(offset) + dataSize <= m_extendedXMP.size())
                    m_extendedXMP.replace(offset, dataSize, file, piece + extendedPieceHeader, dataSize);
            }
        } else if (marker == markerAPP13 && payloadStartsWith(file, segment.payload, segment.end, photoshopHeader)) {
            m_photoshopSegments.push_back(index);
            size_t resources = segment.payload + photoshopHeader.size();
            m_photoshopResources.insert(m_photoshopResources.end(), file.begin() + long(resources), file.begin() + long(segment.end));
        }
        m_segments.push_back(segment);
        at = segment.end;
    }
    return true;
}

size_t JpegMetadataSegments::insertionPoint() const
{
    // After the leading APP0 and APP1 segments (JFIF, EXIF, XMP), as other programs place them.
    size_t at = 2;
    // Stops at the first other segment, so a later APP1 does not move the point. With no leading
    // APP0 or APP1 it stays at 2, just after the start marker.
    for (const Segment& segment : m_segments) {
        if (segment.marker != markerAPP0 && segment.marker != markerAPP1)
            break;
        at = segment.end;
    }
    return at;
}

bool JpegMetadataSegments::rebuild(const std::string* packet, const std::vector<uint8_t>* resources, std::string& out,
    std::string& reason) const
{
    const std::string& file = *m_file;
    // With the 29-byte header this leaves 65504 bytes for the packet. It is refused when larger,
    // whereas the resources below are split.
    if (packet && xmpHeader.size() + packet->size() > largestPayload) {
        reason = WriteReasonText::of("the new XMP packet is too large for a JPEG segment");
        return false;
    }
    std::string xmpSegment;
    if (packet && !packet->empty())
        appendSegment(xmpSegment, markerAPP1, xmpHeader, packet->data(), packet->size());
    std::string photoshopSegments;
    if (resources && !resources->empty()) {
        // Each piece repeats the 14-byte header, leaving 65519 bytes: 100000 bytes of resources
        // become pieces of 65519 and 34481. `parse` joins them again in file order.
        const size_t room = largestPayload - photoshopHeader.size();
        size_t done = 0;
        do {
            size_t piece = std::min(room, resources->size() - done);
            appendSegment(photoshopSegments, markerAPP13, photoshopHeader,
                reinterpret_cast<const char*>(resources->data()) + done, piece);
            done += piece;
        } while (done < resources->size());
    }

    size_t newPlace = insertionPoint();
    // A null argument counts as placed already, so nothing is added for it and its old segments
    // are copied. An empty one is placed as an empty string, which removes the old.
    bool xmpPlaced = !packet;
    bool photoshopPlaced = !resources;
    out.clear();
    out.reserve(file.size() + xmpSegment.size() + photoshopSegments.size());
    size_t copied = 0;
    // `copied` marks how far the old bytes have been dealt with; moving it without appending is
    // what drops a segment.
    auto copyTo = [&](size_t end) {
        out.append(file, copied, end - copied);
        copied = end;
    };
    // Acts only for a kind the file had no segment of; a kind already present is replaced where it
    // stood.
    auto placeNew = [&] {
        if (!xmpPlaced && m_xmpSegment < 0) {
            out += xmpSegment;
            xmpPlaced = true;
        }
        if (!photoshopPlaced && m_photoshopSegments.empty()) {
            out += photoshopSegments;
            photoshopPlaced = true;
        }
    };
    // No segment ends at 2, so the test in the loop below would never place anything in this case.
    if (newPlace == 2) {
        copyTo(2);
        placeNew();
    }
    for (size_t index = 0; index < m_segments.size(); ++index) {
        const Segment& segment = m_segments[index];
        bool isXMP = int(index) == m_xmpSegment && packet;
        bool isPhotoshop = resources
            && std::find(m_photoshopSegments.begin(), m_photoshopSegments.end(), int(index)) != m_photoshopSegments.end();
        if (isXMP || isPhotoshop) {
            // Brings over all bytes before the old segment, including fill bytes ahead of its
            // marker, before the replacement goes in.
            copyTo(segment.begin);
            if (isXMP)
                out += xmpSegment;
            // All the old Photoshop segments give way to the new ones, placed where the first stood.
            if (isPhotoshop && int(index) == m_photoshopSegments.front())
                out += photoshopSegments;
            copied = segment.end;
        }
        // Tested after the replacement: if this segment was just replaced, `copied` already equals
        // its end and nothing is copied twice.
        if (segment.end == newPlace) {
            copyTo(segment.end);
            placeNew();
        }
    }
    copyTo(file.size());
    return true;
}

} // namespace orvel
