#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace orvel {

// The paths of items being read, until the media server names them and the items take its
// copies: copied end to end into large blocks that go with the scratch, so that they cost no
// allocation each and leave no holes in the heap once the items share the server's copies.
// Each copy is a count word (as UnitArena::copyCounted counts, wide) and its UTF-16 units, at a
// four-byte boundary. Not locked: one reader fills one.
class PathScratch {
public:
    PathScratch() = default;
    PathScratch(const PathScratch&) = delete;
    PathScratch& operator=(const PathScratch&) = delete;

    // Room for the count word and `count` units, the count written.
    uint16_t* take(int count);

private:
    struct Block {
        std::unique_ptr<uint32_t[]> words;
        size_t capacity;
    };
    std::vector<Block> m_blocks;
    size_t m_used { 0 };
};

} // namespace orvel
