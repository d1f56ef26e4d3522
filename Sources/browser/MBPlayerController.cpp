/*
 * Feeds the browser's player pane with the selected file and passes its media and player to other
 * views and back. Displaying a file first gives the view the facts the catalogue holds, then the
 * media from the server, which may be null. Export and import are one hand-over run in opposite
 * directions. Without a player zone playerView stays null, and the methods that use it then do
 * nothing or answer false.
 */
#include "browser/MBPlayerController.h"

#include "browser/MBFullScreenController.h"
#include "browser/MediaBrowser.h"
#include "browser/MediaPlayerView.h"
#include "catalog/GetCurrentLibraryAutoRelease.h"
#include "catalog/MediaBrowserFile.h"
#include "catalog/MediaBrowserLibrary.h"
#include "core/RWLockGuards.h"
#include "media/Media.h"
#include "media/MediaPlayer.h"
#include "media/MediaPreview.h"
#include "media/MediaServer.h"
#include "ui/FrameFlags.h"

namespace orvel {

MBPlayerController::MBPlayerController(MediaBrowser* browser)
    : browser(browser)
{
    View* zone = browser ? browser->playerZone : nullptr;
    if (!zone)
        return;
    Rectangle zoneFrame = zone->frame();
    playerView = new MediaPlayerView(MediaPlayerViewSkinPane);
    playerView->link(zone);
    // The frame is relative to the zone, so it starts at 0, 0 and takes only the zone's size.
    playerView->setFrame({ 0, 0, zoneFrame.right - zoneFrame.left, zoneFrame.bottom - zoneFrame.top });
    playerView->setFrameFlags(0x18);
    playerView->fullScreenHandler = this;
}

MBPlayerController::~MBPlayerController() = default;

MediaPreview* MBPlayerController::knownFactsOf(const MediaBrowserFile& file)
{
    auto* known = new MediaPreview;
    // This reference belongs to the caller; displayFile releases it once the view has been given
    // the facts.
    known->retain();
    known->mediaType = file.mediaType;
    known->width = file.width;
    known->height = file.height;
    known->duration = file.duration();
    known->fps = file.fps();
    known->videoCodec = file.videoCodec();
    known->soundCodec = file.soundCodec();
    known->fileSize = file.fileSize;
    return known;
}

void MBPlayerController::displayFile(MediaBrowserFile* file, bool autoPlay)
{
    if (!file || !playerView)
        return;
    MediaServer* server = MediaServer::server();
    Media* media = server ? server->getMedia(file->urlID(), 0) : nullptr;
    if (media) {
        // The catalogue's orientation is put on the media object itself, and the broadcast tells
        // those that listen to it.
        media->orientation = SimpleRenderTransform(file->orientation);
        media->broadcastChange();
    }
    MediaPreview* known = knownFactsOf(*file);
    String unreadable;
    {
        // The library is held only for this lookup; the reason is kept in a string that outlives
        // the block.
        GetCurrentLibraryAutoRelease current;
        if (current.library)
            unreadable = current.library->unreadableReason(file->urlID());
    }
    // Runs even when media is null, so the view still has the facts and the unreadable reason to
    // go by.
    playerView->setKnownFile(file->urlID(), known, unreadable);
    known->release();
    playerView->setMedia(media, nullptr);
    if (autoPlay) {
        playerView->gotoStart();
        playerView->play();
    }
    if (media)
        media->release();
}

bool MBPlayerController::isLinkedToURLID(int urlID)
{
    if (!playerView)
        return false;
    // The media pointer is tested and read under one hold, so it cannot be exchanged in between by
    // a writer that takes this lock.
    ReadLockHold hold(playerView->mediaLock);
    return playerView->media && playerView->media->urlID == urlID;
}

void MBPlayerController::notifyMBFileShouldNotBeUsed(int urlID)
{
    // The read lock has been released by the time setMedia is called.
    if (isLinkedToURLID(urlID))
        playerView->setMedia(nullptr, nullptr);
}

void MBPlayerController::handOver(MediaPlayerView* from, MediaPlayerView* to)
{
    // Handing a view to itself would end with its media cleared by the second setMedia.
    if (!from || !to || from == to)
        return;
    Media* media = nullptr;
    MediaPlayer* player = nullptr;
    from->linkedMedia(media, player);
    // The target is set before the source lets go, and the references from linkedMedia are held
    // until both are done, so media and player survive the change.
    to->setMedia(media, player);
    from->setMedia(nullptr, nullptr);
    if (media)
        media->release();
    if (player)
        player->release();
}

void MBPlayerController::exportPlayerTo(MediaPlayerView* target) { handOver(playerView, target); }

void MBPlayerController::importPlayerTo(MediaPlayerView* source) { handOver(source, playerView); }

bool MBPlayerController::canCopyAsImage() { return playerView && playerView->canCopyAsImage(); }

void MBPlayerController::copyAsImage()
{
    if (playerView)
        playerView->copyAsImage();
}

void MBPlayerController::enterMediaPlayerFullScreen(MediaPlayerView* view)
{
    if (browser && browser->fullScreenController)
        browser->fullScreenController->enterFullScreenPlayer(view);
}

} // namespace orvel
