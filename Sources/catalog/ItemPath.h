#pragma once

#include "catalog/PathScratch.h"
#include "core/NarrowableUnits.h"
#include "core/UnitArena.h"
#include "core/UnitSpan.h"

#include <algorithm>
#include <cstdint>

namespace orvel {

// A catalogue item's path, held once: the media server's copy of it (MediaURLTable::keptPath),
// shared by every item of the path and kept for the process's life, one byte a unit where it
// can; or, until the server has named the path, a copy of the item's own, in UTF-16 units, on
// the heap or lent by the PathScratch of the load that reads the item. Each is counted as
// UnitArena::copyCounted counts: the item keeps one pointer.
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
    // The same in the scratch, which must outlive the item's use of it: until `share`, or
    // `keepOwn` where the server lends no copy.
    template<typename Fill>
    void lend(PathScratch& scratch, int count, Fill&& fill)
    {
        dropOwn();
        if (count <= 0)
            return;
        uint16_t* block = scratch.take(count);
        fill(block + countUnits);
        m_counted = reinterpret_cast<uintptr_t>(block) | ownMark;
    }
    // A copy lent by a scratch becomes one of the item's own on the heap.
    void keepOwn();
    // Whether the path is the item's own, on the heap or lent.
    bool isOwn() const { return (m_counted & ownMark) != 0; }
    // The units of the item's own copy, which are UTF-16; empty for a shared one.
    UnitSpan ownUnits() const;

private:
    static constexpr uintptr_t ownMark = 1;
    // With ownMark: on the heap, the item's to free.
    static constexpr uintptr_t heapMark = 2;
    static constexpr int countUnits = int(sizeof(uint32_t) / sizeof(uint16_t));

    const void* counted() const
    {
        return reinterpret_cast<const void*>(isOwn() ? m_counted & ~(ownMark | heapMark) : m_counted);
    }
    // The own block of `count` units after their count, in place of the path held before;
    // null for an empty path.
    uint16_t* ownBlock(int count);
    void dropOwn();

    // The server's copies lie at even addresses, as UTF-16 units do: the low bit marks an own
    // copy, which lies at a multiple of four (a scratch's) or more (the heap's), and the next bit
    // one on the heap.
    uintptr_t m_counted { 0 };
};

} // namespace orvel
