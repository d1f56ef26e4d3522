/*
 * Holds ranges in a map that add() keeps disjoint and non-touching, which lets overlaps() decide
 * by looking at one range.
 */
#include "core/FSRegionSet.h"

#include <algorithm>
#include <iterator>

namespace orvel {

void FSRegionSet::add(long long offset, long long size)
{
    if (size <= 0)
        return;
    long long start = offset;
    long long end = offset + size;
    auto next = m_regions.upper_bound(start);
    if (next != m_regions.begin()) {
        auto previous = std::prev(next);
        // Touching counts as meeting: adding 20 to 30 between 10-20 and 30-40 leaves 10-40.
        if (previous->second >= start) {
            start = previous->first;
            end = std::max(end, previous->second);
            m_regions.erase(previous);
        }
    }
    while (next != m_regions.end() && next->first <= end) {
        end = std::max(end, next->second);
        next = m_regions.erase(next);
    }
    m_regions.emplace(start, end);
}

bool FSRegionSet::overlaps(long long offset, long long size) const
{
    if (size <= 0)
        return false;
    long long end = offset + size;
    // Of the ranges that start before `end`, the last one also reaches furthest.
    auto next = m_regions.lower_bound(end);
    if (next == m_regions.begin())
        return false;
    return std::prev(next)->second > offset;
}

} // namespace orvel
