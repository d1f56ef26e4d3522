#pragma once

#include "core/RWLock.h"
#include "core/String.h"

#include <atomic>
#include <map>
#include <vector>

namespace orvel {

class Lock;
class Stream;

// The process-wide table of metadata fields: each known id's display name, and the display
// order of the ids shown in the pickers. The store's first shard holds it and keeps its payload
// in that shard's file; the program's own fields are named afresh at every start in the UI
// language, while the EXIF and GPS fields met in files are kept from one run to the next.
//
// Any thread may register and read; readers get copies.
class MetadataFieldTable {
public:
    MetadataFieldTable() = default;
    MetadataFieldTable(const MetadataFieldTable&) = delete;
    MetadataFieldTable& operator=(const MetadataFieldTable&) = delete;

    // True when the id was new; an id already named keeps its name. After a change the wake
    // lock (when one is set) is signalled so that the owner's thread saves the table.
    bool registerMetadataField(int id, String name);
    bool metadataFieldExists(int id);
    // Empty when the id has no name.
    String metadataFieldToString(int id);
    void grabMetadataID(std::vector<int>& ids, bool append);
    // With `append`, every id of the table is entered, replacing the names already there.
    void grabMetadataIDToFieldString(std::map<int, String>& names, bool append);

    // Names the program's own fields from the current text table and enters them in the order.
    void setDefaultMetadataFields();
    // User, IPTC and DICOM fields keep the order they came in; the others follow, grouped and
    // sorted by name.
    void sortMetadata();

    // The stored payload: the order, then the names. Reading brings back only the EXIF and GPS
    // fields, after the defaults; a payload that cannot be read to its end changes nothing
    // and answers false.
    bool readStoredFields(Stream&);
    void writeFields(Stream&);

    // Whether the table changed since it was last written; read without the lock by the
    // thread that saves it.
    bool isDirty() const { return m_fieldsDirty.load(std::memory_order_acquire); }
    // Signalled after each registration that changed the table; not owned.
    void setWakeLock(Lock* wakeLock) { m_wakeLock = wakeLock; }

private:
    bool isInOrder(int id) const;

    RWLock m_fieldsLock;
    std::vector<int> m_fieldOrder;
    std::map<int, String> m_fieldNames;
    std::atomic<bool> m_fieldsDirty { false };
    Lock* m_wakeLock { nullptr };
};

} // namespace orvel
