#pragma once

#include <cstdint>
#include <string>

namespace orvel {

// The XMP packet of a TIFF file (tag 700 of its first image directory) read in place, and the
// file rebuilt with a new one. Nothing of the file moves: the new packet is added at its end and
// only the tag's entry (or, for a new tag, the directory, rewritten after the packet) points to
// it, so that every offset other programs stored in the file stays true.
class TiffMetadataTag {
public:
    // False, with the reason, when the bytes are no classic TIFF file whose first directory reads.
    bool parse(const std::string& file, std::string& reason);

    bool hasXMP() const { return m_xmpEntry != 0; }
    const std::string& xmpPacket() const { return m_xmpPacket; }

    bool rebuild(const std::string& packet, std::string& out, std::string& reason) const;

private:
    uint16_t read16(size_t at) const;
    uint32_t read32(size_t at) const;
    void put16(std::string& out, size_t at, uint16_t value) const;
    void put32(std::string& out, size_t at, uint32_t value) const;
    void append16(std::string& out, uint16_t value) const;
    void append32(std::string& out, uint32_t value) const;

    const std::string* m_file { nullptr };
    bool m_littleEndian { true };
    uint32_t m_directory { 0 };
    uint16_t m_entryCount { 0 };
    // Where the XMP tag's entry stands; 0 when the directory has none.
    size_t m_xmpEntry { 0 };
    std::string m_xmpPacket;
};

} // namespace orvel
