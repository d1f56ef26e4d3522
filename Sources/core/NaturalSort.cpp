#include "core/NaturalSort.h"

#include "core/NaturalOrder.h"

#include <algorithm>
#include <cstring>

namespace orvel {

NaturalSortKeys::NaturalSortKeys(size_t expectedCount)
{
    m_entries.reserve(expectedCount);
    // Most names make a key of one byte per unit.
    m_bytes.reserve(expectedCount * 24);
}

// Each key of the natural order becomes bytes whose order under memcmp is the keys' order,
// and no encoding is the start of another, so that comparing concatenations compares the key
// sequences: the first byte tells the range, the bytes after it (big-endian) the value.
void NaturalSortKeys::appendKey(int32_t key)
{
    auto appendBigEndian = [this](uint32_t value, int bytes) {
        for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8)
            m_bytes.push_back(uint8_t(value >> shift));
    };
    if (key < 0) {
        // Digit runs that wrapped past 2^31.
        m_bytes.push_back(0x00);
        appendBigEndian(uint32_t(key), 4);
    } else if (key < 0xF0) {
        m_bytes.push_back(uint8_t(key + 1));
    } else if (key <= 0xFFFF) {
        m_bytes.push_back(0xF1);
        appendBigEndian(uint32_t(key), 2);
    } else {
        m_bytes.push_back(0xF2);
        appendBigEndian(uint32_t(key), 4);
    }
}

void NaturalSortKeys::add(UnitSpan text)
{
    auto offset = uint32_t(m_bytes.size());
    const uint16_t* units = text.units;
    int length = text.length;
    for (int index = 0; index < length;)
        appendKey(naturalorder::naturalKey(units, length, index));
    auto size = uint32_t(m_bytes.size() - offset);
    uint64_t head = 0;
    for (uint32_t byte = 0; byte < 8; ++byte)
        head = head << 8 | (byte < size ? m_bytes[offset + byte] : 0);
    m_entries.push_back({ head, offset, size, length, uint32_t(m_entries.size()) });
}

int NaturalSortKeys::compare(const Entry& a, const Entry& b) const
{
    if (a.head != b.head)
        return a.head < b.head ? -1 : 1;
    // Equal heads: the shorter key, if either is that short, is the start of the other.
    uint32_t common = std::min(a.size, b.size);
    if (common > 8) {
        int order = std::memcmp(m_bytes.data() + a.offset + 8, m_bytes.data() + b.offset + 8, common - 8);
        if (order != 0)
            return order;
    }
    if (a.size != b.size)
        return a.size < b.size ? -1 : 1;
    // The same keys: the shorter text first.
    return a.textLength == b.textLength ? 0 : a.textLength < b.textLength ? -1 : 1;
}

std::vector<uint32_t> NaturalSortKeys::sortedPositions(bool descending)
{
    int direction = descending ? -1 : 1;
    std::sort(m_entries.begin(), m_entries.end(), [this, direction](const Entry& a, const Entry& b) {
        int order = compare(a, b) * direction;
        return order != 0 ? order < 0 : a.position < b.position;
    });
    std::vector<uint32_t> positions;
    positions.reserve(m_entries.size());
    for (const Entry& entry : m_entries)
        positions.push_back(entry.position);
    return positions;
}

std::vector<uint32_t> NaturalSortKeys::ranks()
{
    std::sort(m_entries.begin(), m_entries.end(), [this](const Entry& a, const Entry& b) { return compare(a, b) < 0; });
    std::vector<uint32_t> ranks(m_entries.size());
    uint32_t rank = 0;
    for (size_t index = 0; index < m_entries.size(); ++index) {
        if (index > 0 && compare(m_entries[index - 1], m_entries[index]) != 0)
            ++rank;
        ranks[m_entries[index].position] = rank;
    }
    return ranks;
}

} // namespace orvel
