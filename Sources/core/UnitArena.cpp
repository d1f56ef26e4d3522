/*
 * Hands out runs of 16-bit units from the newest of a list of growing blocks, and copies texts
 * into them either plain or behind a count. Filled blocks stay in place, so earlier copies keep
 * their addresses until the destructor frees the blocks.
 */
#include "core/UnitArena.h"

#include "core/LargeTableAllocator.h"

#include <algorithm>
#include <cstring>

namespace orvel {

namespace {

constexpr size_t firstBlockUnits = size_t(32) << 10;
// 2 MiB: blocks stop doubling where they become huge pages.
constexpr size_t largestBlockUnits = size_t(1) << 20;

} // namespace

UnitArena::~UnitArena()
{
    for (const Block& block : m_blocks)
        freeLargeTableBytes(block.units, block.capacity * sizeof(uint16_t));
}

void UnitArena::addBlock(size_t atLeast)
{
    // Blocks double from 32768 units to 1048576; a request longer than that gets a block of its
    // own length.
    size_t capacity = m_blocks.empty() ? firstBlockUnits : std::min(m_blocks.back().capacity * 2, largestBlockUnits);
    capacity = std::max(capacity, atLeast);
    // Makes room in the list first, so that adding the entry cannot throw and lose the block just
    // allocated.
    m_blocks.reserve(m_blocks.size() + 1);
    m_blocks.push_back({ static_cast<uint16_t*>(allocateLargeTableBytes(capacity * sizeof(uint16_t))), capacity });
    m_used = 0;
}

uint16_t* UnitArena::take(size_t units)
{
    // A tail too short for the request is left unused, as m_used follows the last block only.
    if (m_blocks.empty() || m_blocks.back().capacity - m_used < units)
        addBlock(units);
    uint16_t* taken = m_blocks.back().units + m_used;
    m_used += units;
    return taken;
}

UnitSpan UnitArena::copy(UnitSpan units)
{
    if (units.length <= 0)
        return { };
    uint16_t* copied = take(size_t(units.length));
    std::copy_n(units.units, size_t(units.length), copied);
    return { copied, units.length };
}

namespace {

// Bytes in whole units, so that a wide copy after them stays aligned.
size_t narrowRoom(int length) { return (size_t(length) + 1) / 2; }

void narrowInto(UnitSpan units, uint8_t* bytes)
{
    for (int index = 0; index < units.length; ++index)
        bytes[index] = uint8_t(units.units[index]);
}

} // namespace

const void* UnitArena::copyCounted(UnitSpan units)
{
    int length = std::max(units.length, 0);
    bool narrow = NarrowableUnits::fitsNarrow(units);
    constexpr size_t countUnits = sizeof(uint32_t) / sizeof(uint16_t);
    uint16_t* copied = take(countUnits + (narrow ? narrowRoom(length) : size_t(length)));
    // Five narrow units store 11 and take 2 + 3 units; five wide ones store 10 and take 2 + 5.
    uint32_t count = uint32_t(length) << 1 | (narrow ? 1 : 0);
    // Copied as bytes, since a unit's address need not be aligned for a 32-bit write.
    std::memcpy(copied, &count, sizeof count);
    if (narrow)
        narrowInto({ units.units, length }, reinterpret_cast<uint8_t*>(copied + countUnits));
    else
        std::copy_n(units.units, size_t(length), copied + countUnits);
    return copied;
}

} // namespace orvel
