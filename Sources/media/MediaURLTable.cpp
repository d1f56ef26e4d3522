#include "media/MediaURLTable.h"

#include <algorithm>
#include <mutex>

namespace orvel {

namespace {

// The arenas of the tables gone, whose copies items may still hold; reachable to the end.
void keepForTheProcess(std::unique_ptr<UnitArena> arena)
{
    static auto* lock = new std::mutex;
    static auto* kept = new std::vector<std::unique_ptr<UnitArena>>;
    std::lock_guard guard(*lock);
    kept->push_back(std::move(arena));
}

} // namespace

MediaURLTable::~MediaURLTable()
{
    if (!m_entries.empty())
        keepForTheProcess(std::move(m_paths));
}

void MediaURLTable::assign(Entry& entry, UnitSpan path) { entry.path = m_paths->copyCounted(path); }

const MediaURLTable::Entry* MediaURLTable::entry(int id) const
{
    if (m_entries.empty() || id < m_firstID || size_t(id - m_firstID) >= m_entries.size())
        return nullptr;
    const Entry& found = m_entries[size_t(id - m_firstID)];
    return found.given() ? &found : nullptr;
}

String MediaURLTable::path(int id) const
{
    const Entry* found = entry(id);
    return found ? found->text().text() : String();
}

MediaURLTable::Entry& MediaURLTable::entryToGive(int id)
{
    if (m_entries.empty())
        m_firstID = id;
    if (id < m_firstID) {
        for (; m_firstID > id; --m_firstID)
            m_entries.emplace_front();
    }
    size_t index = size_t(id - m_firstID);
    if (index >= m_entries.size())
        m_entries.resize(index + 1);
    return m_entries[index];
}

void MediaURLTable::insert(const String& path, int id)
{
    if (id <= 0 || has(id) || find(path))
        return;
    Entry& given = entryToGive(id);
    assign(given, UnitSpan::of(path));
    m_index.insert(UnitSpan::of(path), ByID {}, id);
}

int MediaURLTable::findOrGive(UnitSpan path, const Index::Spot& spot, int& lastGiven)
{
    if (spot.id)
        return spot.id;
    int id = ++lastGiven;
    if (id <= 0 || has(id))
        return id;
    Entry& given = entryToGive(id);
    assign(given, path);
    m_index.insertAt(spot, ByID {}, id);
    return id;
}

void MediaURLTable::findOrGiveEach(const std::vector<UnitSpan>& paths, const std::vector<uint32_t>& hashes,
    std::vector<int>& ids, int& lastGiven, std::vector<const void*>* kept)
{
    ids.resize(paths.size());
    if (kept)
        kept->resize(paths.size());
    // A slot is found just before its path is named: the names given before may have moved it.
    lookAhead(paths, hashes, [&](size_t index, uint32_t hash) {
        ids[index] = findOrGive(paths[index], m_index.spot(paths[index], hash), lastGiven);
        if (kept)
            (*kept)[index] = keptCopyOf(ids[index], paths[index]);
    });
}

void MediaURLTable::findEach(const std::vector<UnitSpan>& paths, const std::vector<uint32_t>& hashes,
    std::vector<int>& ids, std::vector<const void*>* kept) const
{
    ids.resize(paths.size());
    if (kept)
        kept->resize(paths.size());
    lookAhead(paths, hashes, [&](size_t index, uint32_t hash) {
        ids[index] = m_index.spot(paths[index], hash).id;
        if (kept)
            (*kept)[index] = keptPath(ids[index]);
    });
}

const void* MediaURLTable::keptCopyOf(int id, UnitSpan path) const
{
    const Entry* found = entry(id);
    return found && found->text() == path ? found->path : nullptr;
}

void MediaURLTable::rename(int id, const String& newPath)
{
    if (!has(id))
        return;
    Entry& current = m_entries[size_t(id - m_firstID)];
    // The old path leaves the index only where it names this id: another id may have taken it.
    String oldPath = current.text().text();
    if (m_index.find(UnitSpan::of(oldPath)) == id)
        m_index.erase(UnitSpan::of(oldPath));
    // A path that had an id of its own gives it up to this one, as the ordered map's
    // assignment did (that id still names it the other way).
    m_index.erase(UnitSpan::of(newPath));
    assign(current, UnitSpan::of(newPath));
    m_index.insert(UnitSpan::of(newPath), ByID {}, id);
}

} // namespace orvel
