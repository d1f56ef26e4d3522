#pragma once

#include "core/HashedTextIndex.h"
#include "core/NarrowableUnits.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace orvel {

// Code units kept for good, copied end to end into large blocks: texts copied one after the
// other lie side by side, so that reading them in that order streams through memory, and none
// costs an allocation of its own. A copy never moves; nothing is given back before the arena
// goes.
class UnitArena {
public:
    UnitArena() = default;
    UnitArena(const UnitArena&) = delete;
    UnitArena& operator=(const UnitArena&) = delete;
    ~UnitArena();

    // The arena's copy of the units; an empty span for empty ones.
    UnitSpan copy(UnitSpan units);
    // The arena's copy of the units after their count, one byte a unit where they all fit: the
    // copy is known by where it starts alone (countedAt), empty units included.
    const void* copyCounted(UnitSpan units);
    static NarrowableUnits countedAt(const void* copy)
    {
        uint32_t count;
        std::memcpy(&count, copy, sizeof count);
        return { static_cast<const uint8_t*>(copy) + sizeof count, int32_t(count >> 1), (count & 1) != 0 };
    }

private:
    struct Block {
        uint16_t* units;
        size_t capacity;
    };
    void addBlock(size_t atLeast);
    // `units` units at the end of the last block, a new one when it has no room.
    uint16_t* take(size_t units);

    std::vector<Block> m_blocks;
    size_t m_used { 0 };
};

} // namespace orvel
