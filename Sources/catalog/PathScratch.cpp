#include "catalog/PathScratch.h"

#include <algorithm>
#include <cstring>

namespace orvel {

namespace {

// 256 KB, then doubling to 4 MB: blocks the heap maps and gives back whole.
constexpr size_t firstBlockWords = size_t(64) << 10;
constexpr size_t largestBlockWords = size_t(1) << 20;

} // namespace

uint16_t* PathScratch::take(int count)
{
    // The count word and the units, rounded up to whole words.
    size_t words = 1 + (size_t(count) + 1) / 2;
    if (m_blocks.empty() || m_blocks.back().capacity - m_used < words) {
        size_t capacity = m_blocks.empty() ? firstBlockWords : std::min(m_blocks.back().capacity * 2, largestBlockWords);
        capacity = std::max(capacity, words);
        m_blocks.push_back({ std::make_unique_for_overwrite<uint32_t[]>(capacity), capacity });
        m_used = 0;
    }
    uint32_t* taken = m_blocks.back().words.get() + m_used;
    m_used += words;
    // Wide: the low bit of the count is clear.
    *taken = uint32_t(count) << 1;
    return reinterpret_cast<uint16_t*>(taken);
}

} // namespace orvel
