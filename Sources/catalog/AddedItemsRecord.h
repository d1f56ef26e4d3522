#pragma once

#include "core/Object.h"

#include <mutex>
#include <vector>

namespace orvel {

class MediaBrowserGroup;

// What a drop added to a catalogue, kept for its undo: an entry per file put into a group, and
// one without a group per file new to the catalogue. Two words an entry, as an import of many
// files keeps it for as long as it can be undone.
class AddedItemsRecord : public Object {
public:
    struct Entry {
        // Retained by the record; none for a file new to the catalogue.
        MediaBrowserGroup* group;
        int urlID;
    };

    AddedItemsRecord() = default;
    ~AddedItemsRecord() override;
    AddedItemsRecord(const AddedItemsRecord&) = delete;
    AddedItemsRecord& operator=(const AddedItemsRecord&) = delete;

    void add(MediaBrowserGroup* group, int urlID);
    // A copy, its groups held by the record as long as it lives.
    std::vector<Entry> entries() const;

private:
    mutable std::mutex m_mutex;
    std::vector<Entry> m_entries;
};

} // namespace orvel
