/*
 * Manages one tagged word that points either to a shared counted path or to the item's own block,
 * which is freed here only if it is on the heap.
 */
#include "catalog/ItemPath.h"

#include <algorithm>
#include <cstring>

namespace orvel {

ItemPath::ItemPath(const ItemPath& other)
{
    if (other.isOwn())
        own(other.ownUnits());
    else
        m_counted = other.m_counted;
}

void ItemPath::share(const void* kept)
{
    dropOwn();
    m_counted = reinterpret_cast<uintptr_t>(kept);
}

uint16_t* ItemPath::ownBlock(int count)
{
    dropOwn();
    if (count <= 0)
        return nullptr;
    // For 5 units this allocates 7: two for the 32-bit count, stored as 10, then the path.
    auto* block = new uint16_t[size_t(countUnits) + size_t(count)];
    // Wide: the low bit of the count is clear.
    uint32_t counted = uint32_t(count) << 1;
    std::memcpy(block, &counted, sizeof counted);
    m_counted = reinterpret_cast<uintptr_t>(block) | ownMark | heapMark;
    return block;
}

void ItemPath::keepOwn()
{
    // The span stays readable while the word is replaced, since dropOwn does not free a lent
    // block.
    if (isOwn() && !(m_counted & heapMark))
        own(ownUnits());
}

UnitSpan ItemPath::ownUnits() const
{
    if (!isOwn())
        return {};
    NarrowableUnits path = units();
    return { static_cast<const uint16_t*>(path.data), path.length };
}

void ItemPath::dropOwn()
{
    if (isOwn() && (m_counted & heapMark))
        delete[] static_cast<const uint16_t*>(counted());
    m_counted = 0;
}

} // namespace orvel
