#include "core/UnitArena.h"

#include "core/LargeTableAllocator.h"

#include <algorithm>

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
    size_t capacity = m_blocks.empty() ? firstBlockUnits : std::min(m_blocks.back().capacity * 2, largestBlockUnits);
    capacity = std::max(capacity, atLeast);
    m_blocks.reserve(m_blocks.size() + 1);
    m_blocks.push_back({ static_cast<uint16_t*>(allocateLargeTableBytes(capacity * sizeof(uint16_t))), capacity });
    m_used = 0;
}

UnitSpan UnitArena::copy(UnitSpan units)
{
    if (units.length <= 0)
        return { };
    size_t length = size_t(units.length);
    if (m_blocks.empty() || m_blocks.back().capacity - m_used < length)
        addBlock(length);
    uint16_t* copied = m_blocks.back().units + m_used;
    std::copy_n(units.units, length, copied);
    m_used += length;
    return { copied, units.length };
}

NarrowableUnits UnitArena::copyNarrow(UnitSpan units)
{
    if (units.length <= 0)
        return { nullptr, 0, true };
    // Bytes in whole units, so that a wide copy after it stays aligned.
    size_t room = (size_t(units.length) + 1) / 2;
    if (m_blocks.empty() || m_blocks.back().capacity - m_used < room)
        addBlock(room);
    auto* copied = reinterpret_cast<uint8_t*>(m_blocks.back().units + m_used);
    for (int index = 0; index < units.length; ++index)
        copied[index] = uint8_t(units.units[index]);
    m_used += room;
    return { copied, units.length, true };
}

} // namespace orvel
