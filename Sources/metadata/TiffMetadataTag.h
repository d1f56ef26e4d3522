#pragma once

#include <cstdint>
#include <string>

namespace orvel {

class ByteSource;
class FileSplice;

// The XMP packet of a TIFF file (tag 700 of its first image directory) read in place, and the file
// rebuilt with a new one. Nothing else of the file moves, so that every offset other programs
// stored in it stays true: a new packet that fits the room of the old one is written there;
// a larger one goes after the file's end (or over the old one when that ended the file), and
// only the tag's entry (or, for a new tag, the directory, written anew after the packet) points
// to it. Only the header, the first directory and the packet are read.
class TiffMetadataTag {
public:
    // False, with the reason, when the bytes are no classic TIFF file whose first directory reads.
    bool parse(const ByteSource& file, std::string& reason);

    bool hasXMP() const { return m_xmpEntry != 0; }
    const std::string& xmpPacket() const { return m_xmpPacket; }

    bool rebuild(const std::string& packet, FileSplice& out, std::string& reason) const;

private:
    uint16_t read16(const std::string& bytes, size_t at) const;
    uint32_t read32(const std::string& bytes, size_t at) const;
    std::string bytes16(uint16_t value) const;
    std::string bytes32(uint32_t value) const;
    // The entry's type, count and value (or offset) fields for the packet.
    std::string entryValue(const std::string& packet, uint32_t offset) const;

    bool m_littleEndian { true };
    long long m_fileSize { 0 };
    uint32_t m_directory { 0 };
    uint16_t m_entryCount { 0 };
    // The directory's entries and the offset of the next directory, as read.
    std::string m_entries;
    // Where the XMP tag's entry stands; 0 when the directory has none.
    size_t m_xmpEntry { 0 };
    // Where the packet's bytes stand (0 when in the entry), and their count.
    long long m_xmpOffset { 0 };
    uint32_t m_xmpCount { 0 };
    std::string m_xmpPacket;
};

} // namespace orvel
