#pragma once

#include <algorithm>
#include <set>
#include <vector>

namespace orvel {

// A set of URL IDs for one pass over a catalogue's items. IDs are handed out from one upwards,
// so a bit per ID is smaller and faster than a tree; the rare negative ones go to a set.
class MarkedURLIDs {
public:
    // Marks the ID; false when it was marked already.
    bool mark(int urlID)
    {
        if (urlID < 0)
            return m_negative.insert(urlID).second;
        size_t index = size_t(urlID);
        if (index >= m_bits.size())
            m_bits.resize(std::max(index + 1, m_bits.size() * 2), false);
        if (m_bits[index])
            return false;
        m_bits[index] = true;
        return true;
    }

    bool isMarked(int urlID) const
    {
        if (urlID < 0)
            return m_negative.count(urlID) > 0;
        return size_t(urlID) < m_bits.size() && m_bits[size_t(urlID)];
    }

private:
    std::vector<bool> m_bits;
    std::set<int> m_negative;
};

} // namespace orvel
