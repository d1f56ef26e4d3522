#pragma once

#include "media/MediaServer.h"
#include "metadata/EditsJournal.h"
#include "metadata/MBMetadata.h"
#include "metadata/MBMetadataDatabase.h"
#include "metadata/MBMetadataDatabaseStream.h"

#include <atomic>
#include <set>
#include <string>

namespace orvel {

// A store whose reads wait until the test lets them through, as behind a disk far behind: one
// shard without a thread of its own, which reads a record only in `catchUp`. Made with new: it
// becomes the main store, which MBMetadataDatabase::cleanup deletes.
class HeldBackStore : public MBMetadataDatabase {
public:
    explicit HeldBackStore(const std::string& folder)
        : m_shard(String(folder.c_str()), 0, broadcaster(), MBMetadataDatabaseStream::Threading::CallersThread)
    {
        setMainDatabase(this);
    }
    MBMetadata* metadataForURL(int urlID) override { return m_shard.metadataForURL(urlID, pathOf(urlID)); }
    // A record not read yet is not waited for here: the ask is counted, and answered as a time-out is.
    bool requireMetadataNow(MBMetadata** out, int urlID) override
    {
        *out = m_shard.metadataForURL(urlID, pathOf(urlID));
        lateAsks += *out ? 0 : 1;
        return *out != nullptr;
    }
    void requireMetadataNow(const std::set<int>&) override { }
    void setMetadataForURL(int urlID, MBMetadata* record) override { m_shard.setMetadataForURL(urlID, pathOf(urlID), record); }
    bool replaceMetadataForURL(int urlID, MBMetadata* expected, MBMetadata* record) override
    {
        return m_shard.replaceMetadataForURL(urlID, pathOf(urlID), expected, record);
    }
    void editFields(int urlID, const MetadataFieldEdits& edits, long long madeAt, ReplacedValues* replaced = nullptr) override
    {
        m_shard.editFields(urlID, pathOf(urlID), edits, madeAt, replaced);
    }
    void editFieldsOnFileValues(int urlID, const MetadataFieldEdits& edits, long long madeAt, bool everyEdit = false) override
    {
        m_shard.editFieldsOnFileValues(urlID, pathOf(urlID), edits, madeAt, everyEdit);
    }
    std::vector<MetadataFieldEdits> editsWaitingForFileValues(int urlID, long long& madeAt) override
    {
        return m_shard.editsWaitingForFileValues(urlID, madeAt);
    }
    bool holdsFileValues(int urlID) override { return m_shard.holdsFileValues(urlID); }
    void dropEditsWaitingForFileValues(int urlID) override { m_shard.dropEditsWaitingForFileValues(urlID); }
    void editOrientation(int urlID, int orientation) override { m_shard.editOrientation(urlID, pathOf(urlID), orientation); }
    // Without the record read, the marks wait in the shard with the edits.
    void markWritten(int urlID, const MetadataFields& written) override
    {
        m_shard.markWritten(urlID, pathOf(urlID), written);
        EditsJournal::written(urlID, written);
    }
    // The record is read now, from its file's chunk.
    void catchUp(int urlID)
    {
        // The shard names the chunk by the path it was last given.
        if (MBMetadata* held = m_shard.metadataForURL(urlID, pathOf(urlID)))
            held->release();
        m_shard.load(urlID);
    }

    // The field table is the shard's.
    bool registerMetadataField(int id, String name) override { return m_shard.fieldTable().registerMetadataField(id, name); }
    bool metadataFieldExists(int id) override { return m_shard.fieldTable().metadataFieldExists(id); }
    String metadataFieldToString(int id) override { return m_shard.fieldTable().metadataFieldToString(id); }
    void grabMetadataID(std::vector<int>& ids, bool append) override { m_shard.fieldTable().grabMetadataID(ids, append); }
    void grabMetadataIDToFieldString(std::map<int, String>& names, bool append) override
    {
        m_shard.fieldTable().grabMetadataIDToFieldString(names, append);
    }

    std::atomic<int> lateAsks { 0 };

private:
    static String pathOf(int urlID) { return MediaServer::server()->IDtoUrl(urlID); }
    MBMetadataDatabaseStream m_shard;
};

} // namespace orvel
