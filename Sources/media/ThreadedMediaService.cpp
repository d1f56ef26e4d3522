/*
 * Spreads media over a pool of worker threads, with one extra worker that is stepped on the main
 * thread. A request is first answered from the media's own state or the preview cache; what
 * remains is queued on a worker, which the media then keeps as its assigned one. Releasing goes
 * the same way: an assigned media is handed to its worker's removal list instead of being deleted
 * by the caller. `assignLock` guards assignment and release, and each worker's `newLock` and
 * `removedLock` guard its own lists, taken inside it.
 */
#include "media/ThreadedMediaService.h"

#include "core/Preferences.h"
#include "core/Broadcaster.h"
#include "core/Message.h"
#include "core/Thread.h"
#include "media/AppIntrospect.h"
#include "media/MediaPreview.h"
#include "media/MediaPreviewCache.h"
#include "media/MediaServer.h"
#include "media/MediaServiceThread.h"
#include "media/ThreadedMedia.h"
#include "platform/linux/ApplicationService.h"
#include "platform/linux/SystemInfo.h"

#include <algorithm>
#include <string>

namespace orvel {

std::atomic<int> ThreadedMediaService::maxMulticoreLev { 2 };
std::atomic<int> ThreadedMediaService::userActionActLevel { 1 };
std::atomic<int> ThreadedMediaService::priorityCounter { 0 };

ThreadedMediaService::ThreadedMediaService(String name, bool launch)
    : MediaService(std::move(name))
{
    // These levels are static, so constructing any service reloads them for all services.
    maxMulticoreLev = Preferences::integerValue("MultiCoreLevel", 2);
    userActionActLevel = Preferences::integerValue("ImporterPriority", 1);
    if (launch)
        launchThreads(sysNProcessors(), false);
}

ThreadedMediaService::~ThreadedMediaService() { deleteAllThreads(); }

// Fills in the request only; no worker is involved until `prepareMedia`. Null when the subclass
// makes no media for the URL.
Media* ThreadedMediaService::initMedia(String url, int flags)
{
    ThreadedMedia* media = allocMediaForURL(url);
    if (!media)
        return nullptr;
    media->url = url;
    media->loadState = MediaNotLoaded;
    media->requestFlags = flags;
    return media;
}

void ThreadedMediaService::prepareMedia(Media* base, bool& changed)
{
    auto* media = static_cast<ThreadedMedia*>(base);
    checkThreadsReady();
    MediaPreviewCache* cache = MediaServer::server()->previewCache();

    // Both the media's preview and the cached one are dropped, so that the lookups below cannot
    // bring back the old picture. The request flag stays set here, which makes
    // `registerMediaToThread` treat even a loaded media as unsettled.
    if (media->reloadRequested) {
        media->setPreview(nullptr);
        // The file changed but is still the user's: only its preview is made again.
        if (cache)
            cache->removePreview(media->url, true);
    } else if (media->loadState == MediaLoaded || media->loadState == MediaLoadFailed) {
        return;
    }

    bool wantsMainThread = false;
    if (MediaPreview* kept = media->grabPreview()) {
        wantsMainThread = (kept->flags & MediaPreview::loadOnMainThreadFlag) != 0;
        kept->release();
        media->freeFileThumbnail();
    } else if (cache) {
        if (MediaPreview* stored = cache->findPreview(media->url)) {
            media->setPreview(stored);
            wantsMainThread = (stored->flags & MediaPreview::loadOnMainThreadFlag) != 0;
            stored->release();
            media->freeFileThumbnail();
            media->loadState = MediaPreviewOnlyLoaded;
            // A cached preview is all that a preview-only request asked for, so it ends here
            // without occupying a worker. A full request goes on to be queued.
            if (!media->fullRequest()) {
                changed = true;
                return;
            }
        } else if (media->requestFlags.load() & MediaRequestFileThumbnail) {
            media->tryExtractFileThumbnail();
        }
    }

    // Held across both the choice and the registration, because `releaseMedia` decides by `worker`
    // under the same lock whether it may delete the media itself.
    assignLock.lock();
    MediaServiceThread* worker = media->worker.load();
    if (!worker)
        worker = chooseWorker(wantsMainThread);
    registerMediaToThread(media, worker);
    assignLock.unlock();
}

// Under assignLock.
MediaServiceThread* ThreadedMediaService::chooseWorker(bool wantsMainThread)
{
    if (wantsMainThread || m_workers.empty())
        return mainThread();
    int considered = workersTakingNewWork();
    // The index moves on with each choice and wraps: with four workers considered it runs 0, 1, 2,
    // 3, 0. `workerLoad` counts against the worker it points at, so equal loads do not keep
    // favouring the same one.
    m_rotationIndex = m_rotationIndex + 1 < considered ? m_rotationIndex + 1 : 0;

    MediaServiceThread* best = nullptr;
    int bestLoad = 0;
    for (int poolIndex = 0; poolIndex < considered; ++poolIndex) {
        MediaServiceThread* worker = m_workers[poolIndex];
        worker->newLock.lock();
        int load = workerLoad(worker, poolIndex);
        worker->newLock.unlock();
        // Ties go to the lowest pool index.
        if (!best || load < bestLoad) {
            best = worker;
            bestLoad = load;
        }
    }
    return best;
}

int ThreadedMediaService::workersTakingNewWork() const
{
    int pooled = int(m_workers.size());
    // With eight pooled workers, level 1 uses four, level 0 uses one and other levels use all
    // eight.
    if (maxMulticoreLev == 1)
        return std::max(pooled / 2, 1);
    if (maxMulticoreLev == 0)
        return std::min(pooled, 1);
    return pooled;
}

MediaServiceThread* ThreadedMediaService::idleWorker(MediaServiceThread* asking)
{
    // Only workers open to new work are considered, and one that is waiting but already has media
    // queued is passed over.
    for (int poolIndex = 0; poolIndex < workersTakingNewWork(); ++poolIndex) {
        MediaServiceThread* worker = m_workers[poolIndex];
        if (worker == asking || !worker->waitingForWork)
            continue;
        worker->newLock.lock();
        bool free = worker->newMedia.empty();
        worker->newLock.unlock();
        if (free)
            return worker;
    }
    return nullptr;
}

int ThreadedMediaService::workerLoad(MediaServiceThread* worker, int poolIndex)
{
    // A busy worker with three queued media has a load of 4, or 6 when the rotation index points
    // at it. The caller holds the worker's `newLock`, since the queue is read here.
    int load = worker->busy ? 1 : 0;
    if (poolIndex == m_rotationIndex)
        load += 2;
    return load + int(worker->newMedia.size());
}

void ThreadedMediaService::registerMediaToThread(ThreadedMedia* media, MediaServiceThread* worker)
{
    if (!worker)
        return;
    worker->newLock.lock();
    media->worker = worker;
    // A loaded media needs no thumbnail step unless a reload was requested; it is still queued
    // below.
    bool settled = media->loadState == MediaLoaded && !media->reloadRequested;
    if (media->fullRequest() && !settled) {
        // The counter is shared by all services, so a later request gets a higher priority
        // whichever service it came through.
        media->priority = ++priorityCounter;
        worker->thumbnailLane->registerListener(media);
        worker->thumbnailLane->broadcast(new Message);
    }
    worker->newMedia.insert(media);
    worker->newLock.unlock();
    worker->wakeSignal.signal();
}

void ThreadedMediaService::recheckMedia(Media* media)
{
    bool changed = false;
    prepareMedia(media, changed);
}

void ThreadedMediaService::releaseMedia(Media* base)
{
    auto* media = static_cast<ThreadedMedia*>(base);
    assignLock.lock();
    MediaServiceThread* worker = media->worker.load();
    // Without a worker nothing else has the media queued, so it can be deleted at once.
    if (!worker) {
        media->removeFromAllBroadcasters();
        delete media;
    } else {
        // Purged before the hand-over: from then on the worker may delete it at any moment.
        if (media->loadState == MediaLoaded)
            media->purge();
        worker->removedLock.lock();
        worker->removedMedia.insert(media);
        worker->removedLock.unlock();
        worker->wakePending = true;
        worker->wakeSignal.signal();
    }
    assignLock.unlock();
}

void ThreadedMediaService::waitRelaxedModeApplied()
{
    // The list is copied so that the waiting below happens without the lock.
    assignLock.lock();
    std::vector<MediaServiceThread*> workers = m_workers;
    assignLock.unlock();
    for (MediaServiceThread* worker : workers) {
        worker->relaxRequested = true;
        if (!worker->busy)
            worker->wakeSignal.signal();
    }
    for (MediaServiceThread* worker : workers) {
        // A worker clears its own flag. The signal is repeated about every millisecond because a
        // worker that was busy at the first check may have gone to sleep since.
        while (worker->relaxRequested) {
            Thread::sleep(0.001);
            if (!worker->busy)
                worker->wakeSignal.signal();
        }
    }
}

MediaServiceThread* ThreadedMediaService::mainThread()
{
    // Creates the worker on first use, under a lock of its own because `chooseWorker` calls this
    // while holding `assignLock`. No thread is started for it: `mainThreadSpendTime` does its
    // steps.
    m_mainWorkerLock.lock();
    MediaServiceThread* worker = m_mainWorker.load();
    if (!worker) {
        worker = new MediaServiceThread(this, true);
        m_mainWorker = worker;
        ApplicationService::registerMainThreadPeriodical(this);
    }
    m_mainWorkerLock.unlock();
    return worker;
}

void ThreadedMediaService::mainThreadSpendTime()
{
    if (MediaServiceThread* worker = m_mainWorker.load())
        worker->step(true);
}

void ThreadedMediaService::deleteAllThreads()
{
    assignLock.lock();
    std::vector<MediaServiceThread*> workers;
    // Emptying the pool first means that a media assigned during the shutdown goes to the
    // main-thread worker.
    workers.swap(m_workers);
    assignLock.unlock();
    // Outside the lock: a worker may need it to finish its pass. All are asked to stop before
    // any is waited for, then all their lanes once the workers are done with them: each wait is
    // for a thread to be scheduled, which on a busy machine takes a while, and the waits overlap.
    for (MediaServiceThread* worker : workers)
        worker->requestStop();
    for (MediaServiceThread* worker : workers)
        worker->stopThread();
    for (MediaServiceThread* worker : workers)
        worker->thumbnailLane->requestStop();
    for (MediaServiceThread* worker : workers)
        deleteObject(worker);
    // Last, as a pooled worker's final pass may still move a media to it. The media handed
    // back to it are its own to delete, which it does while the subclass that made them
    // is whole, before that subclass deletes the media still parked with the server.
    m_mainWorkerLock.lock();
    MediaServiceThread* mainWorker = m_mainWorker.exchange(nullptr);
    m_mainWorkerLock.unlock();
    if (mainWorker) {
        // Unregistered before the deletion, so that the periodical call cannot step a worker that
        // is being destroyed.
        ApplicationService::unregisterMainThreadPeriodical(this, true);
        deleteObject(mainWorker);
    }
}

void ThreadedMediaService::launchThreads(int count, bool now)
{
    // Only the count is noted here; the first `prepareMedia` starts the threads through
    // `checkThreadsReady`.
    if (!now) {
        m_launchLock.lock();
        m_launchCount = count;
        m_launchPending = true;
        m_launchLock.unlock();
        return;
    }
    for (int i = 0; i < count; ++i) {
        auto* worker = new MediaServiceThread(this, false);
        assignLock.lock();
        m_workers.push_back(worker);
        assignLock.unlock();
        // Started once whole, so that the thread never sees a worker under construction.
        worker->startThread();
    }
}

void ThreadedMediaService::checkThreadsReady()
{
    // The first look avoids the lock once the pool is launched. The second, under the lock, keeps
    // two simultaneous callers from both launching it.
    if (!m_launchPending)
        return;
    m_launchLock.lock();
    if (m_launchPending) {
        m_launchPending = false;
        launchThreads(m_launchCount, true);
    }
    m_launchLock.unlock();
}

void ThreadedMediaService::notifyThreadDidStart(MediaServiceThread*) { }

void ThreadedMediaService::notifyThreadWillExit(MediaServiceThread*) { }

MediaServiceThread* ThreadedMediaService::workerAt(int poolIndex) const
{
    return poolIndex >= 0 && poolIndex < int(m_workers.size()) ? m_workers[poolIndex] : nullptr;
}

String ThreadedMediaService::journalAction(const char* prefix, int workerIndex)
{
    // A prefix of "load" and index 3 give "load3", so each worker has an action name of its own.
    return String((prefix + std::to_string(workerIndex)).c_str());
}

void ThreadedMediaService::reportUnfinishedLoads(const char* prefix)
{
    // Pooled workers take 0 to processors - 1 at most; the main-thread worker the next index.
    for (int index = 0; index <= sysNProcessors(); ++index) {
        String action = journalAction(prefix, index);
        String path;
        if (AppIntrospect::actionDidFinish(action, path))
            continue;
        MediaServer::addGrabFailledLoadingMedia(path);
        AppIntrospect::finishAction(action);
    }
}

} // namespace orvel
