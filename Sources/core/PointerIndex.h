#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace orvel {

// An open-addressed map from object addresses to numbers (>= 0), for numbering many objects
// while a file is written: one probe reads one slot, with no node to follow. Linear probing,
// at most half full, no deletion; not locked. The null address is not a key.
class PointerIndex {
public:
    // Room for `count` keys without growing.
    void reserve(size_t count)
    {
        while (count * 2 > m_slots.size())
            grow();
    }
    // False, the number kept, when the key has one already.
    bool emplace(const void* key, int number)
    {
        if (size_t(m_count + 1) * 2 > m_slots.size())
            grow();
        Slot& slot = m_slots[probe(key)];
        if (slot.key)
            return false;
        slot = Slot { key, number };
        ++m_count;
        return true;
    }
    // The key's number; -1 when it has none.
    int find(const void* key) const
    {
        if (m_count == 0)
            return -1;
        const Slot& slot = m_slots[probe(key)];
        return slot.key ? slot.number : -1;
    }
    int size() const { return m_count; }
    // Asks for the key's home slot from memory, a while before the key is looked up or added.
    void prefetch(const void* key) const
    {
        if (!m_slots.empty())
            __builtin_prefetch(&m_slots[home(key)]);
    }

private:
    struct Slot {
        const void* key { nullptr };
        int number { -1 };
    };

    // Objects are aligned: the low bits carry nothing, the multiply spreads the others.
    size_t home(const void* key) const
    {
        uint64_t bits = uint64_t(reinterpret_cast<uintptr_t>(key)) * 0x9E3779B97F4A7C15ull;
        return size_t(bits >> m_shift);
    }

    // The key's slot, or the free slot where it would go.
    size_t probe(const void* key) const
    {
        size_t mask = m_slots.size() - 1;
        for (size_t slot = home(key);; slot = (slot + 1) & mask)
            if (m_slots[slot].key == key || !m_slots[slot].key)
                return slot;
    }

    void grow()
    {
        std::vector<Slot> old = std::move(m_slots);
        size_t size = old.empty() ? 64 : old.size() * 2;
        m_slots.assign(size, Slot());
        m_shift = 64;
        for (size_t bits = size; bits > 1; bits >>= 1)
            --m_shift;
        for (const Slot& slot : old)
            if (slot.key)
                m_slots[probe(slot.key)] = slot;
    }

    std::vector<Slot> m_slots;
    int m_count { 0 };
    // 64 - log2 of the slot count: the multiply's top bits pick the home slot.
    int m_shift { 64 };
};

} // namespace orvel
