/*
 * Gives threaded media their default hooks, which do nothing, and runs the quick thumbnail step
 * when a lane message arrives. One message is enough: the media then leaves the lane, whether or
 * not the step changed anything.
 */
#include "media/ThreadedMedia.h"

#include "core/Broadcaster.h"
#include "media/MediaServiceThread.h"

#include <cmath>

namespace orvel {

ThreadedMedia::ThreadedMedia() = default;

ThreadedMedia::~ThreadedMedia() { removeFromAllBroadcasters(); }

bool ThreadedMedia::loadThumbnail() { return false; }

void ThreadedMedia::handle(Message*)
{
    if (loadThumbnail())
        broadcastChange();
    if (MediaServiceThread* owner = worker.load())
        owner->thumbnailLane->unregisterListener(this, false);
}

bool ThreadedMedia::requirePeriodicalProcess() { return false; }

void ThreadedMedia::periodicalProcess() { }

bool ThreadedMedia::isUnclaimed()
{
    // Three references with three sleeping players is unclaimed; a fourth reference makes it
    // claimed.
    int count = retainCount();
    return count == 0 || count == sleepingPlayerCount();
}

bool compareMediaSoonToOld(Media* a, Media* b)
{
    double timeA = a->requestTime.load();
    double timeB = b->requestTime.load();
    return timeA < timeB || std::isnan(timeA) || std::isnan(timeB);
}

} // namespace orvel
