#pragma once

#include "core/NarrowableUnits.h"
#include "core/UnitArena.h"
#include "core/UnitSpan.h"

#include <algorithm>
#include <cstdint>

namespace orvel {

// A catalogue item's path, held once: the media server's copy of it (MediaURLTable::keptPath),
// shared by every item of the path and kept for the process's life, one byte a unit where it
// can; or, until the server has named the path, a copy of the item's own, in UTF-16 units.
// Either is counted as UnitArena::copyCounted counts: the item keeps one pointer.
class ItemPath {
public:
    ItemPath() = default;
    ItemPath(const ItemPath& other);
    ItemPath& operator=(const ItemPath&) = delete;
    ~ItemPath() { dropOwn(); }

    NarrowableUnits units() const { return m_counted ? UnitArena::countedAt(counted()) : NarrowableUnits {}; }
    String text() const { return units().text(); }
    bool isEmpty() const { return units().length == 0; }

    // The server's copy; null leaves the path empty.
    void share(const void* kept);
    // A copy of the item's own, of `count` units that `fill(uint16_t*)` writes whole.
    template<typename Fill>
    void own(int count, Fill&& fill)
    {
        uint16_t* block = ownBlock(count);
        if (block)
            fill(block + countUnits);
    }
    void own(UnitSpan path)
    {
        own(path.length, [&](uint16_t* out) { std::copy_n(path.units, path.length, out); });
    }
    bool isOwn() const { return (m_counted & ownMark) != 0; }
    // The units of the item's own copy, which are UTF-16; empty for a shared one.
    UnitSpan ownUnits() const;

private:
    static constexpr uintptr_t ownMark = 1;
    static constexpr int countUnits = int(sizeof(uint32_t) / sizeof(uint16_t));

    const void* counted() const { return reinterpret_cast<const void*>(m_counted & ~ownMark); }
    // The own block of `count` units after their count, in place of the path held before;
    // null for an empty path.
    uint16_t* ownBlock(int count);
    void dropOwn();

    // The server's copies lie at even addresses, as UTF-16 units do: the low bit marks an own copy.
    uintptr_t m_counted { 0 };
};

} // namespace orvel
