#pragma once

#include "core/Lock.h"
#include "media/MediaService.h"
#include "platform/linux/ApplicationPeriodical.h"

#include <atomic>
#include <vector>

namespace orvel {

class MediaServiceThread;
class ThreadedMedia;

// The base of every service that reads files: makes the media of its format, chooses the
// worker that loads each one, keeps a pool of workers (one per processor, made on first
// use) and a main-thread worker stepped by the main tick, and hands releases to the worker
// that owns the media. A subclass supplies `allocMediaForURL` and its media's `load`.
//
// Lock order: the media server's lock, assignLock, a worker's newLock, that worker's
// removedLock. mainWorkerLock and launchLock are taken alone.
class ThreadedMediaService : public MediaService, public ApplicationMainThreadPeriodical {
public:
    // With `launch`, one pooled worker per processor is made at the first request; without,
    // no pool exists until the subclass launches one, and the main-thread worker loads all.
    ThreadedMediaService(String name, bool launch);
    // Deletes the workers. A subclass whose workers call back into it (notifyThreadDidStart,
    // notifyThreadWillExit), or whose media reach it as they are deleted, calls
    // deleteAllThreads() in its own destructor, while it is still whole.
    ~ThreadedMediaService() override;

    Media* initMedia(String url, int flags) override;
    // Serves a preview-only request from the stored preview (setting `changed`), or queues
    // the media on a worker.
    void prepareMedia(Media*, bool& changed) override;
    void releaseMedia(Media*) override;
    void recheckMedia(Media*) override;
    // Returns once every pooled worker has applied the delay-import rule to its work.
    void waitRelaxedModeApplied() override;

    // Made on first use and stepped from then on at every main tick.
    virtual MediaServiceThread* mainThread();
    // Nothing for a null worker.
    virtual void registerMediaToThread(ThreadedMedia*, MediaServiceThread*);
    void mainThreadSpendTime() override;
    // Deletes the pool, then the main-thread worker, each deleting the media handed back to
    // it; what remains was never handed back and is still parked with the server.
    virtual void deleteAllThreads();
    // Deferred to the first request unless `now`.
    virtual void launchThreads(int count, bool now);
    virtual void checkThreadsReady();
    // On a pooled worker's own thread, when it starts and just before it ends.
    virtual void notifyThreadDidStart(MediaServiceThread*);
    virtual void notifyThreadWillExit(MediaServiceThread*);
    // A new media of the format for a path the service takes, or null.
    virtual ThreadedMedia* allocMediaForURL(String url) = 0;

    // "<prefix><index>": the crash-journal action around the loads of one worker.
    static String journalAction(const char* prefix, int workerIndex);
    // Closes the actions of workers 0 to processors (the main-thread worker's index is at most
    // the processor count) that the previous run left open and
    // hands the files they name (loads that never finished) to the import-error list.
    static void reportUnfinishedLoads(const char* prefix);

    // For checking, once the pool is launched.
    int workerCount() const { return int(m_workers.size()); }
    // The pooled worker at that pool index, or null.
    MediaServiceThread* workerAt(int poolIndex) const;
    int rotationIndex() const { return m_rotationIndex; }
    // Every worker built for this service takes the next index.
    int takeWorkerIndex() { return m_workerCounter.fetch_add(1); }

    // Guards the media-to-worker assignment.
    Lock assignLock;
    // Pooled workers waiting for work, to which busy workers hand queued previews.
    std::atomic<int> idleWorkers { 0 };
    // Under assignLock: a pooled worker other than `asking` that waits with nothing
    // assigned, or null.
    MediaServiceThread* idleWorker(MediaServiceThread* asking);
    // Under assignLock: the pooled workers that take work, from the first, as the multi-core
    // level allows.
    int workersTakingNewWork() const;

    // "MultiCoreLevel": how many pooled workers receive new media (0 the first, 1 half, 2 all).
    static std::atomic<int> maxMulticoreLev;
    // "ImporterPriority": the lighter (1) or heavier (0) throttle while the user is active.
    static std::atomic<int> userActionActLevel;
    // Request stamps of full requests; the newest is served first.
    static std::atomic<int> priorityCounter;

private:
    MediaServiceThread* chooseWorker(bool wantsMainThread);
    // Under assignLock and the worker's newLock.
    int workerLoad(MediaServiceThread*, int poolIndex);

    std::vector<MediaServiceThread*> m_workers;
    int m_rotationIndex { 0 };
    Lock m_mainWorkerLock;
    std::atomic<MediaServiceThread*> m_mainWorker { nullptr };
    Lock m_launchLock;
    std::atomic<bool> m_launchPending { false };
    int m_launchCount { 0 };
    std::atomic<int> m_workerCounter { 0 };
};

} // namespace orvel
