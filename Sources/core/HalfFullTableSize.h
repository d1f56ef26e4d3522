#pragma once

#include <algorithm>
#include <cstddef>

namespace orvel {

// The slot count, a power of two of at least 64 and at least `current`, at which an
// open-addressed table holds `count` entries at most half full.
inline size_t halfFullTableSize(size_t count, size_t current)
{
    size_t size = std::max<size_t>(64, current);
    while (count * 2 > size)
        size *= 2;
    return size;
}

} // namespace orvel
