#pragma once

#include "core/HashedTextIndex.h"
#include "core/NarrowableUnits.h"

#include <cstdint>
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
    // The arena's copy of units that all fit in a byte (NarrowableUnits::fitsNarrow), one byte
    // each.
    NarrowableUnits copyNarrow(UnitSpan units);

private:
    struct Block {
        uint16_t* units;
        size_t capacity;
    };
    void addBlock(size_t atLeast);

    std::vector<Block> m_blocks;
    size_t m_used { 0 };
};

} // namespace orvel
