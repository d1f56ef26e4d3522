#include "media/MediaPreviewCache.h"

#include "core/Data.h"
#include "core/FolderSyncBatch.h"
#include "core/RunInParallel.h"
#include "core/Timer.h"
#include "media/BufferedPreviewCanvases.h"
#include "media/MediaPreview.h"
#include "media/MediaPreviewCacheCleanerThread.h"
#include "media/MediaServer.h"
#include "media/PreviewChangeMessage.h"
#include "media/PreviewDB.h"
#include "metadata/MBMetadataDatabase.h"
#include "platform/linux/File.h"

#include <iterator>

namespace orvel {

MediaPreviewCache::MediaPreviewCache() = default;

MediaPreviewCache::~MediaPreviewCache()
{
    // Stopped before the shards it visits go.
    if (m_cleaner)
        deleteObject(m_cleaner);
    m_shardLock.writeLock();
    std::vector<PreviewDB*> shards;
    for (auto& [key, shard] : m_shards)
        shards.push_back(shard);
    m_shards.clear();
    m_shardLock.writeUnlock();
    // Each shard syncs its files as it closes, so they close side by side; the folder that all
    // their headers are renamed into is synced once.
    FolderSyncBatch folderSyncs;
    runInParallel(shards.size(), [&](size_t index) { delete shards[index]; }, [] { });
}

void MediaPreviewCache::initWithPath(String folder, String baseName)
{
    // A folder that cannot be made leaves every shard closed, each telling why.
    if (!File::dirExists(folder))
        File::makeDir(folder);
    String base = folder;
    if (!base.isEmpty() && !base.endsWith(String("/")))
        base += "/";
    m_shardLock.writeLock();
    m_basePath = String(base, baseName);
    m_shardLock.writeUnlock();
    // A shard with no file yet is made by its first store or lookup: a run that never touches
    // it neither creates nor closes its two containers.
    for (int number = 0; number < shardCount; ++number)
        if (File::exists(shardPath(number)))
            openShard(number);
    if (!m_cleaner)
        m_cleaner = new MediaPreviewCacheCleanerThread(this);
}

int MediaPreviewCache::shardNumberOf(const String& url)
{
    String name = url.lastPathComponent();
    int dot = -1;
    for (int i = name.length() - 1; i >= 0; --i) {
        if (name.unitAt(i) == '.') {
            dot = i;
            break;
        }
    }
    if (dot >= 0)
        name = name.subString(0, dot);
    if (name.isEmpty())
        return 0;
    return (name.unitAt(0) + name.unitAt(name.length() - 1)) % shardCount;
}

String MediaPreviewCache::shardPath(int number) const
{
    String name = m_basePath.lastPathComponent();
    String folder = m_basePath.subString(0, m_basePath.length() - name.length());
    int dot = name.find(String("."));
    int lastDot = dot;
    while (dot >= 0) {
        lastDot = dot;
        dot = name.find(String("."), dot + 1);
    }
    String base = lastDot >= 0 ? name.subString(0, lastDot) : name;
    String extension = lastDot >= 0 ? name.subString(lastDot) : String();
    String numberText(std::to_string(number).c_str());
    return String(folder, String(String(base, numberText), extension));
}

PreviewDB* MediaPreviewCache::urlToDB(const String& url) { return openShard(shardNumberOf(url)); }

PreviewDB* MediaPreviewCache::openShard(int number)
{
    String key(std::to_string(number).c_str());
    m_shardLock.lock();
    auto found = m_shards.find(key);
    PreviewDB* shard = found != m_shards.end() ? found->second : nullptr;
    if (!shard && !m_basePath.isEmpty()) {
        m_shardLock.writeLock();
        PreviewDB*& slot = m_shards[key];
        if (!slot)
            slot = new PreviewDB(shardPath(number));
        shard = slot;
        m_shardLock.writeUnlock();
    }
    m_shardLock.unlock();
    return shard;
}

void MediaPreviewCache::startWriteback()
{
    m_shardLock.lock();
    for (auto& [key, shard] : m_shards)
        shard->startWriteback();
    m_shardLock.unlock();
}

PreviewDB* MediaPreviewCache::dbByIndex(int index)
{
    m_shardLock.lock();
    PreviewDB* shard = nullptr;
    if (index >= 0 && index < int(m_shards.size()))
        shard = std::next(m_shards.begin(), index)->second;
    m_shardLock.unlock();
    return shard;
}

void MediaPreviewCache::mediaMoved(String oldURL, String newURL)
{
    PreviewDB* from = urlToDB(oldURL);
    PreviewDB* to = urlToDB(newURL);
    if (!from || !to)
        return;
    if (from == to) {
        from->mediaMoved(oldURL, newURL);
        moveMetadataRecord(oldURL, newURL);
        return;
    }
    Data main;
    Data highRes;
    from->exportChunk(oldURL, main, highRes);
    to->importChunk(newURL, main, highRes);
    // The record is the move's own business: one that could not be read in time stays under
    // the old path, and removing the old previews must not take it along.
    moveMetadataRecord(oldURL, newURL);
    from->removePreview(oldURL, true);
}

void MediaPreviewCache::moveMetadataRecord(String oldURL, String newURL)
{
    MBMetadataDatabase* store = MBMetadataDatabase::mainDatabase();
    MediaServer* server = MediaServer::existingServer();
    if (!store || !server)
        return;
    // The file kept its id, which names the new path by now: the record is found by the old
    // path's shard and given to the new one's.
    int urlID = server->urlToIDRef(newURL, false);
    store->moveMetadata(urlID, oldURL, newURL);
}

void MediaPreviewCache::removePreviewsNotInFiles(const FilesByURLID& files)
{
    constexpr double timeBudget = 3.0;
    m_shardLock.lock();
    double start = Timer::timeStamp();
    for (auto& [key, shard] : m_shards) {
        shard->removePreviewsNotInFiles(files);
        if (Timer::timeStamp() - start > timeBudget)
            break;
    }
    m_shardLock.unlock();
}

bool MediaPreviewCache::isPreviewDirty(MediaPreview* record, String url)
{
    PreviewDB* shard = urlToDB(url);
    return !shard || shard->isPreviewDirty(record, url, this);
}

bool MediaPreviewCache::previewExists(String url)
{
    PreviewDB* shard = urlToDB(url);
    return shard && shard->previewExists(url);
}

MediaPreview* MediaPreviewCache::findPreview(String url)
{
    PreviewDB* shard = urlToDB(url);
    MediaPreview* found = shard ? shard->findPreview(url, this) : nullptr;
    if (found)
        ++m_found;
    return found;
}

void MediaPreviewCache::addPreview(String url, MediaPreview* record, std::vector<PreviewMetadata>* metadata,
    Canvas* highRes)
{
    if (PreviewDB* shard = urlToDB(url))
        shard->addPreview(url, record, metadata, highRes, this);
}

void MediaPreviewCache::removePreview(String url, bool keepMetadataRecord)
{
    if (PreviewDB* shard = urlToDB(url))
        shard->removePreview(url, keepMetadataRecord);
}

Canvas* MediaPreviewCache::findHighResThumbail(String url)
{
    PreviewDB* shard = urlToDB(url);
    return shard ? shard->findHighResThumbail(url) : nullptr;
}

void MediaPreviewCache::urlRelaxModifyLock(String url)
{
    if (PreviewDB* shard = urlToDB(url))
        shard->urlRelaxModifyLock(url);
}

void MediaPreviewCache::urlRelaxModifyUnlock(String url, double timeStamp)
{
    if (PreviewDB* shard = urlToDB(url))
        shard->urlRelaxModifyUnlock(url, timeStamp);
}

namespace {

// The listeners read the record's properties only: without its picture a message costs a few
// hundred bytes, where an import that announces faster than the catalogues take the messages
// would keep a picture alive for every one of them waiting. Retained for the caller, null for
// no record.
std::atomic<MediaPreviewCache::EntriesTaker> entriesTaker { nullptr };

MediaPreview* propertiesOf(MediaPreview* record) { return record ? record->propertiesCopy() : nullptr; }

void releaseProperties(MediaPreview* properties)
{
    if (properties)
        properties->release();
}

} // namespace

void MediaPreviewCache::broadcastArrival(const String& url, MediaPreview* properties)
{
    auto* message = new PreviewChangeMessage;
    message->kind = PreviewChangeMessage::previewArrivedKind;
    message->url = url;
    message->setPreview(properties);
    broadcast(message);
}

void MediaPreviewCache::setEntriesTaker(EntriesTaker taker) { entriesTaker.store(taker); }

void MediaPreviewCache::broadcastStore(const String& url, MediaPreview* record, MediaPreview* properties,
    std::vector<PreviewMetadata>* metadata)
{
    m_lastStoreTime.store(Timer::timeStamp());
    ++m_stored;
    auto* message = new PreviewChangeMessage;
    message->kind = PreviewChangeMessage::newPreviewCachedKind;
    message->url = url;
    message->setPreview(properties);
    message->hasMetadata = metadata != nullptr;
    if (metadata) {
        if (EntriesTaker taker = entriesTaker.load())
            message->fieldsAdded = taker(url, record, *metadata);
        message->metadata = *metadata;
    }
    broadcast(message);
}

void MediaPreviewCache::previewArrived(String url, MediaPreview* record)
{
    MediaPreview* properties = propertiesOf(record);
    broadcastArrival(url, properties);
    releaseProperties(properties);
}

void MediaPreviewCache::newPreviewCached(String url, MediaPreview* record, std::vector<PreviewMetadata>* metadata)
{
    MediaPreview* properties = propertiesOf(record);
    broadcastStore(url, record, properties, metadata);
    releaseProperties(properties);
}

// The listeners only read the properties: one copy serves both messages, where an import
// queues them for every file it stores faster than the catalogues take them.
void MediaPreviewCache::previewStored(String url, MediaPreview* record, std::vector<PreviewMetadata>* metadata)
{
    MediaPreview* properties = propertiesOf(record);
    broadcastStore(url, record, properties, metadata);
    broadcastArrival(url, properties);
    releaseProperties(properties);
}

Canvas* MediaPreviewCache::grabBufferedCanvas(int urlID, Canvas* source)
{
    return BufferedPreviewCanvases::shared().grab(urlID, source);
}

void MediaPreviewCache::processBufferedCanvas() { BufferedPreviewCanvases::shared().process(); }

void MediaPreviewCache::resetBufferedCanvas(int urlID, Canvas* source)
{
    BufferedPreviewCanvases::shared().reset(urlID, source);
}

} // namespace orvel
