#include "metadata/TiffMetadataTag.h"

namespace orvel {

namespace {

constexpr uint16_t xmpTag = 700;
constexpr uint16_t typeByte = 1;
constexpr uint16_t typeUndefined = 7;
constexpr size_t entrySize = 12;

} // namespace

uint16_t TiffMetadataTag::read16(size_t at) const
{
    auto byte = [&](size_t i) { return uint16_t(static_cast<unsigned char>((*m_file)[at + i])); };
    return m_littleEndian ? uint16_t(byte(0) | byte(1) << 8) : uint16_t(byte(0) << 8 | byte(1));
}

uint32_t TiffMetadataTag::read32(size_t at) const
{
    auto byte = [&](size_t i) { return uint32_t(static_cast<unsigned char>((*m_file)[at + i])); };
    return m_littleEndian ? byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24
                          : byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
}

void TiffMetadataTag::put16(std::string& out, size_t at, uint16_t value) const
{
    out[at] = char(m_littleEndian ? value & 0xFF : value >> 8);
    out[at + 1] = char(m_littleEndian ? value >> 8 : value & 0xFF);
}

void TiffMetadataTag::put32(std::string& out, size_t at, uint32_t value) const
{
    for (int i = 0; i < 4; ++i)
        out[at + size_t(i)] = char(m_littleEndian ? value >> (8 * i) & 0xFF : value >> (8 * (3 - i)) & 0xFF);
}

void TiffMetadataTag::append16(std::string& out, uint16_t value) const
{
    out.append(2, '\0');
    put16(out, out.size() - 2, value);
}

void TiffMetadataTag::append32(std::string& out, uint32_t value) const
{
    out.append(4, '\0');
    put32(out, out.size() - 4, value);
}

bool TiffMetadataTag::parse(const std::string& file, std::string& reason)
{
    m_file = &file;
    m_xmpEntry = 0;
    m_xmpPacket.clear();
    if (file.size() < 8 || !(file.compare(0, 4, "II*\0", 4) == 0 || file.compare(0, 4, "MM\0*", 4) == 0)) {
        reason = "the file is not a classic TIFF file";
        return false;
    }
    m_littleEndian = file[0] == 'I';
    m_directory = read32(4);
    if (m_directory < 8 || size_t(m_directory) + 2 > file.size()) {
        reason = "the TIFF file's first directory lies outside the file";
        return false;
    }
    m_entryCount = read16(m_directory);
    if (size_t(m_directory) + 2 + size_t(m_entryCount) * entrySize + 4 > file.size()) {
        reason = "the TIFF file's first directory runs past the end of the file";
        return false;
    }
    for (uint16_t index = 0; index < m_entryCount; ++index) {
        size_t entry = m_directory + 2 + size_t(index) * entrySize;
        if (read16(entry) != xmpTag)
            continue;
        uint16_t type = read16(entry + 2);
        uint32_t count = read32(entry + 4);
        size_t offset = count <= 4 ? entry + 8 : read32(entry + 8);
        if ((type != typeByte && type != typeUndefined) || offset + count > file.size()) {
            reason = "the TIFF file's XMP tag does not read";
            return false;
        }
        m_xmpEntry = entry;
        m_xmpPacket = file.substr(offset, count);
        break;
    }
    return true;
}

bool TiffMetadataTag::rebuild(const std::string& packet, std::string& out, std::string& reason) const
{
    out = *m_file;
    // A value of four bytes or less stands in its entry; a longer one after the file's end, at an
    // even offset.
    bool fitsInEntry = packet.size() <= 4;
    if (!fitsInEntry && out.size() % 2)
        out += '\0';
    size_t packetOffset = out.size();
    if (packetOffset + packet.size() > 0xFFFFFFF0u) {
        reason = "the TIFF file would grow past 4 GB";
        return false;
    }
    if (!fitsInEntry)
        out += packet;
    if (out.size() % 2)
        out += '\0';
    auto putValue = [&](size_t entry) {
        put16(out, entry + 2, typeUndefined);
        put32(out, entry + 4, uint32_t(packet.size()));
        if (fitsInEntry) {
            std::string value = packet + std::string(4 - packet.size(), '\0');
            out.replace(entry + 8, 4, value);
        } else {
            put32(out, entry + 8, uint32_t(packetOffset));
        }
    };
    if (m_xmpEntry) {
        putValue(m_xmpEntry);
        return true;
    }
    // A directory one entry longer, its entries in tag order, written after the packet.
    size_t directory = out.size();
    append16(out, uint16_t(m_entryCount + 1));
    bool placed = false;
    auto appendXMPEntry = [&] {
        append16(out, xmpTag);
        out.append(10, '\0');
        putValue(out.size() - 12);
        placed = true;
    };
    for (uint16_t index = 0; index < m_entryCount; ++index) {
        size_t entry = m_directory + 2 + size_t(index) * entrySize;
        if (!placed && read16(entry) > xmpTag)
            appendXMPEntry();
        out.append(*m_file, entry, entrySize);
    }
    if (!placed)
        appendXMPEntry();
    out.append(*m_file, m_directory + 2 + size_t(m_entryCount) * entrySize, 4);
    if (m_entryCount == 0xFFFF || directory > 0xFFFFFFF0u) {
        reason = "the TIFF file's first directory cannot take another entry";
        return false;
    }
    put32(out, 4, uint32_t(directory));
    return true;
}

} // namespace orvel
