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
    for (auto& [urlID, keeper] : previewKeepers)
        keeper.inUse = false;
}

void MBPreviewController::notifyDrawDidEnd(ColumnListView*)
{
    if (keeperCache)
        keeperCache->exportToPreviewKeepers(previewKeepers);
    MediaServer* server = MediaServer::server();
    for (auto entry = previewKeepers.begin(); entry != previewKeepers.end();) {
        if (entry->second.inUse) {
            server->displayedLock.lock();
            server->displayedURLIDs.insert(entry->first);
            server->displayedLock.unlock();
            ++entry;
        } else {
            entry->second.discard();
            entry = previewKeepers.erase(entry);
        }
    }
}

void MBPreviewController::notifyPreviewArrived(int urlID)
{
    dataLock.writeLock();
    auto entry = previewKeepers.find(urlID);
    bool discarded = entry != previewKeepers.end();
    if (discarded) {
        entry->second.discard();
        previewKeepers.erase(entry);
    }
    dataLock.writeUnlock();
    if (discarded && listView)
        listView->refresh(false);
}

void MBPreviewController::refresh() { needsRedraw = true; }

void MBPreviewController::renderThreadSpendTime() { renderTick(Timer::timeStamp()); }

void MBPreviewController::renderTick(double now)
{
    if (waitIconRestart) {
        waitIconStart = now;
        waitIconRestart = false;
    }
    // One step per tick at most, however long the gap.
    if (now - waitIconStart > waitIconStep) {
        rotateWaitIconAngle = float(double(rotateWaitIconAngle) - 0.1);
        waitIconStart = now;
    }
    if (listView && needsRedraw.exchange(false)) {
        listView->refresh(false);
        m_sources->previewDisplayRefreshed();
    }
    MediaPreviewCache::processBufferedCanvas();
}

} // namespace orvel
