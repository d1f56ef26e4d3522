#pragma once

#include "core/HashedTextIndex.h"

#include <cstdint>
#include <vector>

namespace orvel {

class Stream;

// One string pool of a catalogue file as read: the units of every entry in one buffer, each
// entry a span of it, so that a pool of a name for each item costs two allocations, not one
// for each name. Entries the file does not give are empty.
class CataloguePoolTexts {
public:
    // Reads `count` entries, each a text then its index, from a chunk that ends at `end`; an
    // index outside the count marks the stream failed.
    void read(Stream& stream, int count, long long end);

    int size() const { return int(m_entries.size()); }
    bool contains(int index) const { return index >= 0 && index < size(); }
    // The entry's units; valid until the next read. The index must be contained.
    UnitSpan at(int index) const
    {
        const Entry& entry = m_entries[size_t(index)];
        return { m_units.data() + entry.offset, entry.length };
    }

private:
    struct Entry {
        uint32_t offset { 0 };
        int32_t length { 0 };
    };

    std::vector<uint16_t> m_units;
    std::vector<Entry> m_entries;
};

} // namespace orvel
