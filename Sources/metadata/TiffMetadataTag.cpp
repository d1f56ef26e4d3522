#include "metadata/TiffMetadataTag.h"

#include "metadata/ByteSource.h"
#include "metadata/FileSplice.h"

#include <algorithm>

namespace orvel {

namespace {

constexpr uint16_t xmpTag = 700;
constexpr uint16_t typeByte = 1;
constexpr uint16_t typeUndefined = 7;
constexpr size_t entrySize = 12;
// Offsets of a classic TIFF file are 32 bits.
constexpr long long largestOffset = 0xFFFFFFF0LL;
// A packet larger than this is no packet of metadata.
constexpr uint32_t largestPacket = 64u << 20;

} // namespace

uint16_t TiffMetadataTag::read16(const std::string& bytes, size_t at) const
{
    auto byte = [&](size_t i) { return uint16_t(static_cast<unsigned char>(bytes[at + i])); };
    return m_littleEndian ? uint16_t(byte(0) | byte(1) << 8) : uint16_t(byte(0) << 8 | byte(1));
}

uint32_t TiffMetadataTag::read32(const std::string& bytes, size_t at) const
{
    auto byte = [&](size_t i) { return uint32_t(static_cast<unsigned char>(bytes[at + i])); };
    return m_littleEndian ? byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24
                          : byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
}

std::string TiffMetadataTag::bytes16(uint16_t value) const
{
    std::string out(2, '\0');
    out[0] = char(m_littleEndian ? value & 0xFF : value >> 8);
    out[1] = char(m_littleEndian ? value >> 8 : value & 0xFF);
    return out;
}

std::string TiffMetadataTag::bytes32(uint32_t value) const
{
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[size_t(i)] = char(m_littleEndian ? value >> (8 * i) & 0xFF : value >> (8 * (3 - i)) & 0xFF);
    return out;
}

bool TiffMetadataTag::parse(const ByteSource& file, std::string& reason)
{
    m_xmpEntry = 0;
    m_xmpOffset = 0;
    m_xmpCount = 0;
    m_xmpPacket.clear();
    m_fileSize = file.size();
    std::string header;
    if (!file.read(0, 8, header) || !(header.compare(0, 4, "II*\0", 4) == 0 || header.compare(0, 4, "MM\0*", 4) == 0)) {
        reason = "the file is not a classic TIFF file";
        return false;
    }
    m_littleEndian = header[0] == 'I';
    m_directory = read32(header, 4);
    std::string count;
    if (m_directory < 8 || !file.read(m_directory, 2, count)) {
        reason = "the TIFF file's first directory lies outside the file";
        return false;
    }
    m_entryCount = read16(count, 0);
    if (!file.read(m_directory + 2LL, size_t(m_entryCount) * entrySize + 4, m_entries)) {
        reason = "the TIFF file's first directory runs past the end of the file";
        return false;
    }
    for (uint16_t index = 0; index < m_entryCount; ++index) {
        size_t entry = size_t(index) * entrySize;
        if (read16(m_entries, entry) != xmpTag)
            continue;
        uint16_t type = read16(m_entries, entry + 2);
        uint32_t valueCount = read32(m_entries, entry + 4);
        if (valueCount > largestPacket) {
            reason = "the TIFF file's XMP tag is too large to be a packet";
            return false;
        }
        bool inEntry = valueCount <= 4;
        long long offset = inEntry ? 0 : read32(m_entries, entry + 8);
        bool readable = inEntry ? (m_xmpPacket = m_entries.substr(entry + 8, valueCount), true)
                                : file.read(offset, valueCount, m_xmpPacket);
        if ((type != typeByte && type != typeUndefined) || !readable) {
            reason = "the TIFF file's XMP tag does not read";
            return false;
        }
        m_xmpEntry = m_directory + 2 + entry;
        m_xmpOffset = offset;
        m_xmpCount = valueCount;
        break;
    }
    return true;
}

std::string TiffMetadataTag::entryValue(const std::string& packet, uint32_t offset) const
{
    std::string value = bytes16(typeUndefined) + bytes32(uint32_t(packet.size()));
    if (packet.size() <= 4)
        return value + packet + std::string(4 - packet.size(), '\0');
    return value + bytes32(offset);
}

bool TiffMetadataTag::rebuild(const std::string& packet, FileSplice& out, std::string& reason) const
{
    bool fitsInEntry = packet.size() <= 4;
    // Where the packet goes: over the old one when it fits there or ended the file, else after
    // the file's end at an even offset.
    bool overOld = m_xmpOffset && !fitsInEntry
        && (packet.size() <= m_xmpCount || m_xmpOffset + (long long)m_xmpCount == m_fileSize);
    long long packetOffset = overOld ? m_xmpOffset : m_fileSize + (m_fileSize % 2);
    if (!fitsInEntry && packetOffset + (long long)packet.size() > largestOffset) {
        reason = "the TIFF file would grow past 4 GB";
        return false;
    }
    std::string appended;
    if (overOld) {
        // What stays of the old packet's room is cleared: no piece of it reads as metadata.
        std::string bytes = packet + std::string(size_t(std::max<long long>(0, (long long)m_xmpCount - (long long)packet.size())), '\0');
        out.replace(m_xmpOffset, m_xmpCount, std::move(bytes));
    } else if (!fitsInEntry) {
        appended = std::string(size_t(m_fileSize % 2), '\0') + packet;
    }
    if (m_xmpEntry) {
        out.replace((long long)m_xmpEntry + 2, 10, entryValue(packet, uint32_t(packetOffset)));
        if (appended.size() % 2)
            appended += '\0';
        out.append(std::move(appended));
        return true;
    }
    if (m_entryCount == 0xFFFF) {
        reason = "the TIFF file's first directory cannot take another entry";
        return false;
    }
    // A directory one entry longer, its entries in tag order, written after the packet.
    if ((m_fileSize + (long long)appended.size()) % 2)
        appended += '\0';
    long long directory = m_fileSize + (long long)appended.size();
    if (directory > largestOffset) {
        reason = "the TIFF file's first directory cannot take another entry";
        return false;
    }
    appended += bytes16(uint16_t(m_entryCount + 1));
    bool placed = false;
    auto appendXMPEntry = [&] {
        appended += bytes16(xmpTag) + entryValue(packet, uint32_t(packetOffset));
        placed = true;
    };
    for (uint16_t index = 0; index < m_entryCount; ++index) {
        size_t entry = size_t(index) * entrySize;
        if (!placed && read16(m_entries, entry) > xmpTag)
            appendXMPEntry();
        appended.append(m_entries, entry, entrySize);
    }
    if (!placed)
        appendXMPEntry();
    appended.append(m_entries, size_t(m_entryCount) * entrySize, 4);
    out.append(std::move(appended));
    out.replace(4, 4, bytes32(uint32_t(directory)));
    return true;
}

} // namespace orvel
