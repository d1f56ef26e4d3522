#pragma once

#include <map>

namespace orvel {

// Disjoint byte ranges of a container file, merged as they are added. The container keeps two:
// the ranges that the header on disk gives to chunks, and the ranges freed since that header
// was saved, which must keep their bytes until the next save.
class FSRegionSet {
public:
    // offset -> end (exclusive)
    using Regions = std::map<long long, long long>;

    void add(long long offset, long long size);
    bool overlaps(long long offset, long long size) const;
    // The highest end of any range; 0 when there is none.
    long long end() const { return m_regions.empty() ? 0 : m_regions.rbegin()->second; }
    bool isEmpty() const { return m_regions.empty(); }
    void clear() { m_regions.clear(); }
    const Regions& regions() const { return m_regions; }

private:
    Regions m_regions;
};

} // namespace orvel
