/*
 * Keeps the preview keepers in step with what the grid draws and runs the periodic render tick. A
 * draw starts by clearing the server's displayed ids and marking each keeper unused; at its end
 * the keepers still unused are discarded and the others form the new displayed set. A preview that
 * arrives drops its old keeper at once if the data lock is free, and is otherwise queued for the
 * end of a draw. Redraw requests only set a flag, which the next tick turns into one refresh.
 */
#include "browser/MBPreviewContentSources.h"
#include "browser/MBPreviewController.h"
#include "browser/MBPreviewMediaKeeperCache.h"
#include "browser/RotateWaitIconAngle.h"
#include "core/Timer.h"
#include "media/MediaPreviewCache.h"
#include "media/MediaServer.h"
#include "ui/ColumnListView.h"

namespace orvel {

namespace {

constexpr double waitIconStep = 1.0 / 30.0;

} // namespace

void MBPreviewController::notifyDrawWillBegin(ColumnListView*)
{
    MediaServer* server = MediaServer::server();
    server->displayedLock.lock();
    server->displayedURLIDs.clear();
    server->displayedLock.unlock();
    for (auto& [urlID, keeper] : m_previewKeepers)
        keeper.inUse = false;
}

void MBPreviewController::notifyDrawDidEnd(ColumnListView*)
{
    if (m_keeperCache)
        m_keeperCache->exportToPreviewKeepers(m_previewKeepers);
    // Must precede the sweep: an id that arrived during the draw loses its keeper even if in use,
    // so it is not entered as displayed with an outdated preview.
    dropKeepersOfArrivals();
    MediaServer* server = MediaServer::server();
    for (auto entry = m_previewKeepers.begin(); entry != m_previewKeepers.end();) {
        if (entry->second.inUse) {
            server->displayedLock.lock();
            server->displayedURLIDs.insert(entry->first);
            server->displayedLock.unlock();
            ++entry;
        } else {
            entry->second.discard();
            entry = m_previewKeepers.erase(entry);
        }
    }
}

void MBPreviewController::notifyItemChanged() { m_summaryStale.store(true); }

void MBPreviewController::dropKeepersOfArrivals()
{
    std::vector<int> arrived;
    {
        // The swap empties the shared queue under a short lock, so threads that queue arrivals
        // don't wait for the discards below.
        std::lock_guard guard(m_arrivalsMutex);
        arrived.swap(m_arrivedWhileHeld);
    }
    bool discarded = false;
    for (int urlID : arrived) {
        auto entry = m_previewKeepers.find(urlID);
        // An id queued twice ends here the second time, its keeper being gone already.
        if (entry == m_previewKeepers.end())
            continue;
        entry->second.discard();
        m_previewKeepers.erase(entry);
        discarded = true;
    }
    if (discarded && m_listView)
        m_listView->refresh(false);
}

// Returns false with the write lock held, which the caller must then release, and true once the id
// is queued and no lock is held.
bool MBPreviewController::deferredWhileHeld(int urlID)
{
    // Waiting for the write lock held the catalogue's announcements behind every frame and
    // read: at 50,000 files an import's last 30,000 were still queued once it ended, each
    // holding its message and properties.
    if (m_dataLock.writeLock(true))
        return false;
    {
        std::lock_guard guard(m_arrivalsMutex);
        m_arrivedWhileHeld.push_back(urlID);
    }
    // Only a shown item has a keeper past a draw: only then is a draw wanted to drop it.
    MediaServer* server = MediaServer::server();
    server->displayedLock.lock();
    bool shown = server->displayedURLIDs.count(urlID) != 0;
    server->displayedLock.unlock();
    if (shown && m_listView)
        m_listView->refresh(false);
    return true;
}

void MBPreviewController::notifyPreviewArrived(int urlID)
{
    m_summaryStale.store(true);
    if (deferredWhileHeld(urlID))
        return;
    auto entry = m_previewKeepers.find(urlID);
    bool discarded = entry != m_previewKeepers.end();
    if (discarded) {
        entry->second.discard();
        m_previewKeepers.erase(entry);
    }
    // Released first, so nothing the list view does in the refresh runs under this write lock.
    m_dataLock.writeUnlock();
    if (discarded && m_listView)
        m_listView->refresh(false);
}

void MBPreviewController::refresh() { m_needsRedraw = true; }

void MBPreviewController::renderThreadSpendTime() { renderTick(Timer::timeStamp()); }

void MBPreviewController::renderTick(double now)
{
    // A restart makes the elapsed time zero, so the icon waits a full step before it turns.
    if (m_waitIconRestart) {
        m_waitIconStart = now;
        m_waitIconRestart = false;
    }
    // One step per tick at most, however long the gap.
    if (now - m_waitIconStart > waitIconStep) {
        rotateWaitIconAngle = float(double(rotateWaitIconAngle) - 0.1);
        m_waitIconStart = now;
    }
    // Without a list view the flag is not consumed and the request stays pending. The exchange
    // precedes the refresh, so a request made meanwhile is kept for the next tick.
    if (m_listView && m_needsRedraw.exchange(false)) {
        m_listView->refresh(false);
        m_sources->previewDisplayRefreshed();
    }
    MediaPreviewCache::processBufferedCanvas();
}

} // namespace orvel
