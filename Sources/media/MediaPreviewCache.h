#pragma once

#include "core/Broadcaster.h"
#include "core/RWLock.h"
#include "core/String.h"
#include "media/FilesByURLID.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <vector>

namespace orvel {

class Canvas;
class MediaBrowserFile;
class MediaPreview;
class MediaPreviewCacheCleanerThread;
class PreviewDB;
struct PreviewMetadata;

// The preview database as the program sees it: routes each path to one of 16 shards, announces
// stored and found previews (message -5) to its listeners, moves stored previews along with
// moved files and drops those of files no catalogue holds.
//
// Announcements are delivered on the cache's broadcaster thread once its owner has started
// it (`startThread()`, after construction, so that the thread never meets a half-built
// subclass); until then `dispatch()` delivers them on the calling thread.
class MediaPreviewCache : public Broadcaster {
public:
    static constexpr int shardCount = 16;

    MediaPreviewCache();
    ~MediaPreviewCache() override;

    // `folder` (made when missing) and the base name, e.g. "PreviewDatabase.tyc": opens all
    // shards, PreviewDatabase0.tyc to PreviewDatabase15.tyc with their companion files, and
    // starts the cleaner that drops the previews of files that are gone.
    virtual void initWithPath(String folder, String baseName);
    // Shard after shard, the previews of every path whose URL id is not in `files`; stops
    // visiting further shards once about 3 s have gone by.
    virtual void removePreviewsNotInFiles(const FilesByURLID& files);

    virtual bool isPreviewDirty(MediaPreview*, String url);
    virtual bool previewExists(String url);
    virtual MediaPreview* findPreview(String url);
    virtual void addPreview(String url, MediaPreview*, std::vector<PreviewMetadata>* metadata, Canvas* highRes);
    // With `keepMetadataRecord` the file's metadata record stays (a reload of a changed file).
    virtual void removePreview(String url, bool keepMetadataRecord = false);
    virtual Canvas* findHighResThumbail(String url);
    virtual void urlRelaxModifyLock(String url);
    virtual void urlRelaxModifyUnlock(String url, double timeStamp);
    // After a file was moved and its id given to the new path: its stored preview follows it.
    virtual void mediaMoved(String oldURL, String newURL);

    // A record found in or written to the database: kind 0.
    virtual void previewArrived(String url, MediaPreview*);
    // A record a producer has just stored, with its entries when it gave them: kind 1.
    virtual void newPreviewCached(String url, MediaPreview*, std::vector<PreviewMetadata>* metadata);
    // Takes the entries read with a file's preview into the file's metadata record, on the
    // thread that stored the preview and before any listener hears of it: a catalogue that
    // ends first, or none listening, loses no file's values. True when it registered a field
    // new to the store.
    using EntriesTaker = bool (*)(const String& url, const MediaPreview* record,
        const std::vector<PreviewMetadata>& entries);
    static void setEntriesTaker(EntriesTaker);
    // A record just stored: kind 1 then kind 0, both carrying one copy of its properties.
    virtual void previewStored(String url, MediaPreview*, std::vector<PreviewMetadata>* metadata);

    // Since the cache was made: the previews found stored, and those made from their files and
    // stored, which is what a start with a filled database should barely need.
    uint64_t previewsFound() const { return m_found.load(); }
    uint64_t previewsStored() const { return m_stored.load(); }
    // The monotonic time stamp of the last store, 0 before any.
    double lastStoreTime() const { return m_lastStoreTime.load(); }

    // Every shard's bytes start on their way to the disk: the quit does it as it begins, and the
    // shards' syncs at their close find them written.
    void startWriteback();

    // The shard of a path, opened on first use; null before initWithPath.
    PreviewDB* urlToDB(const String& url);
    // The shard at that position in key order ("0", "1", "10" ... "15", "2" ... "9"), or null.
    PreviewDB* dbByIndex(int index);
    // The shard number of a path: from the first and last unit of its name without extension.
    static int shardNumberOf(const String& url);
    String shardPath(int number) const;

    // The preview grid's buffered copies of preview pictures (BufferedPreviewCanvases):
    // the id's copy for drawing, once per render tick the ageing, and a new picture of an id.
    static Canvas* grabBufferedCanvas(int urlID, Canvas* source);
    static void processBufferedCanvas();
    static void resetBufferedCanvas(int urlID, Canvas*);

private:
    // Each message retains `properties`, which may be null.
    void broadcastArrival(const String& url, MediaPreview* properties);
    void broadcastStore(const String& url, MediaPreview* record, MediaPreview* properties,
        std::vector<PreviewMetadata>* metadata);
    // Makes the stored metadata record follow a moved file to its new path.
    void moveMetadataRecord(String oldURL, String newURL);
    PreviewDB* openShard(int number);

    String m_basePath;
    MediaPreviewCacheCleanerThread* m_cleaner { nullptr };
    RWLock m_shardLock;
    std::map<String, PreviewDB*, StringLess> m_shards;
    std::atomic<uint64_t> m_found { 0 };
    std::atomic<uint64_t> m_stored { 0 };
    std::atomic<double> m_lastStoreTime { 0 };
};

} // namespace orvel
