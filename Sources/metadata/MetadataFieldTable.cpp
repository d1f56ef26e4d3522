/*
 * Keeps a map from id to name and a vector with the display order in step under one read-write
 * lock. A registration changes both, sorts again, marks the table dirty and signals the owner,
 * whose thread saves through writeFields. At start the defaults go in before readStoredFields,
 * which adds only EXIF and GPS fields to what is there.
 */
#include "metadata/MetadataFieldTable.h"

#include "core/Lock.h"
#include "core/Stream.h"
#include "metadata/MetadataDefaultFields.h"
#include "metadata/MetadataFieldID.h"
#include "metadata/MetadataSorter.h"
#include "platform/linux/Language.h"

#include <algorithm>
#include <utility>

namespace orvel {

namespace {

// Shared hold for a scope, so that an early return releases the lock too.
class ReadHold {
public:
    explicit ReadHold(RWLock& lock) : m_lock(lock) { m_lock.lock(); }
    ~ReadHold() { m_lock.unlock(); }
    ReadHold(const ReadHold&) = delete;
    ReadHold& operator=(const ReadHold&) = delete;

private:
    RWLock& m_lock;
};

// Exclusive hold for a scope. sortMetadata takes one while its callers here already have one, so
// RWLock must let the writing thread enter again.
class WriteHold {
public:
    explicit WriteHold(RWLock& lock) : m_lock(lock) { m_lock.writeLock(); }
    ~WriteHold() { m_lock.writeUnlock(); }
    WriteHold(const WriteHold&) = delete;
    WriteHold& operator=(const WriteHold&) = delete;

private:
    RWLock& m_lock;
};

bool keepsEntryOrder(int id)
{
    int group = metadataGroupOf(id);
    return group == MetadataGroup_User || group == MetadataGroup_IPTC || group == MetadataGroup_DICOM;
}

bool isDiscoveredInFiles(int id)
{
    int group = metadataGroupOf(id);
    return group == MetadataGroup_EXIF || group == MetadataGroup_GPS;
}

// A long long, so that the size products in readStoredFields are computed in 64 bits and a large
// int count cannot overflow them.
constexpr long long storedIDSize = 4;

} // namespace

bool MetadataFieldTable::isInOrder(int id) const
{
    return std::find(m_fieldOrder.begin(), m_fieldOrder.end(), id) != m_fieldOrder.end();
}

bool MetadataFieldTable::registerMetadataField(int id, String name)
{
    bool added = false;
    {
        WriteHold hold(m_fieldsLock);
        if (!m_fieldNames.contains(id)) {
            m_fieldNames[id] = name;
            // A stored id may be in the order before it has a name.
            if (!isInOrder(id))
                m_fieldOrder.push_back(id);
            m_fieldsDirty = true;
            sortMetadata();
            added = true;
        }
    }
    // Signalled after the hold has ended, so the woken thread need not wait for this one to leave
    // the lock. An earlier change not yet saved makes this signal even when the call added
    // nothing.
    if (m_fieldsDirty && m_wakeLock)
        m_wakeLock->signal();
    return added;
}

bool MetadataFieldTable::metadataFieldExists(int id)
{
    ReadHold hold(m_fieldsLock);
    return m_fieldNames.contains(id);
}

String MetadataFieldTable::metadataFieldToString(int id)
{
    ReadHold hold(m_fieldsLock);
    auto found = m_fieldNames.find(id);
    return found == m_fieldNames.end() ? String() : found->second;
}

void MetadataFieldTable::grabMetadataID(std::vector<int>& ids, bool append)
{
    ReadHold hold(m_fieldsLock);
    if (!append)
        ids.clear();
    ids.insert(ids.end(), m_fieldOrder.begin(), m_fieldOrder.end());
}

void MetadataFieldTable::grabMetadataIDToFieldString(std::map<int, String>& names, bool append)
{
    ReadHold hold(m_fieldsLock);
    if (!append) {
        names = m_fieldNames;
        return;
    }
    for (const auto& [id, name] : m_fieldNames)
        names[id] = name;
}

void MetadataFieldTable::setDefaultMetadataFields()
{
    WriteHold hold(m_fieldsLock);
    // Assignment replaces a name already there, so a second call renames the fields from the
    // current text table.
    for (const DefaultMetadataField& field : defaultFileInfoFields())
        m_fieldNames[field.id] = tableText(field.textSlot);
    for (const DefaultMetadataField& field : defaultOrderedFields()) {
        m_fieldNames[field.id] = tableText(field.textSlot);
        // Keeps a repeated call from entering an id twice.
        if (!isInOrder(field.id))
            m_fieldOrder.push_back(field.id);
    }
    sortMetadata();
}

void MetadataFieldTable::sortMetadata()
{
    WriteHold hold(m_fieldsLock);
    std::vector<int> order;
    std::vector<MetadataSorter> sorted;
    // Both vectors fill in the present order, so the kept groups hold their relative places. With
    // EXIF fields named B and A, the order B, IPTC, A, User becomes IPTC, User, A, B.
    for (int id : m_fieldOrder) {
        if (keepsEntryOrder(id))
            order.push_back(id);
        else
            sorted.push_back({ m_fieldNames[id], id });
    }
    std::sort(sorted.begin(), sorted.end());
    for (const MetadataSorter& field : sorted)
        order.push_back(field.id);
    m_fieldOrder = std::move(order);
}

bool MetadataFieldTable::readStoredFields(Stream& stream)
{
    // Everything is read first, so that a damaged payload leaves the table as it was.
    std::vector<int> storedOrder;
    std::vector<std::pair<int, String>> storedNames;
    int count = 0;
    stream >> count;
    // A negative or oversized count is turned down before resize could allocate for it; 1000 ids
    // ask for 4000 bytes.
    if (stream.hasFailed() || count < 0 || !stream.expectBytes(count * storedIDSize))
        return false;
    storedOrder.resize(size_t(count));
    for (int& id : storedOrder)
        stream >> id;
    stream >> count;
    // Each name takes at least its id and its length.
    if (stream.hasFailed() || count < 0 || !stream.expectBytes(2 * storedIDSize * count))
        return false;
    storedNames.resize(size_t(count));
    for (auto& [id, name] : storedNames) {
        stream >> id;
        stream >> name;
    }
    if (stream.hasFailed())
        return false;

    WriteHold hold(m_fieldsLock);
    for (int id : storedOrder) {
        // Other groups' stored ids are dropped. The order test also keeps an id repeated in the
        // payload from entering twice.
        if (isDiscoveredInFiles(id) && !m_fieldNames.contains(id) && !isInOrder(id))
            m_fieldOrder.push_back(id);
    }
    for (auto& [id, name] : storedNames) {
        if (isDiscoveredInFiles(id))
            m_fieldNames[id] = name;
    }
    return true;
}

void MetadataFieldTable::writeFields(Stream& stream)
{
    ReadHold hold(m_fieldsLock);
    // Cleared under the hold, before the contents are written: a registration has to wait for the
    // lock and then sets the flag again, so its change is not missed.
    m_fieldsDirty = false;
    stream << int(m_fieldOrder.size());
    for (int id : m_fieldOrder)
        stream << id;
    // The names need a count of their own, since file-information fields are in the map but not in
    // the order.
    stream << int(m_fieldNames.size());
    for (const auto& [id, name] : m_fieldNames) {
        stream << id;
        stream << name;
    }
}

} // namespace orvel
