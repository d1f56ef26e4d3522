#include "batch/MediaRelink.h"

#include "catalog/MediaBrowserLibrary.h"
#include "media/MediaServer.h"
#include "metadata/XMPManager.h"
#include "batch/FileFailureReasons.h"
#include "platform/linux/File.h"

namespace orvel {

std::mutex& cataloguedFileLock()
{
    static std::mutex* lock = new std::mutex;
    return *lock;
}

RelinkOutcome moveCataloguedFile(MediaBrowserLibrary* library, const String& catalogPath, const String& newCatalogPath,
    const String& diskSource, const String& diskDestination)
{
    MediaServer* server = MediaServer::server();
    int urlID = server->urlToID(catalogPath, false);
    library->mediaShouldNotBeUsedAnymore(urlID);

    // The server's write lock is held across both moves, so no media worker opens the file
    // meanwhile.
    RelinkOutcome outcome;
    // Before the server's lock: a metadata write holding this one never asks for that.
    std::unique_lock onTheMove(cataloguedFileLock());
    if (!server->startMovingMediaPath(urlID, catalogPath, newCatalogPath)) {
        outcome.inUse = true;
        outcome.reason = FileFailureReasons::stillInUse();
        return outcome;
    }
    String sidecar = XMPManager::sidecarPath(diskSource);
    bool hasSidecar = sidecar != diskSource && File::exists(sidecar);
    // Moved over another's sidecar, the file would read that one's metadata and leave its own behind.
    String sidecarDestination = XMPManager::sidecarPath(diskDestination);
    if (hasSidecar && sidecarDestination != sidecar && File::exists(sidecarDestination)
        && !File::exists(diskDestination)) {
        outcome.reason = FileFailureReasons::sidecarNameTaken();
        server->endMovingMediaPath(urlID, catalogPath, newCatalogPath, false);
        return outcome;
    }
    outcome.moved = File::moveFile(diskSource, diskDestination);
    if (outcome.moved) {
        if (hasSidecar && !File::moveFile(sidecar, sidecarDestination)) {
            outcome.sidecarFailed = true;
            outcome.sidecarPath = sidecar;
            outcome.reason = FileFailureReasons::whyNotPlaced(sidecar, sidecarDestination);
            if (outcome.reason.isEmpty())
                outcome.reason = FileFailureReasons::sidecarStayed();
        }
    } else {
        outcome.reason = FileFailureReasons::whyNotPlaced(diskSource, diskDestination);
    }
    server->endMovingMediaPath(urlID, catalogPath, newCatalogPath, outcome.moved);
    onTheMove.unlock();

    if (outcome.moved)
        library->mediaMoved(newCatalogPath, urlID);
    return outcome;
}

} // namespace orvel
