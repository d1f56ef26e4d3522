#include "media/MediaURLTable.h"

namespace orvel {

namespace {

constexpr size_t firstSlotCount = 64;

uint32_t hashOf(const String& path) { return uint32_t(path.hash() >> 32); }

} // namespace

const String* MediaURLTable::path(int id) const
{
    return const_cast<MediaURLTable*>(this)->entry(id);
}

String* MediaURLTable::entry(int id)
{
    if (m_paths.empty() || id < m_firstID || size_t(id - m_firstID) >= m_paths.size())
        return nullptr;
    size_t index = size_t(id - m_firstID);
    // Ids handed out by another server leave holes.
    return m_given[index] ? &m_paths[index] : nullptr;
}

size_t MediaURLTable::probe(const String& wanted, uint32_t hash) const
{
    size_t mask = m_slots.size() - 1;
    for (size_t slot = home(hash);; slot = (slot + 1) & mask) {
        const Slot& candidate = m_slots[slot];
        if (candidate.id == 0)
            return slot;
        if (candidate.hash == hash && *path(candidate.id) == wanted)
            return slot;
    }
}

int MediaURLTable::find(const String& path) const
{
    if (m_count == 0)
        return 0;
    return m_slots[probe(path, hashOf(path))].id;
}

void MediaURLTable::insert(const String& path, int id)
{
    if (id <= 0 || entry(id) || find(path))
        return;
    if (m_paths.empty())
        m_firstID = id;
    if (id < m_firstID) {
        m_paths.insert(m_paths.begin(), size_t(m_firstID - id), String());
        m_given.insert(m_given.begin(), size_t(m_firstID - id), false);
        m_firstID = id;
    }
    size_t index = size_t(id - m_firstID);
    if (index >= m_paths.size()) {
        m_paths.resize(index + 1);
        m_given.resize(index + 1, false);
    }
    m_paths[index] = String::exact(path.units(), path.length());
    m_given[index] = true;
    place(hashOf(path), id);
}

void MediaURLTable::place(uint32_t hash, int id)
{
    // At most half full, so that a probe ends soon.
    if (size_t(m_count + 1) * 2 > m_slots.size())
        grow();
    size_t mask = m_slots.size() - 1;
    size_t slot = home(hash);
    while (m_slots[slot].id != 0)
        slot = (slot + 1) & mask;
    m_slots[slot] = Slot { hash, id };
    ++m_count;
}

void MediaURLTable::grow()
{
    std::vector<Slot> old = std::move(m_slots);
    m_slots.assign(std::max(firstSlotCount, old.size() * 2), Slot());
    m_count = 0;
    for (const Slot& slot : old)
        if (slot.id != 0)
            place(slot.hash, slot.id);
}

// Backward-shift deletion: the slots after it that belong at or before it move up, so that no
// probe meets a gap before its path.
void MediaURLTable::erase(size_t slot)
{
    size_t mask = m_slots.size() - 1;
    size_t next = (slot + 1) & mask;
    while (m_slots[next].id != 0) {
        size_t wanted = home(m_slots[next].hash);
        // Whether `wanted` lies cyclically outside (slot, next].
        bool movable = slot <= next ? (wanted <= slot || wanted > next) : (wanted <= slot && wanted > next);
        if (movable) {
            m_slots[slot] = m_slots[next];
            slot = next;
        }
        next = (next + 1) & mask;
    }
    m_slots[slot] = Slot();
    --m_count;
}

void MediaURLTable::eraseSlotOf(const String& path)
{
    if (m_count == 0)
        return;
    size_t slot = probe(path, hashOf(path));
    if (m_slots[slot].id != 0)
        erase(slot);
}

void MediaURLTable::rename(int id, const String& newPath)
{
    String* current = entry(id);
    if (!current)
        return;
    eraseSlotOf(*current);
    // A path that had an id of its own gives it up to this one, as the ordered map's
    // assignment did (that id still names it the other way).
    eraseSlotOf(newPath);
    *current = String::exact(newPath.units(), newPath.length());
    place(hashOf(newPath), id);
}

} // namespace orvel
