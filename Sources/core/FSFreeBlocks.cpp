/*
 * Keeps free regions in a map from offset to size, so that neighbours in the map are also the
 * nearest in the file and merging looks only at the entries on either side. Callers insert a block
 * and then merge at its offset; a search that finds nothing returns end().
 */
#include "core/FSFreeBlocks.h"

#include <iterator>

namespace orvel {

FSFreeBlocks::Position FSFreeBlocks::searchOffset(long long offset)
{
    return m_blocks.find(offset);
}

FSFreeBlocks::Position FSFreeBlocks::searchMinsize(long long size)
{
    Position best = m_blocks.end();
    for (auto block = m_blocks.begin(); block != m_blocks.end(); ++block) {
        // The strict comparison keeps the lowest of equal blocks: for sizes 40, 90, 90 and a
        // request of 50, the first 90 wins.
        if (block->second >= size && (best == m_blocks.end() || block->second > best->second))
            best = block;
    }
    return best;
}

FSFreeBlocks::Position FSFreeBlocks::searchMinsizeBefore(long long limit, long long size)
{
    for (auto block = m_blocks.begin(); block != m_blocks.end() && block->first < limit; ++block) {
        if (block->second >= size)
            return block;
    }
    return m_blocks.end();
}

FSFreeBlocks::Position FSFreeBlocks::insert(FSBlock block)
{
    return m_blocks.insert_or_assign(block.offset, block.size).first;
}

FSFreeBlocks::Position FSFreeBlocks::merge(long long offset)
{
    Position block = m_blocks.find(offset);
    if (block == m_blocks.end())
        return block;
    if (block != m_blocks.begin()) {
        Position previous = std::prev(block);
        if (previous->first + previous->second == block->first) {
            // The lower block keeps its key and grows: 16+8 and 24+8 become 16+16.
            previous->second += block->second;
            m_blocks.erase(block);
            block = previous;
        }
    }
    Position next = std::next(block);
    if (next != m_blocks.end() && block->first + block->second == next->first) {
        block->second += next->second;
        m_blocks.erase(next);
    }
    return block;
}

void FSFreeBlocks::takeFront(Position position, long long size)
{
    // Worked out before the erase, which invalidates the position. The key changes, so the rest
    // needs a new entry: 20 bytes taken from 100+50 leave 120+30.
    FSBlock rest { position->first + size, position->second - size };
    m_blocks.erase(position);
    if (rest.size > 0)
        m_blocks.emplace(rest.offset, rest.size);
}

void FSFreeBlocks::eraseFrom(long long offset)
{
    m_blocks.erase(m_blocks.lower_bound(offset), m_blocks.end());
}

std::vector<FSBlock> FSFreeBlocks::list() const
{
    std::vector<FSBlock> blocks;
    blocks.reserve(m_blocks.size());
    for (auto [offset, size] : m_blocks)
        blocks.push_back({ offset, size });
    return blocks;
}

} // namespace orvel
