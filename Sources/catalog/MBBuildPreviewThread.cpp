/*
 * Queues items whose preview is wanted and has one worker ask the media server for the media of
 * each. Callers push under m_queueLock and then signal m_wakeLock; the worker drains the queue and
 * waits for the next signal. The reference addFile takes travels with the request and is given
 * back once, by serve, unNeedAllFiles or the destructor.
 */
#include "catalog/MBBuildPreviewThread.h"

#include "catalog/MediaBrowserFile.h"
#include "media/Media.h"
#include "media/MediaServer.h"

namespace orvel {

MBBuildPreviewThread* previewBuilder = nullptr;

namespace {

// Preview only and a quick file thumbnail; a kept request also re-queues an existing media
// and wants its preview.
constexpr int displayRequestFlags = 33;
constexpr int keptRequestFlags = 53;

} // namespace

MBBuildPreviewThread::MBBuildPreviewThread()
    : ThreadObject(false)
{
    startThread();
}

MBBuildPreviewThread::~MBBuildPreviewThread()
{
    stopThread();
    std::vector<Request> left;
    m_queueLock.lock();
    left.swap(m_queue);
    m_queueLock.unlock();
    for (Request& request : left)
        request.first->release();
}

void MBBuildPreviewThread::wakeForStop() { m_wakeLock.signal(); }

void MBBuildPreviewThread::addFile(MediaBrowserFile* item, bool keep)
{
    m_queueLock.lock();
    item->retain();
    m_queue.emplace_back(item, keep);
    m_queueLock.unlock();
    m_wakeLock.signal();
}

void MBBuildPreviewThread::unNeedAllFiles()
{
    // Collected first and released after unlocking, so that an item's destructor, if this was the
    // last reference, does not run under m_queueLock.
    std::vector<MediaBrowserFile*> withdrawn;
    m_queueLock.lock();
    std::vector<Request> kept;
    for (Request& request : m_queue) {
        if (request.second)
            kept.push_back(request);
        else
            withdrawn.push_back(request.first);
    }
    m_queue.swap(kept);
    m_queueLock.unlock();
    for (MediaBrowserFile* item : withdrawn)
        item->release();
}

std::vector<MBBuildPreviewThread::Request> MBBuildPreviewThread::pendingRequests()
{
    m_queueLock.lock();
    // The copied pairs carry no references of their own, so an item may go once its request is
    // served or withdrawn.
    std::vector<Request> pending = m_queue;
    m_queueLock.unlock();
    return pending;
}

bool MBBuildPreviewThread::takeNewest(Request& request)
{
    m_queueLock.lock();
    bool found = !m_queue.empty();
    if (found) {
        request = m_queue.back();
        m_queue.pop_back();
    }
    m_queueLock.unlock();
    return found;
}

void MBBuildPreviewThread::serve(const Request& request)
{
    // Asking for the media is the whole request: the media server's workers build the
    // preview, which comes back through the preview cache.
    int flags = request.second ? keptRequestFlags : displayRequestFlags;
    if (Media* media = MediaServer::server()->getMedia(request.first->urlID(), flags))
        media->release();
    request.first->release();
}

void MBBuildPreviewThread::threadEntry()
{
    while (!stopRequested()) {
        Request request;
        // The queue is looked at afresh after each request: with A, B and C waiting, C is served
        // first, and a D added meanwhile goes before B.
        while (!stopRequested() && takeNewest(request))
            serve(request);
        if (stopRequested())
            return;
        m_wakeLock.waitSignal();
    }
}

} // namespace orvel
