#pragma once

#include "core/Broadcaster.h"
#include "core/Listener.h"
#include "media/MediaServer.h"
#include "metadata/MBMetadata.h"
#include "metadata/MBMetadataDatabase.h"
#include "metadata/MBMetadataMessage.h"
#include "platform/TemporaryFolder.h"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace orvel {

inline std::string readBytes(const std::string& path) { return contentsOf(path); }

// The main store holds what a read of the file, which has no metadata, stored: an empty record of
// its values.
inline void storeRecordOfARead(int urlID)
{
    MBMetadataDatabase::mainDatabase()->replaceMetadataForURL(urlID, nullptr, new MBMetadata);
}

// Collects what the store announces.
class MetadataMessageLog : public Listener {
public:
    void handle(Message* message) override
    {
        auto* metadata = dynamic_cast<MBMetadataMessage*>(message);
        if (!metadata)
            return;
        std::lock_guard guard(m_lock);
        batches.push_back(metadata->urlIDs);
        for (size_t index = 0; index < metadata->urlIDs.size(); ++index) {
            MBMetadata* record = metadata->recordAt(int(index));
            lastRecord.insert_or_assign(metadata->urlIDs[index], *record);
        }
        m_arrived.notify_all();
    }

    // Waits until `count` ids in all were announced; false after five seconds.
    bool waitForIDs(size_t count)
    {
        std::unique_lock guard(m_lock);
        return m_arrived.wait_for(guard, std::chrono::seconds(5), [&] { return idCountHeld() >= count; });
    }

    // Any thread: the store announces on its own.
    size_t idCount()
    {
        std::lock_guard guard(m_lock);
        return idCountHeld();
    }

    // The last record announced for the file; an empty one before any.
    MBMetadata recordAnnounced(int urlID)
    {
        std::lock_guard guard(m_lock);
        auto found = lastRecord.find(urlID);
        return found != lastRecord.end() ? found->second : MBMetadata();
    }

    std::vector<std::vector<int>> batchesSoFar()
    {
        std::lock_guard guard(m_lock);
        return batches;
    }

    std::vector<std::vector<int>> batches;
    std::map<int, MBMetadata> lastRecord;

private:
    size_t idCountHeld() const
    {
        size_t count = 0;
        for (const auto& batch : batches)
            count += batch.size();
        return count;
    }

    std::mutex m_lock;
    std::condition_variable m_arrived;
};

// A store on a temporary folder, reopened at will; the media server names the paths.
class MetadataStoreFixture {
public:
    MetadataStoreFixture() : folder(temporary.path()) { open(); }
    ~MetadataStoreFixture()
    {
        close();
        MediaServer::cleanup();
    }

    void open()
    {
        MBMetadataDatabase::initWithPath(String(folder.c_str()));
        MBMetadataDatabase::mainDatabase()->broadcaster()->registerListener(&log);
    }

    void close()
    {
        if (MBMetadataDatabase* store = MBMetadataDatabase::mainDatabase())
            store->broadcaster()->unregisterListener(&log, true);
        MBMetadataDatabase::cleanup();
    }

    void reopen()
    {
        close();
        log.batches.clear();
        log.lastRecord.clear();
        open();
    }

    MBMetadataDatabase* store() const { return MBMetadataDatabase::mainDatabase(); }
    static int idOf(const std::string& path) { return MediaServer::server()->urlToID(String(path.c_str()), false); }
    std::string shardFile(int number, const char* extension) const
    {
        return folder + "/metadata" + std::to_string(number) + extension;
    }

    // The record as stored, loading it when needed; an empty record when none.
    MBMetadata recordOf(int urlID)
    {
        MBMetadata* record = store()->metadataForURL(urlID);
        if (!record)
            store()->requireMetadataNow(&record, urlID);
        MBMetadata copy = *record;
        record->release();
        return copy;
    }

    TemporaryFolder temporary;
    std::string folder;
    MetadataMessageLog log;
};

} // namespace orvel
