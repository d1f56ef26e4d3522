#pragma once

#include "core/FSBlock.h"

#include <cstddef>
#include <map>
#include <vector>

namespace orvel {

// The free blocks of a container, ordered by offset. Blocks never overlap; merge() keeps them
// from touching. The searches are linear: free-block lists stay short in practice.
class FSFreeBlocks {
public:
    using Map = std::map<long long, long long>; // offset -> size
    using Position = Map::iterator;

    Position end() { return m_blocks.end(); }
    bool isEmpty() const { return m_blocks.empty(); }
    size_t count() const { return m_blocks.size(); }
    void clear() { m_blocks.clear(); }
    static FSBlock blockAt(Position position) { return { position->first, position->second }; }

    // The block that starts exactly at `offset`.
    Position searchOffset(long long offset);
    // The largest block of at least `size` bytes; of several, the lowest.
    Position searchMinsize(long long size);
    // The lowest block of at least `size` bytes that starts below `limit`.
    Position searchMinsizeBefore(long long limit, long long size);

    // Records a block that touches no other block (the caller merges afterwards).
    Position insert(FSBlock block);
    // Merges the block at `offset` with the blocks that end where it starts or start where it
    // ends; the merged block's position.
    Position merge(long long offset);
    // Takes `size` bytes from the front of the block; the block goes when nothing is left.
    void takeFront(Position position, long long size);
    void erase(Position position) { m_blocks.erase(position); }
    // Drops every block that starts at or behind `offset`.
    void eraseFrom(long long offset);

    std::vector<FSBlock> list() const;

private:
    Map m_blocks;
};

} // namespace orvel
