#pragma once

#include "core/FSChunk.h"
#include "core/HalfFullTableSize.h"

#include <bit>
#include <cstddef>
#include <cstdint>
#include <list>
#include <vector>

namespace orvel {

// The chunks of one type by id: an open-addressed table, so that the lookup that starts every
// chunk read costs one slot rather than a cache miss at each node of a tree or a chain. Linear
// probing, at most half full; an erasure shifts the entries after it back, so that no
// tombstones pile up while chunks come and go. Positions are those of the type's chunk list.
//
// Each entry also keeps the chunk's place (offset, size, whether compressed), which is all that
// opening and reading the chunk need: the read then costs the slot alone, not the slot and then
// the chunk. The container refreshes an entry whenever it changes its chunk's place.
class FSChunkIDIndex {
public:
    using Position = std::list<FSChunk>::iterator;

    struct Entry {
        Position position {};
        long long offset { 0 };
        long long size { 0 };
        int32_t id { 0 };
        bool compressed { false };
        bool used { false };

        void takePlaceOf(const FSChunk& chunk)
        {
            offset = chunk.offset;
            size = chunk.size;
            compressed = chunk.compression != 0;
        }
        bool holdsPlaceOf(const FSChunk& chunk) const
        {
            return offset == chunk.offset && size == chunk.size && compressed == (chunk.compression != 0);
        }
    };

    // The id's position, or null when it has none.
    const Position* find(int32_t id) const
    {
        const Entry* found = entry(id);
        return found ? &found->position : nullptr;
    }
    // The id's entry, or null when it has none; valid until the index changes.
    const Entry* entry(int32_t id) const
    {
        if (m_count == 0)
            return nullptr;
        const Entry& slot = m_slots[probe(id)];
        return slot.used ? &slot : nullptr;
    }
    // Takes the place the chunk at the id's position has now.
    void refresh(int32_t id)
    {
        if (m_count == 0)
            return;
        Entry& slot = m_slots[probe(id)];
        if (slot.used)
            slot.takePlaceOf(*slot.position);
    }
    bool contains(int32_t id) const { return find(id) != nullptr; }
    // Gives the id this position, replacing the one it had.
    void set(int32_t id, Position position)
    {
        if (size_t(m_count + 1) * 2 > m_slots.size())
            rehash(halfFullTableSize(size_t(m_count + 1), m_slots.size()));
        Entry& slot = m_slots[probe(id)];
        if (!slot.used)
            ++m_count;
        slot = Entry { position, 0, 0, id, false, true };
        slot.takePlaceOf(*position);
    }
    void erase(int32_t id)
    {
        if (m_count == 0)
            return;
        size_t mask = m_slots.size() - 1;
        size_t hole = probe(id);
        if (!m_slots[hole].used)
            return;
        m_slots[hole].used = false;
        --m_count;
        // Each entry after the hole moves into it unless its home lies between the two.
        for (size_t next = (hole + 1) & mask; m_slots[next].used; next = (next + 1) & mask) {
            size_t home = homeOf(m_slots[next].id);
            if (((next - home) & mask) >= ((next - hole) & mask)) {
                m_slots[hole] = m_slots[next];
                m_slots[next].used = false;
                hole = next;
            }
        }
    }
    int size() const { return m_count; }

private:
    std::vector<Entry> m_slots;
    int m_count { 0 };
    int m_shift { 64 };

    size_t homeOf(int32_t id) const { return size_t((uint64_t(uint32_t(id)) * 0x9E3779B97F4A7C15ull) >> m_shift); }

    // The id's slot, or the free slot where it would go.
    size_t probe(int32_t id) const
    {
        size_t mask = m_slots.size() - 1;
        for (size_t slot = homeOf(id);; slot = (slot + 1) & mask)
            if (!m_slots[slot].used || m_slots[slot].id == id)
                return slot;
    }

    // `size` is a power of two; the multiply's top log2(size) bits pick the home slot.
    void rehash(size_t size)
    {
        std::vector<Entry> old(size);
        old.swap(m_slots);
        m_shift = std::countl_zero(size) + 1;
        for (const Entry& slot : old) {
            if (slot.used)
                m_slots[probe(slot.id)] = slot;
        }
    }
};

} // namespace orvel
