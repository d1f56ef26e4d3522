#pragma once

#include "core/HalfFullTableSize.h"
#include "core/LargeTableAllocator.h"
#include "core/String.h"
#include "core/UnitSpan.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace orvel {

// A hash of code units: String::hash is this of the text's units.
uint64_t hashUnits(const uint16_t* units, int count);

// Where an index whose slots hold no text finds it: not used by one whose slots do.
struct NoTextOfID {
    UnitSpan operator()(int) const { return {}; }
};

// An open-addressed index from texts to ids (> 0) whose texts its owner keeps, unmoved, while
// they are in the index. Texts are equal when their units are. Each slot holds where its text
// is (`Stored`, which compares with units), so that a lookup reads the slot and the text only;
// or, where `Stored` is empty, only the hash and the id, the text being `TextOfID`'s of the id
// (which compares with units): a third of the memory, for owners that find a text by its id.
// Linear probing, at most half full, deletion by backward shift; not locked.
template<typename Stored, typename TextOfID = NoTextOfID>
class BasicHashedTextIndex {
public:
    BasicHashedTextIndex() = default;
    explicit BasicHashedTextIndex(TextOfID textOf)
        : m_textOf(textOf)
    {
    }

    // The id of the text; 0 when it has none.
    int find(UnitSpan text) const
    {
        if (m_count == 0)
            return 0;
        return m_slots[probe(text, hashOf(text))].id;
    }
    // The text must not be in the index yet; `stored` is where its owner keeps it.
    void insert(UnitSpan text, const Stored& stored, int id) { place(Slot { hashOf(text), id, stored }); }
    void insert(UnitSpan text, int id)
        requires std::is_same_v<Stored, UnitSpan>
    {
        insert(text, text, id);
    }

    // Where a text is, or would go: found once, so that adding it when it is missing neither
    // hashes nor probes again.
    struct Spot {
        uint32_t hash { 0 };
        // The text's id; 0 when it is missing.
        int id { 0 };
        size_t slot { noSlot };
    };
    Spot spot(UnitSpan text) const { return spot(text, hashOf(text)); }
    // The same for a text whose hash is known (from `hashFetchingHome`).
    Spot spot(UnitSpan text, uint32_t hash) const
    {
        Spot found { hash };
        if (m_slots.empty())
            return found;
        found.slot = probe(text, found.hash);
        found.id = m_slots[found.slot].id;
        return found;
    }
    // The text's hash, with the slot where its probe starts asked of memory ahead: a caller
    // that looks up many texts hashes a few ahead, so that their misses overlap.
    uint32_t hashFetchingHome(UnitSpan text) const
    {
        uint32_t hash = hashOf(text);
        fetchHome(hash);
        return hash;
    }
    // The same for a hash made before (the texts hashed on other threads, say).
    void fetchHome(uint32_t hash) const
    {
        if (!m_slots.empty())
            __builtin_prefetch(&m_slots[home(hash)]);
    }
    // The hash a text is filed under: a function of its units alone.
    static uint32_t hashOf(UnitSpan text) { return uint32_t(hashUnits(text.units, text.length) >> 32); }
    // Calls look(index, hash) for each of `count` texts in order, `textAt(index)` giving each:
    // a text's units are asked of memory 16 texts before it is looked up, then it is hashed and
    // its slot asked for 8 before, so that the misses of many lookups overlap. `hashes` holds
    // each text's `hashOf`, made ahead, or is null. `look` may add to the index.
    template <typename TextAt, typename Look>
    void lookAhead(size_t count, const TextAt& textAt, const uint32_t* hashes, const Look& look) const
    {
        constexpr size_t unitsAhead = 16;
        constexpr size_t slotAhead = 8;
        auto hashFetchingHomeOf = [&](size_t index) {
            if (!hashes)
                return hashFetchingHome(textAt(index));
            fetchHome(hashes[index]);
            return hashes[index];
        };
        uint32_t ring[slotAhead];
        for (size_t index = 0; index < std::min(count, unitsAhead); ++index)
            fetchUnits(textAt(index));
        for (size_t index = 0; index < std::min(count, slotAhead); ++index)
            ring[index] = hashFetchingHomeOf(index);
        for (size_t index = 0; index < count; ++index) {
            if (index + unitsAhead < count)
                fetchUnits(textAt(index + unitsAhead));
            uint32_t hash = ring[index % slotAhead];
            if (index + slotAhead < count)
                ring[index % slotAhead] = hashFetchingHomeOf(index + slotAhead);
            look(index, hash);
        }
    }
    // Adds a missing text at the spot found for it, with nothing added or taken out since.
    void insertAt(const Spot& spot, const Stored& stored, int id)
    {
        if (spot.slot == noSlot || size_t(m_count + 1) * 2 > m_slots.size()) {
            place(Slot { spot.hash, id, stored });
            return;
        }
        m_slots[spot.slot] = Slot { spot.hash, id, stored };
        ++m_count;
    }
    // Takes the text out, when it is in.
    void erase(UnitSpan text)
    {
        if (m_count == 0)
            return;
        size_t slot = probe(text, hashOf(text));
        if (m_slots[slot].id != 0)
            eraseSlot(slot);
    }
    int size() const { return m_count; }
    void reserve(size_t count)
    {
        if (count * 2 > m_slots.size())
            rehash(halfFullTableSize(count, m_slots.size()));
    }

private:
    struct Slot {
        uint32_t hash { 0 };
        // 0: free.
        int32_t id { 0 };
        [[no_unique_address]] Stored text;
    };

    bool holds(const Slot& slot, UnitSpan text) const
    {
        if constexpr (std::is_empty_v<Stored>)
            return m_textOf(slot.id) == text;
        else
            return slot.text == text;
    }

    static constexpr size_t noSlot = ~size_t(0);

    size_t home(uint32_t hash) const { return hash & (m_slots.size() - 1); }
    static void fetchUnits(UnitSpan text)
    {
        const char* bytes = reinterpret_cast<const char*>(text.units);
        for (size_t offset = 0; offset < size_t(text.length) * sizeof(uint16_t); offset += 64)
            __builtin_prefetch(bytes + offset);
    }

    // The slot of the text, or the free slot where it would go.
    size_t probe(UnitSpan text, uint32_t hash) const
    {
        size_t mask = m_slots.size() - 1;
        for (size_t slot = home(hash);; slot = (slot + 1) & mask) {
            const Slot& candidate = m_slots[slot];
            if (candidate.id == 0 || (candidate.hash == hash && holds(candidate, text)))
                return slot;
        }
    }

    void place(const Slot& placed)
    {
        if (size_t(m_count + 1) * 2 > m_slots.size())
            grow();
        size_t mask = m_slots.size() - 1;
        size_t slot = home(placed.hash);
        while (m_slots[slot].id != 0)
            slot = (slot + 1) & mask;
        m_slots[slot] = placed;
        ++m_count;
    }

    void grow() { rehash(std::max<size_t>(64, m_slots.size() * 2)); }

    // `size` is a power of two.
    void rehash(size_t size)
    {
        Slots old = std::move(m_slots);
        m_slots.assign(size, Slot());
        m_count = 0;
        for (const Slot& slot : old)
            if (slot.id != 0)
                place(slot);
    }

    // The slots after it that belong at or before it move up, so that no probe meets a gap
    // before its text.
    void eraseSlot(size_t slot)
    {
        size_t mask = m_slots.size() - 1;
        for (size_t next = (slot + 1) & mask; m_slots[next].id != 0; next = (next + 1) & mask) {
            size_t wanted = home(m_slots[next].hash);
            // Whether `wanted` lies cyclically outside (slot, next].
            bool movable = slot <= next ? (wanted <= slot || wanted > next) : (wanted <= slot && wanted > next);
            if (movable) {
                m_slots[slot] = m_slots[next];
                slot = next;
            }
        }
        m_slots[slot] = Slot();
        --m_count;
    }

    // Read at random: a large index sits on huge pages where the system has them.
    using Slots = std::vector<Slot, LargeTableAllocator<Slot>>;
    Slots m_slots;
    int m_count { 0 };
    [[no_unique_address]] TextOfID m_textOf;
};

using HashedTextIndex = BasicHashedTextIndex<UnitSpan>;

} // namespace orvel
