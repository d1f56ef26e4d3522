/*
 * Keeps a locked list of group and id pairs, holding one reference to each non-null group from
 * add() until the record is destroyed, which gives them back.
 */
#include "catalog/AddedItemsRecord.h"

#include "catalog/MediaBrowserGroup.h"

namespace orvel {

AddedItemsRecord::~AddedItemsRecord()
{
    for (const Entry& entry : m_entries)
        if (entry.group)
            entry.group->release();
}

void AddedItemsRecord::add(MediaBrowserGroup* group, int urlID)
{
    if (group)
        group->retain();
    std::lock_guard guard(m_mutex);
    m_entries.push_back({ group, urlID });
}

std::vector<AddedItemsRecord::Entry> AddedItemsRecord::entries() const
{
    std::lock_guard guard(m_mutex);
    return m_entries;
}

} // namespace orvel
