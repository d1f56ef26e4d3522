#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace orvel {

class ByteSource;

// The metadata segments of a JPEG file read in place, and the file rebuilt with new ones. Every
// byte that is not replaced is copied as it was: the other segments, fill bytes, unknown APPn
// segments, the image data.
class JpegMetadataSegments {
public:
    JpegMetadataSegments() = default;
    JpegMetadataSegments(const JpegMetadataSegments&) = delete;
    JpegMetadataSegments& operator=(const JpegMetadataSegments&) = delete;

    // Reads and parses the file's head: the bytes before its image data, which alone hold the
    // metadata. The rebuilt bytes of `rebuild` then stand for the head, `head()`, alone.
    bool read(const ByteSource& file, std::string& reason);
    const std::string& head() const { return m_head; }

    // Whether the extended XMP of a JPEG file declares no more than its segments can hold, for
    // readers that take that length at its word (the XMP toolkit's); true for a file of another
    // kind. False, with the reason, otherwise.
    static bool lengthsFit(const ByteSource& file, std::string& reason);

    // False, with the reason, when the bytes are no JPEG file whose header segments can be walked.
    bool parse(const std::string& file, std::string& reason);

    bool hasXMP() const { return m_xmpSegment >= 0; }
    // The main packet (without its namespace header); the packet of extended XMP is not part of it.
    const std::string& xmpPacket() const { return m_xmpPacket; }
    // The extended XMP, joined from its segments; empty when there is none.
    const std::string& extendedXMP() const { return m_extendedXMP; }
    bool hasPhotoshopBlock() const { return !m_photoshopSegments.empty(); }
    // The image resources of all Photoshop segments, joined in file order.
    const std::vector<uint8_t>& photoshopResources() const { return m_photoshopResources; }

    // The file with the given packet and resources in place of the old ones (null keeps them;
    // an empty one leaves the file without). False when a new piece does not fit the segments a
    // JPEG file allows.
    bool rebuild(const std::string* packet, const std::vector<uint8_t>* resources, std::string& out,
        std::string& reason) const;

    static constexpr size_t largestPayload = 65533;

private:
    struct Segment {
        uint8_t marker;
        // The 0xFF of the marker, the payload after the length, and one past the end.
        size_t begin;
        size_t payload;
        size_t end;
    };

    size_t insertionPoint() const;

    const std::string* m_file { nullptr };
    std::string m_head;
    // The last parse failed where its bytes ended: more of the file may let it walk on.
    bool m_cutShort { false };
    // The extended XMP declared a length its segments cannot hold.
    bool m_extendedBeyondFile { false };
    std::vector<Segment> m_segments;
    int m_xmpSegment { -1 };
    std::string m_xmpPacket;
    std::string m_extendedXMP;
    std::vector<int> m_photoshopSegments;
    std::vector<uint8_t> m_photoshopResources;
};

} // namespace orvel
