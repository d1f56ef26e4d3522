#pragma once

#include "media/FilesByURLID.h"

#include <unordered_set>
#include <vector>

namespace orvel {

// Items gathered for one item map and merged into it in one pass when committed (at the
// latest when it ends): a loop that adds many items to a large map stays linear. `holds`
// answers for the map as it will be, so that one id is never added twice.
class FileMapAdditions {
public:
    explicit FileMapAdditions(FilesByURLID& map)
        : m_map(map)
    {
    }
    ~FileMapAdditions() { commit(); }
    FileMapAdditions(const FileMapAdditions&) = delete;
    FileMapAdditions& operator=(const FileMapAdditions&) = delete;

    bool holds(int urlID) const { return m_ids.count(urlID) || m_map.count(urlID); }
    // False, and nothing added, when the map holds the id or will.
    bool add(int urlID, MediaBrowserFile* item)
    {
        if (holds(urlID))
            return false;
        m_ids.insert(urlID);
        m_entries.emplace_back(urlID, item);
        return true;
    }
    void commit()
    {
        m_map.insert(m_entries.begin(), m_entries.end());
        m_entries.clear();
        m_ids.clear();
    }

private:
    FilesByURLID& m_map;
    std::vector<FilesByURLID::value_type> m_entries;
    std::unordered_set<int> m_ids;
};

} // namespace orvel
