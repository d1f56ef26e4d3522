#pragma once

#include "core/String.h"

#include <cstdint>
#include <deque>
#include <vector>

namespace orvel {

// The media server's paths and their ids, both ways: each path is held once, in a buffer of
// its own length, and found by the hash of its units through an open-addressed index. Paths
// are equal when their units are (no case or normalisation folding), as in the ordered map it
// stands in for. Not locked: the server's urlMapLock guards it.
class MediaURLTable {
public:
    // The id of the path; 0 when it has none.
    int find(const String& path) const;
    // Gives the path an id > 0 that it does not have yet (and that no other path has).
    void insert(const String& path, int id);
    // The path of an id; null for an id never given.
    const String* path(int id) const;
    // The id names `newPath` from now on; the old path has no id any more. Nothing happens for
    // an id never given.
    void rename(int id, const String& newPath);
    int size() const { return m_count; }

private:
    struct Slot {
        uint32_t hash { 0 };
        // 0: free.
        int32_t id { 0 };
    };

    String* entry(int id);
    size_t home(uint32_t hash) const { return hash & (m_slots.size() - 1); }
    // The slot of the path (with its hash), or the free slot where it would go.
    size_t probe(const String& path, uint32_t hash) const;
    void place(uint32_t hash, int id);
    void erase(size_t slot);
    void eraseSlotOf(const String& path);
    void grow();

    // Paths by id - m_firstID; ids of other servers in between stay empty.
    std::deque<String> m_paths;
    std::deque<bool> m_given;
    int m_firstID { 0 };
    std::vector<Slot> m_slots;
    int m_count { 0 };
};

} // namespace orvel
