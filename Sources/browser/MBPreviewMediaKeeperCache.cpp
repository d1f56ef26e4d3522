/*
 * Runs a worker thread that turns queued ids into high-resolution thumbnails. Ids enter through
 * needsPreview, which wakes the thread; the thread takes them as a batch, reads each one and files
 * it through storeResult. It then refreshes the view, and exportToPreviewKeepers empties the
 * results into the keepers. Both the pending set and the results are guarded by queueLock, which
 * is free while the database is read.
 */
#include "browser/MBPreviewMediaKeeperCache.h"

#include "media/MediaPreviewCache.h"
#include "media/MediaServer.h"
#include "render/Canvas.h"
#include "ui/View.h"

#include <vector>

namespace orvel {

MBPreviewMediaKeeperCache::MBPreviewMediaKeeperCache(View* view)
    : ThreadObject(false)
    , view(view)
{
    if (view)
        view->retain();
    // Started last, because the thread uses the view, which has to be set and retained by then.
    startThread();
}

// The thread has to be gone before anything is released: it writes to the results and refreshes
// the view. After that the results can be walked without queueLock.
MBPreviewMediaKeeperCache::~MBPreviewMediaKeeperCache()
{
    // The thread may be in a long database read: stopping wakes it, and a wake-up given
    // while it reads is kept, so it sees the request as soon as it returns to its wait.
    stopThread();
    for (auto& [urlID, result] : results) {
        if (result.thumbnail)
            result.thumbnail->release();
    }
    if (view)
        view->release();
}

void MBPreviewMediaKeeperCache::threadEntry()
{
    MediaPreviewCache* cache = MediaServer::server()->previewCache();
    if (!cache)
        return;
    while (true) {
        wakeLock.waitSignal();
        if (stopRequested())
            return;
        std::set<int> batch;
        queueLock.lock();
        // Takes all waiting ids at once and leaves the set empty. An id queued during the reads
        // below goes into the next batch.
        batch.swap(pendingURLIDs);
        queueLock.unlock();
        for (int urlID : batch) {
            // Tested between reads, so a stop waits for one read at most and not for the rest of
            // the batch.
            if (stopRequested())
                return;
            String path = MediaServer::server()->IDtoUrl(urlID);
            Canvas* thumbnail = path.isEmpty() ? nullptr : cache->findHighResThumbail(path);
            // An id without a path is stored as a failure too, so each id that was read gets an
            // answer.
            storeResult(urlID, thumbnail);
        }
        // Once per batch, so that the next drawing pass collects what was read.
        if (view)
            view->refresh(false);
    }
}

void MBPreviewMediaKeeperCache::storeResult(int urlID, Canvas* thumbnail)
{
    queueLock.lock();
    MBPreviewMediaKeeperCacheObject& result = results[urlID];
    if (thumbnail) {
        if (result.thumbnail)
            result.thumbnail->release();
        // The record takes over the caller's reference, with no retain here.
        result.thumbnail = thumbnail;
        result.failed = false;
    } else {
        result.failed = true;
    }
    queueLock.unlock();
}

void MBPreviewMediaKeeperCache::needsPreview(int urlID)
{
    queueLock.lock();
    pendingURLIDs.insert(urlID);
    queueLock.unlock();
    // Signalled after the insertion, so the woken thread finds the id in the set.
    wakeLock.signal();
}

void MBPreviewMediaKeeperCache::exportToPreviewKeepers(MBPreviewMediaKeeperMap& keepers)
{
    queueLock.lock();
    for (auto& [urlID, result] : results) {
        if (!result.thumbnail && !result.failed)
            continue;
        auto keeper = keepers.find(urlID);
        if (keeper != keepers.end() && keeper->second.inUse && !keeper->second.highResCanvas) {
            // The keeper gets a reference of its own; the record's reference is released below
            // whether or not a keeper took the canvas.
            if (result.thumbnail)
                keeper->second.highResCanvas = static_cast<Canvas*>(result.thumbnail->retain());
            if (result.failed)
                keeper->second.noHighRes = true;
        }
        if (result.thumbnail)
            result.thumbnail->release();
        result.thumbnail = nullptr;
    }
    // The records have no destructor that releases, so clearing comes after the loop has given
    // back each thumbnail.
    results.clear();
    queueLock.unlock();
}

// Ids already taken into a batch are not counted, so 0 can mean that the thread is still reading.
size_t MBPreviewMediaKeeperCache::pendingCount()
{
    queueLock.lock();
    size_t count = pendingURLIDs.size();
    queueLock.unlock();
    return count;
}

size_t MBPreviewMediaKeeperCache::resultCount()
{
    queueLock.lock();
    size_t count = results.size();
    queueLock.unlock();
    return count;
}

} // namespace orvel
