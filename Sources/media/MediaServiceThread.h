#pragma once

#include "core/Lock.h"
#include "core/ThreadObject.h"

#include <atomic>
#include <set>
#include <vector>

namespace orvel {

class Broadcaster;
class ThreadedMedia;
class ThreadedMediaService;

// One worker of a threaded service: loads its media one at a time, newest request first,
// giving way to the user between loads. Pooled workers run a thread of their own; the
// main-thread worker is stepped by its service at every main tick. Each worker has a
// thumbnail lane, a broadcaster thread that serves the high-resolution thumbnails of full
// requests, also newest first.
//
// Lock order: the service's assignLock, then workLock, then newLock, then removedLock.
class MediaServiceThread : public ThreadObject {
public:
    // The service starts a pooled worker's thread once the worker is built.
    MediaServiceThread(ThreadedMediaService*, bool mainThreadWorker);
    ~MediaServiceThread() override;

    void threadEntry() override;
    // One pass over the work.
    virtual void step(bool onMainThread);
    virtual void processMedias();

    bool isMainThreadWorker() const { return m_mainThreadWorker; }

    // Guards the work list, which another pooled worker out of work takes from.
    Lock workLock;
    Lock removedLock;
    // Guards newMedia and the load figures the worker choice reads.
    Lock newLock;
    // Given up by the server, to be deleted here.
    std::set<ThreadedMedia*> removedMedia;
    // Assigned and not yet taken into the work list.
    std::set<ThreadedMedia*> newMedia;
    // Loaded media that asked for periodic processing; this worker's thread only.
    std::set<ThreadedMedia*> periodicMedia;
    std::atomic<bool> busy { false };
    Broadcaster* thumbnailLane { nullptr };
    // Wakes an idle pooled worker.
    Lock wakeSignal;
    ThreadedMediaService* service;
    // Names the worker's crash-journal actions.
    int index;
    // Run a pass without waiting: something was released.
    std::atomic<bool> wakePending { false };
    std::atomic<bool> relaxRequested { false };
    // A pooled worker waiting for its wake signal with nothing to do.
    std::atomic<bool> waitingForWork { false };

protected:
    void wakeForStop() override;

private:
    using WorkList = std::vector<ThreadedMedia*>;

    enum class Next { collect, endPass };

    // Steps 1 to 3 of a pass; false when the pass ends here.
    bool collect(bool onMainThread);
    bool holdBackForMemory(bool onMainThread);
    // Step 4 until the pass ends or new work asks for a collection.
    Next workThrough(bool onMainThread, double passStart);
    // The media at the front of the work list, which stays there until this thread erases it.
    ThreadedMedia* workFront();
    void eraseWorkFront();
    bool loadFront(ThreadedMedia* front, bool onMainThread);
    // Hands a media that asked for the main thread to the main-thread worker.
    void moveToMainThread(ThreadedMedia*);
    // Between two loads: queued preview-only media go to pooled workers that wait for work.
    void handOverToIdleWorkers();
    // A pooled worker out of work takes a queued preview of the busiest other one; false when
    // there was none.
    bool takeWaitingWork();
    // Under assignLock: the previews waiting beside the load under way, and the one of them
    // this worker would come to last, taken out of its lists (null when none may go).
    size_t waitingCount();
    ThreadedMedia* giveUpLastWaiting();
    bool mayHandOver(ThreadedMedia*);
    void applyRelaxedRule();
    bool dropsUnderRelaxedRule(ThreadedMedia*);
    void giveBack();
    bool hasNewWork();
    void throttle();
    static void sortNewestFirst(WorkList&);
    static void removeFromWorkList(WorkList&, ThreadedMedia*);

    const bool m_mainThreadWorker;
    // Newest request first; the front is the load under way. Under workLock: only this worker
    // adds to it, reorders it and takes its front away.
    WorkList m_work;
};

} // namespace orvel
