#include "media/MediaServiceThread.h"

#include "core/Broadcaster.h"
#include "core/Thread.h"
#include "core/Timer.h"
#include "media/MediaServer.h"
#include "media/ThreadedMedia.h"
#include "media/ThreadedMediaService.h"
#include "metadata/ProgramFileWrites.h"
#include "platform/linux/Event.h"
#include "platform/linux/FreedMemory.h"
#include "platform/linux/SystemInfo.h"

#include <algorithm>
#include <mutex>

namespace orvel {

namespace {

constexpr double periodicInterval = 1.0 / 30.0;
constexpr double shortestIdle = 1.0 / 300.0;
// The main-thread worker's share of a main tick.
constexpr double mainThreadSlice = 0.05;
constexpr double userActiveSeconds = 1.0;

} // namespace

MediaServiceThread::MediaServiceThread(ThreadedMediaService* owner, bool mainThreadWorker)
    : ThreadObject(false)
    , service(owner)
    , index(owner->takeWorkerIndex())
    , m_mainThreadWorker(mainThreadWorker)
{
    thumbnailLane = new Broadcaster;
    thumbnailLane->orderByPriority = true;
    thumbnailLane->startThread();
}

MediaServiceThread::~MediaServiceThread()
{
    stopThread();
    deleteObject(thumbnailLane);
    // What the server gave up is this worker's to delete; nothing else may touch it now.
    for (ThreadedMedia* media : removedMedia) {
        newMedia.erase(media);
        media->removeFromAllBroadcasters();
        delete media;
    }
}

void MediaServiceThread::wakeForStop() { wakeSignal.signal(); }

void MediaServiceThread::threadEntry()
{
    service->notifyThreadDidStart(this);
    double lastPeriodic = Timer::timeStamp();
    bool workedSinceIdle = false;
    while (true) {
        busy = false;
        if (!wakePending) {
            if (!periodicMedia.empty()) {
                Thread::sleep(std::max(periodicInterval - (Timer::timeStamp() - lastPeriodic), shortestIdle));
                lastPeriodic = Timer::timeStamp();
            } else {
                if (!takeWaitingWork()) {
                    if (workedSinceIdle)
                        returnFreedMemoryToSystem();
                    workedSinceIdle = false;
                    waitingForWork = true;
                    service->idleWorkers.fetch_add(1);
                    wakeSignal.waitSignal();
                    service->idleWorkers.fetch_sub(1);
                    waitingForWork = false;
                }
            }
        }
        busy = true;
        if (stopRequested())
            break;
        step(false);
        workedSinceIdle = true;
        if (stopRequested())
            break;
    }
    busy = false;
    service->notifyThreadWillExit(this);
}

void MediaServiceThread::processMedias()
{
    for (ThreadedMedia* media : periodicMedia)
        media->periodicalProcess();
}

void MediaServiceThread::step(bool onMainThread)
{
    wakePending = false;
    double passStart = Timer::timeStamp();
    while (collect(onMainThread)) {
        if (workThrough(onMainThread, passStart) == Next::endPass)
            return;
    }
}

// False when memory makes the pass end here.
bool MediaServiceThread::holdBackForMemory(bool onMainThread)
{
    MediaServer* server = MediaServer::server();
    if (!onMainThread && periodicMedia.empty()) {
        server->waitMemoryGoodShape();
        return true;
    }
    bool critical = false;
    if (!server->checkMemFull(critical))
        return true;
    if (onMainThread && critical)
        return false;
    Thread::sleep(0.01);
    return true;
}

bool MediaServiceThread::collect(bool onMainThread)
{
    if (stopRequested())
        return false;
    processMedias();
    if (!holdBackForMemory(onMainThread))
        return false;

    std::vector<ThreadedMedia*> released;
    workLock.lock();
    newLock.lock();
    removedLock.lock();
    for (ThreadedMedia* media : removedMedia) {
        newMedia.erase(media);
        periodicMedia.erase(media);
        removeFromWorkList(m_work, media);
        released.push_back(media);
    }
    removedMedia.clear();
    removedLock.unlock();

    if (newMedia.empty() && released.empty()) {
        relaxRequested = false;
        newLock.unlock();
        workLock.unlock();
        return false;
    }
    m_work.insert(m_work.end(), newMedia.begin(), newMedia.end());
    newMedia.clear();
    newLock.unlock();
    sortNewestFirst(m_work);
    workLock.unlock();

    for (ThreadedMedia* media : released) {
        media->removeFromAllBroadcasters();
        delete media;
    }
    return true;
}

ThreadedMedia* MediaServiceThread::workFront()
{
    std::lock_guard guard(workLock);
    return m_work.empty() ? nullptr : m_work.front();
}

void MediaServiceThread::eraseWorkFront()
{
    std::lock_guard guard(workLock);
    m_work.erase(m_work.begin());
}

MediaServiceThread::Next MediaServiceThread::workThrough(bool onMainThread, double passStart)
{
    double lastPeriodic = Timer::timeStamp();
    while (!stopRequested()) {
        if (!periodicMedia.empty() && Timer::timeStamp() - lastPeriodic >= periodicInterval) {
            processMedias();
            lastPeriodic = Timer::timeStamp();
        }
        if (relaxRequested) {
            applyRelaxedRule();
            relaxRequested = false;
        }
        if (!workFront())
            return onMainThread ? Next::endPass : Next::collect;
        handOverToIdleWorkers();

        // Only this thread takes the front away.
        ThreadedMedia* media = workFront();
        if (dropsUnderRelaxedRule(media)) {
            eraseWorkFront();
            continue;
        }

        if (loadFront(media, onMainThread))
            continue;
        if (onMainThread && Timer::timeStamp() - passStart > mainThreadSlice) {
            giveBack();
            return Next::endPass;
        }
        if (hasNewWork())
            return Next::collect;
        if (!onMainThread) {
            throttle();
            if (stopRequested())
                return Next::endPass;
        }
        std::lock_guard guard(workLock);
        sortNewestFirst(m_work);
    }
    return Next::endPass;
}

// Loads the front media when it needs it; true when it stays at the front for its next step.
bool MediaServiceThread::loadFront(ThreadedMedia* media, bool onMainThread)
{
    int state = media->loadState;
    bool reload = media->reloadRequested;
    bool settled = (state == MediaLoaded && !reload)
        || (state == MediaPreviewOnlyLoaded && !media->fullRequest() && !reload);
    if (!settled) {
        // What this load reads is known as older than any write of the program that follows.
        ProgramFileWrites::readBegins();
        int answer = media->load(!media->fullRequest(), onMainThread);
        ProgramFileWrites::readEnds();
        if (answer == 1) {
            moveToMainThread(media);
            eraseWorkFront();
            return false;
        }
        if (media->requirePeriodicalProcess())
            periodicMedia.insert(media);
        media->broadcastChange();
    }
    // A two-step format gets its full decode right after its preview.
    if (media->worker.load() == this && media->loadState == MediaPreviewOnlyLoaded && media->fullRequest())
        return true;
    eraseWorkFront();
    return false;
}

void MediaServiceThread::moveToMainThread(ThreadedMedia* media)
{
    service->assignLock.lock();
    newLock.lock();
    removedLock.lock();
    if (!removedMedia.count(media)) {
        service->registerMediaToThread(media, service->mainThread());
        newMedia.erase(media);
    }
    removedLock.unlock();
    newLock.unlock();
    service->assignLock.unlock();
}

// The front stays: it is this worker's next load. From the back, the oldest requests, which
// this worker would come to last; one for each waiting worker, as each stops waiting once it
// has work.
void MediaServiceThread::handOverToIdleWorkers()
{
    if (m_mainThreadWorker || service->idleWorkers.load() == 0)
        return;
    // Under assignLock, no request or release moves a media between workers meanwhile.
    service->assignLock.lock();
    workLock.lock();
    for (size_t index = m_work.size() - 1; index >= 1 && index < m_work.size(); --index) {
        ThreadedMedia* media = m_work[index];
        if (!mayHandOver(media))
            continue;
        MediaServiceThread* idle = service->idleWorker(this);
        if (!idle)
            break;
        removeFromWorkList(m_work, media);
        service->registerMediaToThread(media, idle);
        index = std::min(index, m_work.size());
    }
    workLock.unlock();
    service->assignLock.unlock();
}

// A worker loading one large file holds the others waiting behind it, and hands them over only
// once it is done: a pooled worker out of work takes the waiting preview that the busiest other
// worker would come to last.
bool MediaServiceThread::takeWaitingWork()
{
    if (m_mainThreadWorker)
        return false;
    service->assignLock.lock();
    MediaServiceThread* busiest = nullptr;
    size_t most = 0;
    bool mayTake = false;
    for (int poolIndex = 0; MediaServiceThread* worker = service->workerAt(poolIndex); ++poolIndex) {
        if (worker == this) {
            mayTake = poolIndex < service->workersTakingNewWork();
            continue;
        }
        if (size_t waiting = worker->waitingCount(); waiting > most) {
            busiest = worker;
            most = waiting;
        }
    }
    if (!mayTake)
        busiest = nullptr;
    ThreadedMedia* taken = busiest ? busiest->giveUpLastWaiting() : nullptr;
    if (taken)
        service->registerMediaToThread(taken, this);
    service->assignLock.unlock();
    return taken != nullptr;
}

size_t MediaServiceThread::waitingCount()
{
    std::lock_guard work(workLock);
    std::lock_guard assigned(newLock);
    return (m_work.empty() ? 0 : m_work.size() - 1) + newMedia.size();
}

ThreadedMedia* MediaServiceThread::giveUpLastWaiting()
{
    std::lock_guard work(workLock);
    // The front is the load under way.
    for (size_t index = m_work.size(); index-- > 1;) {
        ThreadedMedia* media = m_work[index];
        if (mayHandOver(media)) {
            m_work.erase(m_work.begin() + long(index));
            return media;
        }
    }
    // Assigned since the last collection, the oldest request first.
    std::lock_guard assigned(newLock);
    std::lock_guard removed(removedLock);
    ThreadedMedia* oldest = nullptr;
    for (ThreadedMedia* media : newMedia) {
        bool movable = !media->fullRequest() && media->loadState == MediaNotLoaded && media->worker.load() == this
            && !removedMedia.count(media) && std::find(m_work.begin(), m_work.end(), media) == m_work.end();
        if (movable && (!oldest || compareMediaSoonToOld(media, oldest)))
            oldest = media;
    }
    if (oldest)
        newMedia.erase(oldest);
    return oldest;
}

// Under assignLock. Only a preview that has not started: a full request has this worker's
// thumbnail lane, and a loaded media this worker's state. One also assigned again, or given up
// by the server, stays, as this worker takes it at its next collection.
bool MediaServiceThread::mayHandOver(ThreadedMedia* media)
{
    if (media->fullRequest() || media->loadState != MediaNotLoaded || media->worker.load() != this)
        return false;
    newLock.lock();
    removedLock.lock();
    bool stays = newMedia.count(media) != 0 || removedMedia.count(media) != 0;
    removedLock.unlock();
    newLock.unlock();
    return !stays;
}

// An unclaimed media leaves the work when it has a preview, or when the delay-import switch
// is on; one left with only its preview under a full request now asks for the preview only.
bool MediaServiceThread::dropsUnderRelaxedRule(ThreadedMedia* media)
{
    if (!media->isUnclaimed())
        return false;
    if (!media->hasPreview() && !Media::relaxedImportModeOn)
        return false;
    if (media->loadState == MediaPreviewOnlyLoaded && media->fullRequest())
        media->requestFlags.fetch_or(MediaRequestPreviewOnly);
    return true;
}

void MediaServiceThread::applyRelaxedRule()
{
    std::lock_guard guard(workLock);
    m_work.erase(std::remove_if(m_work.begin(), m_work.end(), [this](ThreadedMedia* media) {
        return dropsUnderRelaxedRule(media);
    }),
        m_work.end());
}

void MediaServiceThread::giveBack()
{
    std::lock_guard guard(workLock);
    newLock.lock();
    newMedia.insert(m_work.begin(), m_work.end());
    newLock.unlock();
    m_work.clear();
}

bool MediaServiceThread::hasNewWork()
{
    newLock.lock();
    bool assigned = !newMedia.empty();
    newLock.unlock();
    removedLock.lock();
    bool released = !removedMedia.empty();
    removedLock.unlock();
    return assigned || released;
}

// Gives way to the user between two loads. Before the first user action there is nobody to
// give way to: the clock's first reading starts it, which is no sign of a user.
void MediaServiceThread::throttle()
{
    bool light = ThreadedMediaService::userActionActLevel != 0;
    if (Event::userHasActed() && Event::timeSinceLastUserActionEvent() <= userActiveSeconds)
        Thread::sleep(light ? 1.0 / 7.0 : 0.5);
    if (sysNProcessors() == 1)
        Thread::sleep(light ? 0.05 : 0.1);
}

void MediaServiceThread::sortNewestFirst(WorkList& work)
{
    // Stable: a comparison that answers true for times that are not numbers stays harmless.
    std::stable_sort(work.rbegin(), work.rend(), [](ThreadedMedia* a, ThreadedMedia* b) {
        return compareMediaSoonToOld(a, b);
    });
}

void MediaServiceThread::removeFromWorkList(WorkList& work, ThreadedMedia* media)
{
    work.erase(std::remove(work.begin(), work.end(), media), work.end());
}

} // namespace orvel
