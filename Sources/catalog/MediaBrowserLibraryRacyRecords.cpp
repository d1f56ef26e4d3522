#include "catalog/MediaBrowserLibrary.h"

#include "catalog/MediaBrowserFile.h"
#include "media/MediaServer.h"
#include "platform/linux/RacyFileTime.h"

#include <optional>
#include <vector>

namespace orvel {

namespace {

// A racy record as taken under the data lock, looked at again outside it.
struct RacyRecord {
    int urlID;
    String path;
    long long size;
    RacyFileTime look;
    std::optional<RacyFileTime::Now> now;
};

void lookAgainOnceOver(std::vector<RacyRecord>& records, MediaBrowserLibrary::UnsettledRecords unsettled)
{
    for (RacyRecord& record : records) {
        if (unsettled == MediaBrowserLibrary::UnsettledRecords::WaitForThem)
            record.look.waitForItsSecondToEnd();
        // Within its second a look proves nothing: the record is saved undated meanwhile.
        if (record.look.secondIsOver())
            record.now = record.look.lookAgain(record.path, record.size);
    }
}

} // namespace

bool MediaBrowserLibrary::holdsUnsettledRecords() const
{
    for (auto& [urlID, item] : m_items)
        if (item->savesUndated())
            return true;
    return false;
}

void MediaBrowserLibrary::settleRacyRecords(UnsettledRecords unsettled)
{
    std::vector<RacyRecord> records;
    lock(false);
    for (auto& [urlID, item] : m_items)
        if (item->modificationLook().isRacy())
            records.push_back({ urlID, item->url(), item->fileSize, item->modificationLook(), std::nullopt });
    unlock(false);
    if (records.empty())
        return;
    lookAgainOnceOver(records, unsettled);

    std::vector<int> changed;
    lock(true);
    for (const RacyRecord& record : records) {
        auto found = m_items.find(record.urlID);
        if (!record.now || found == m_items.end())
            continue;
        MediaBrowserFile* item = found->second;
        // A newer look came meanwhile: it is the next save's to settle.
        if (item->modificationLook() != record.look || item->fileSize != record.size)
            continue;
        // Settled; a file out of reach (its volume not mounted) is not known to have changed.
        item->setModificationLook(RacyFileTime());
        if (*record.now == RacyFileTime::Now::Changed) {
            item->olderThanFile = true;
            changed.push_back(record.urlID);
        }
    }
    unlock(true);
    if (changed.empty())
        return;
    // The catalogue file keeps them undated until their new records are saved.
    setUnsettledRecordsDirty();
    // A save at the very end may come after the media server's: asking would make a new one.
    if (MediaServer* server = MediaServer::existingServer())
        for (int urlID : changed)
            server->reloadMedia(urlID, false, true);
}

} // namespace orvel
