#pragma once

#include "core/String.h"
#include "core/UnitSpan.h"
#include "core/WideUnits.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace orvel {

// Sorts texts in the order of String::isSmallerAlphaNumeric, equal ones as they came (what a
// stable sort with it gives), through a byte key made once for each text. A sort of many names
// then compares small packed keys instead of reaching every name's units again at each step.
class NaturalSortKeys {
public:
    explicit NaturalSortKeys(size_t expectedCount = 0);

    void add(const String& text) { add(UnitSpan::of(text)); }
    void add(UnitSpan text);
    void add(NarrowableUnits text)
    {
        WideUnits wide(text);
        add(wide.span());
    }
    size_t count() const { return m_entries.size(); }

    // The positions of the added texts in sorted order; `descending` reverses the order of the
    // texts but not that of equal ones.
    std::vector<uint32_t> sortedPositions(bool descending = false);
    // For each added text, in the order added, its rank in ascending order: texts that compare
    // equal share a rank, and the ranks of two texts compare as the texts do.
    std::vector<uint32_t> ranks();

private:
    struct Entry {
        // The key's first eight bytes, big-endian and padded with zeros, which decide most pairs.
        uint64_t head;
        uint32_t offset;
        uint32_t size;
        int32_t textLength;
        uint32_t position;
    };

    int compare(const Entry& a, const Entry& b) const;
    void appendKey(int32_t key);

    std::vector<uint8_t> m_bytes;
    std::vector<Entry> m_entries;
};

template<typename Item, typename TextOf>
void sortNaturally(std::vector<Item>& items, TextOf textOf, bool descending = false)
{
    NaturalSortKeys keys(items.size());
    for (const Item& item : items)
        keys.add(textOf(item));
    std::vector<Item> sorted;
    sorted.reserve(items.size());
    for (uint32_t position : keys.sortedPositions(descending))
        sorted.push_back(std::move(items[position]));
    items = std::move(sorted);
}

} // namespace orvel
