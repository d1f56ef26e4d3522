#pragma once

#include <cstddef>
#include <vector>

namespace orvel {

class MediaBrowserFile;

// Hands the references of a retained list of items over to the list that replaces it: an item
// in both keeps the one reference it had, so that a rebuild showing mostly the same items does
// not write to each item's memory twice (a retain and a release each reach the item, the cost
// of a long list). Items are matched by address under a key of their own (their URL id), so a
// wrong or stale key only costs a retain and a release, never a count.
class RetainedItemsHandover {
public:
    // Takes over `items` (retained) and their keys (`keys[i]` for item i; empty when unknown),
    // leaving `items` empty.
    void begin(std::vector<MediaBrowserFile*>& items, const std::vector<int>& keys);
    // The items taken over and their keys, in their order, until `finish`.
    const std::vector<MediaBrowserFile*>& items() const { return m_items; }
    const std::vector<int>& keys() const { return m_keys; }
    // Gives the new list a reference to the item: the old list's, when it held this item under
    // `key` and has not handed it over yet, else a new one.
    void adopt(MediaBrowserFile* item, int key);
    // Adopts each of `items` from `from` on under its key (`keys[i]` for item i), in order.
    void adoptAll(const std::vector<MediaBrowserFile*>& items, const std::vector<int>& keys, size_t from = 0);
    // Releases what the old list held and did not hand over.
    void finish();

private:
    bool waitsUnder(const MediaBrowserFile* item, int key) const;

    std::vector<MediaBrowserFile*> m_items;
    std::vector<int> m_keys;
    // The old list's items by key, null where none or handed over; all null between uses.
    std::vector<MediaBrowserFile*> m_byKey;
    // The keys under which an item waits in `m_byKey`.
    std::vector<int> m_waiting;
    // Old items without a key of their own, released at the end.
    std::vector<MediaBrowserFile*> m_unkeyed;
};

} // namespace orvel
