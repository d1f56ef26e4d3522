#pragma once

#include "core/HashedTextIndex.h"
#include "core/NarrowableUnits.h"
#include "core/String.h"
#include "core/UnitArena.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

namespace orvel {

// The media server's paths and their ids, both ways: each path is held once, in an arena in
// the order the ids were given (a catalogue that names its paths in that order again reads
// them side by side), one byte a unit where every unit fits in one, and found by the hash of
// its units. Paths are equal when their units
// are (no case or normalisation folding), as in the ordered map it stands in for. Not locked:
// the server's urlMapLock guards it. The copies are lent to the catalogue's items, which hold
// their path nowhere else: a copy stays put, and lives as long as the process.
class MediaURLTable {
public:
    MediaURLTable()
        : m_index(TextOfID { this })
    {
    }
    ~MediaURLTable();
    // The index finds its texts through the table.
    MediaURLTable(const MediaURLTable&) = delete;
    MediaURLTable& operator=(const MediaURLTable&) = delete;

    // The id of the path; 0 when it has none.
    int find(const String& path) const { return find(UnitSpan::of(path)); }
    int find(UnitSpan path) const { return m_index.find(path); }
    // Gives the path an id > 0 that it does not have yet (and that no other path has).
    void insert(const String& path, int id);
    // The path's copy (keptPath) and its id, given as findOrGive gives it; null (and the id
    // still found or given) where that id names another path.
    const void* keep(UnitSpan path, int& id, int& lastGiven)
    {
        id = findOrGive(path, m_index.spot(path), lastGiven);
        return keptCopyOf(id, path);
    }
    // The id of the path; a path without one gets ++lastGiven (given unless an id of that value
    // was given already). The path is hashed and looked up once.
    int findOrGive(const String& path, int& lastGiven)
    {
        UnitSpan units = UnitSpan::of(path);
        return findOrGive(units, m_index.spot(units), lastGiven);
    }
    // findOrGive of each path, in order, into `ids`: each path's units and slot are asked of
    // memory a few paths before it is looked up, so that the misses overlap. The units must
    // stay put during the call. `hashes` is empty or holds each path's `hashOf`, made ahead.
    // With `kept`, each path's copy (keptPath) goes there too.
    void findOrGiveEach(const std::vector<UnitSpan>& paths, const std::vector<uint32_t>& hashes,
        std::vector<int>& ids, int& lastGiven, std::vector<const void*>* kept = nullptr);
    // find of each path, in order, into `ids`, with the misses overlapped as above; with `kept`,
    // each found path's copy goes there too (null for a path without an id).
    void findEach(const std::vector<UnitSpan>& paths, const std::vector<uint32_t>& hashes, std::vector<int>& ids,
        std::vector<const void*>* kept = nullptr) const;
    // The hash a path is looked up by, which any thread may make.
    static uint32_t hashOf(UnitSpan path) { return Index::hashOf(path); }
    // Room for `count` paths in all without growing the index.
    void reserve(int count) { m_index.reserve(size_t(std::max(count, 0))); }
    // Whether the id was given.
    bool has(int id) const { return entry(id) != nullptr; }
    // The path of an id; empty for an id never given.
    String path(int id) const;
    // The table's copy of an id's path (UnitArena::countedAt reads it), which never moves and
    // outlives the table: a rename copies the new path and leaves the old copy as it was. Null
    // for an id never given.
    const void* keptPath(int id) const
    {
        const Entry* found = entry(id);
        return found ? found->path : nullptr;
    }
    // The id names `newPath` from now on; the old path has no id any more. Nothing happens for
    // an id never given.
    void rename(int id, const String& newPath);
    int size() const { return m_index.size(); }

private:
    // The index's slots hold the hash and the id alone: the path is the id's entry's.
    struct ByID { };
    struct TextOfID {
        const MediaURLTable* table;
        NarrowableUnits operator()(int id) const;
    };
    using Index = BasicHashedTextIndex<ByID, TextOfID>;
    // The arena's counted copy of the path; null where the id was not given (ids handed out
    // by another server leave such entries).
    struct Entry {
        const void* path { nullptr };

        bool given() const { return path != nullptr; }
        NarrowableUnits text() const { return UnitArena::countedAt(path); }
    };
    int findOrGive(UnitSpan path, const Index::Spot& spot, int& lastGiven);
    // HashedTextIndex::lookAhead over the paths, with their hashes where there is one for each.
    template <typename Look>
    void lookAhead(const std::vector<UnitSpan>& paths, const std::vector<uint32_t>& hashes, const Look& look) const
    {
        m_index.lookAhead(paths.size(), [&](size_t index) { return paths[index]; },
            hashes.size() == paths.size() ? hashes.data() : nullptr, look);
    }
    const Entry* entry(int id) const;
    // keptPath where the id names `path` (an id given by another server may name another).
    const void* keptCopyOf(int id, UnitSpan path) const;
    // The entry of an id not given, made when missing.
    Entry& entryToGive(int id);
    // A renamed path's old units stay in the arena: renames are rare.
    void assign(Entry& entry, UnitSpan path);

    // Paths by id - m_firstID.
    std::deque<Entry> m_entries;
    int m_firstID { 0 };
    Index m_index;
    std::unique_ptr<UnitArena> m_paths { std::make_unique<UnitArena>() };
};

// Asked only for ids in the index, which are all given.
inline NarrowableUnits MediaURLTable::TextOfID::operator()(int id) const
{
    return table->m_entries[size_t(id - table->m_firstID)].text();
}

} // namespace orvel
