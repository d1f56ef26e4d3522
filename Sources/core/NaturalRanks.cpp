/*
 * Ranks texts once through NaturalSortKeys and keeps each owner's rank beside a copy of its text,
 * so that later sorts order integers. rankTexts() drops what was kept and builds the entries, the
 * copied units and a table by address; keyOwners() can then add an index by key. The rankOf()
 * lookups go from address to entry and compare the copied units, and positionsByRank() turns ranks
 * into an order.
 */
#include "core/NaturalRanks.h"

#include "core/NaturalSort.h"

#include <algorithm>
#include <cstring>

namespace orvel {

// Needs a non-empty table whose size is a power of two, since the mask stands in for a modulo. The
// probe ends because at least half the slots stay empty.
size_t NaturalRanks::slotIndex(const void* owner) const
{
    // Fibonacci hashing of the address without its alignment bits.
    uint64_t hash = (uint64_t(reinterpret_cast<uintptr_t>(owner)) >> 4) * 0x9E3779B97F4A7C15ull;
    size_t mask = m_slots.size() - 1;
    size_t index = size_t(hash >> 32) & mask;
    while (m_slots[index] != emptySlot && m_ranked[m_slots[index]].owner != owner)
        index = (index + 1) & mask;
    return index;
}

void NaturalRanks::rankTexts(const std::vector<std::pair<const void*, UnitSpan>>& texts)
{
    clear();
    NaturalSortKeys keys(texts.size());
    size_t unitCount = 0;
    for (const auto& [owner, text] : texts) {
        keys.add(text);
        unitCount += size_t(text.length);
    }
    std::vector<uint32_t> ranks = keys.ranks();
    // Doubling from 16 keeps the size a power of two and the table at most half full: 8 texts fit
    // in 16 slots, 9 take 32.
    size_t capacity = 16;
    while (capacity < texts.size() * 2)
        capacity *= 2;
    m_slots.assign(capacity, emptySlot);
    m_ranked.reserve(texts.size());
    m_units.reserve(unitCount);
    for (size_t index = 0; index < texts.size(); ++index) {
        const auto& [owner, text] = texts[index];
        if (!owner)
            continue;
        Ranked ranked { owner, ranks[index], uint32_t(m_units.size()), uint32_t(text.length) };
        m_units.insert(m_units.end(), text.units, text.units + text.length);
        m_rankCount = std::max(m_rankCount, ranks[index] + 1);
        uint32_t& slot = m_slots[slotIndex(owner)];
        if (slot == emptySlot) {
            slot = uint32_t(m_ranked.size());
            m_ranked.push_back(ranked);
        } else {
            // The same owner again: its last text wins, and the units copied for the earlier one
            // stay in m_units unused.
            m_ranked[slot] = ranked;
        }
    }
}

// Each non-null owner with a key of 0 or more must be in the table rankTexts() built: its slot is
// used below without a test for emptySlot.
void NaturalRanks::keyOwners(const std::vector<const void*>& owners, const std::vector<int>& keys)
{
    m_byKey.clear();
    if (keys.size() != owners.size() || m_slots.empty())
        return;
    int highest = -1;
    for (int key : keys)
        highest = std::max(highest, key);
    // A table of keys is worth it only while it stays about the size of the owners'.
    if (highest < 0 || size_t(highest) >= owners.size() * 4 + 4096)
        return;
    // Ranks stay below the owners' count: the highest rank marks a key that owners share.
    constexpr uint32_t shared = UINT32_MAX;
    m_byKey.assign(size_t(highest) + 1, Keyed { nullptr, 0 });
    for (size_t index = 0; index < owners.size(); ++index) {
        if (keys[index] < 0 || !owners[index])
            continue;
        const Ranked& ranked = m_ranked[m_slots[slotIndex(owners[index])]];
        Keyed& byKey = m_byKey[size_t(keys[index])];
        if (!byKey.owner)
            byKey = Keyed { ranked.owner, ranked.rank };
        else if (byKey.owner != ranked.owner)
            byKey.rank = shared;
    }
    // Marks are cleared only now: an entry emptied at once would look free to the next owner with
    // that key.
    for (Keyed& byKey : m_byKey) {
        if (byKey.rank == shared)
            byKey = Keyed { nullptr, 0 };
    }
}

const NaturalRanks::Ranked* NaturalRanks::rankedOf(const void* owner) const
{
    if (m_slots.empty() || !owner)
        return nullptr;
    uint32_t slot = m_slots[slotIndex(owner)];
    return slot == emptySlot ? nullptr : &m_ranked[slot];
}

int64_t NaturalRanks::rankOf(const void* owner, UnitSpan text) const
{
    const Ranked* ranked = rankedOf(owner);
    if (!ranked || ranked->length != uint32_t(text.length))
        return -1;
    // The lengths are equal by now, so memcmp stays inside both texts; empty ones skip it, as
    // their pointers may be null.
    if (ranked->length
        && std::memcmp(m_units.data() + ranked->offset, text.units, ranked->length * sizeof(uint16_t)) != 0)
        return -1;
    return ranked->rank;
}

int64_t NaturalRanks::rankOf(const void* owner, NarrowableUnits text) const
{
    const Ranked* ranked = rankedOf(owner);
    if (!ranked || !(text == UnitSpan { m_units.data() + ranked->offset, int32_t(ranked->length) }))
        return -1;
    return ranked->rank;
}

int64_t NaturalRanks::rankOfUnchanged(const void* owner) const
{
    const Ranked* ranked = rankedOf(owner);
    return ranked ? int64_t(ranked->rank) : -1;
}

// Every rank must come from the present ranking, or its bucket may lie outside `starts`. For ranks
// {2, 0, 2} and an m_rankCount of 3, the ascending starts are {0, 1, 1, 3} and the result is {1,
// 0, 2}; descending gives {0, 2, 1}, the equal ranks still in the order given.
std::vector<uint32_t> NaturalRanks::positionsByRank(const std::vector<uint32_t>& ranks, bool descending) const
{
    // A counting sort: the ranks are dense, below m_rankCount.
    std::vector<uint32_t> starts(size_t(m_rankCount) + 1, 0);
    for (uint32_t rank : ranks)
        ++starts[descending ? m_rankCount - 1 - rank : rank];
    uint32_t total = 0;
    for (uint32_t& start : starts) {
        uint32_t count = start;
        start = total;
        total += count;
    }
    std::vector<uint32_t> positions(ranks.size());
    for (size_t position = 0; position < ranks.size(); ++position) {
        uint32_t bucket = descending ? m_rankCount - 1 - ranks[position] : ranks[position];
        positions[starts[bucket]++] = uint32_t(position);
    }
    return positions;
}

// An empty m_slots is what rankedOf() and keyOwners() take to mean that nothing is ranked.
void NaturalRanks::clear()
{
    m_ranked.clear();
    m_slots.clear();
    m_units.clear();
    m_byKey.clear();
    m_rankCount = 0;
}

} // namespace orvel
