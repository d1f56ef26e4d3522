/*
 * Passes references from a retained list to the list that replaces it. begin files the old items
 * in a table under their keys, adopt empties the slot of an item the new list takes so that its
 * reference moves without a retain, and finish releases what was not taken. Adopting therefore
 * belongs between begin and finish.
 */
#include "browser/RetainedItemsHandover.h"

#include "catalog/MediaBrowserFile.h"

#include <algorithm>

namespace orvel {

void RetainedItemsHandover::begin(std::vector<MediaBrowserFile*>& items, const std::vector<int>& keys)
{
    // An earlier handover still open is closed first, or its references would be lost when the
    // members are refilled.
    finish();
    m_items.swap(items);
    items.clear();
    bool keyed = keys.size() == m_items.size();
    m_keys = keyed ? keys : std::vector<int>(m_items.size(), -1);
    // With 10 items the table grows for a highest key up to 4135; items whose keys lie past its
    // end go to m_unkeyed.
    int highest = -1;
    for (int key : m_keys)
        highest = std::max(highest, key);
    // Keys are dense from one upwards; far past the list's length, they are not worth a table.
    if (highest >= 0 && size_t(highest) < m_items.size() * 4 + 4096 && size_t(highest) >= m_byKey.size())
        m_byKey.resize(size_t(highest) + 1, nullptr);
    for (size_t index = 0; index < m_items.size(); ++index) {
        int key = m_keys[index];
        // The first item under a key gets the slot: keys 3, 3, -1 put one item in slot 3 and two
        // in m_unkeyed.
        if (key >= 0 && size_t(key) < m_byKey.size() && !m_byKey[size_t(key)]) {
            m_byKey[size_t(key)] = m_items[index];
            m_waiting.push_back(key);
        } else {
            m_unkeyed.push_back(m_items[index]);
        }
    }
}

namespace {

// How many items ahead a walk asks memory for the item it will write to: items lie scattered,
// and each retain or release otherwise waits for its item's memory.
constexpr size_t fetchAhead = 8;

void fetchForWrite(const void* item) { __builtin_prefetch(item, 1, 3); }

} // namespace

bool RetainedItemsHandover::waitsUnder(const MediaBrowserFile* item, int key) const
{
    return key >= 0 && size_t(key) < m_byKey.size() && m_byKey[size_t(key)] == item;
}

void RetainedItemsHandover::adopt(MediaBrowserFile* item, int key)
{
    if (waitsUnder(item, key)) {
        // Emptying the slot passes the reference on, so adopting the same item again takes a new
        // one and finish skips it.
        m_byKey[size_t(key)] = nullptr;
        return;
    }
    item->retain();
}

void RetainedItemsHandover::adoptAll(
    const std::vector<MediaBrowserFile*>& items, const std::vector<int>& keys, size_t from)
{
    for (size_t index = from; index < items.size(); ++index) {
        size_t ahead = index + fetchAhead;
        if (ahead < items.size() && !waitsUnder(items[ahead], keys[ahead]))
            fetchForWrite(items[ahead]);
        adopt(items[index], keys[index]);
    }
}

void RetainedItemsHandover::finish()
{
    for (size_t index = 0; index < m_waiting.size(); ++index) {
        size_t ahead = index + fetchAhead;
        if (ahead < m_waiting.size()) {
            if (const MediaBrowserFile* later = m_byKey[size_t(m_waiting[ahead])])
                fetchForWrite(later);
        }
        int key = m_waiting[index];
        if (MediaBrowserFile* item = m_byKey[size_t(key)]) {
            m_byKey[size_t(key)] = nullptr;
            item->release();
        }
    }
    m_waiting.clear();
    for (MediaBrowserFile* item : m_unkeyed)
        item->release();
    m_unkeyed.clear();
    m_items.clear();
    m_keys.clear();
}

} // namespace orvel
