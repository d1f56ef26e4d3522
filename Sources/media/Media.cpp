/*
 * Holds what all media share: their players, preview, high-resolution thumbnail and change
 * listeners, with neutral defaults for what a subclass may override. Players move between an
 * active and a sleeping set as their count leaves and reaches 0, and only sleeping ones are
 * deleted. Getters of canvases and previews take a reference under the lock that guards the
 * pointer, and the caller must release it. broadcastChange informs active players, then listeners,
 * then the server.
 */
#include "media/Media.h"

#include "core/Thread.h"
#include "media/MediaChangeListener.h"
#include "media/MediaPlayer.h"
#include "media/MediaPreview.h"
#include "media/MediaPreviewCache.h"
#include "media/MediaServer.h"
#include "platform/linux/FilePresence.h"
#include "render/Canvas.h"

#include <vector>

namespace orvel {

std::atomic<bool> Media::relaxedImportModeOn { false };

Media::Media() = default;

Media::~Media()
{
    releaseDeadPlayers();
    setPreview(nullptr);
    setHighResThumbnail(nullptr);
    // Raised last, after the sleeping players, the preview and the thumbnail have been let go. The
    // flag belongs to whoever set the pointer and must still exist now.
    if (std::atomic<bool>* notice = destroyedNotice.load())
        notice->store(true);
}

MediaPlayer* Media::generatePlayer() { return nullptr; }

void Media::subscribeNewPlayer(MediaPlayer* player)
{
    m_playersLock.writeLock();
    // The count starts at 1 for the subscriber, who gives it back through releasePlayer.
    player->m_retainCount = 1;
    m_activePlayers.insert(player);
    m_playersLock.writeUnlock();
}

MediaPlayer* Media::grabSleepingPlayer()
{
    m_playersLock.writeLock();
    MediaPlayer* player = nullptr;
    if (!m_sleepingPlayers.empty()) {
        // Any sleeping player will do. Its count goes from 0 to 1, and it changes sets under the
        // same write lock, so two callers cannot get the same one. With none asleep the result is
        // null.
        player = *m_sleepingPlayers.begin();
        player->m_retainCount.fetch_add(1);
        player->unsleep();
        m_sleepingPlayers.erase(player);
        m_activePlayers.insert(player);
    }
    m_playersLock.writeUnlock();
    return player;
}

void Media::releasePlayer(MediaPlayer* player)
{
    m_playersLock.writeLock();
    // A player released too often goes on counting down; it is parked once, at 0.
    if (player->m_retainCount.fetch_sub(1) == 1 && m_activePlayers.count(player)) {
        player->sleep();
        m_sleepingPlayers.insert(player);
        m_activePlayers.erase(player);
    }
    m_playersLock.writeUnlock();
}

void Media::releaseDeadPlayers()
{
    m_playersLock.writeLock();
    std::set<MediaPlayer*> dead;
    // Once swapped out, these players can no longer be grabbed, so waiting and deleting can happen
    // without holding up others who need the lock. Active players stay.
    dead.swap(m_sleepingPlayers);
    m_playersLock.writeUnlock();
    for (MediaPlayer* player : dead) {
        // A broadcast may still be passing through the player.
        while (player->m_busyCount.load() != 0)
            Thread::sleep(0.01);
        delete player;
    }
}

int Media::activePlayerCount()
{
    m_playersLock.lock();
    int count = int(m_activePlayers.size());
    m_playersLock.unlock();
    return count;
}

int Media::sleepingPlayerCount()
{
    m_playersLock.lock();
    int count = int(m_sleepingPlayers.size());
    m_playersLock.unlock();
    return count;
}

// The action runs while the lock is held, so it must not subscribe, grab or release a player of
// this media: those need the write lock.
void Media::forEachPlayer(const std::function<void(MediaPlayer*)>& action)
{
    m_playersLock.lock();
    for (MediaPlayer* player : m_activePlayers)
        action(player);
    for (MediaPlayer* player : m_sleepingPlayers)
        action(player);
    m_playersLock.unlock();
}

void Media::retain() { m_retainCount.fetch_add(1); }

void Media::release() { MediaServer::server()->releaseMedia(this); }

Canvas* Media::highResThumbnail()
{
    m_highResLock.lock();
    Canvas* canvas = m_highResCanvas;
    // Retained before the unlock; otherwise setHighResThumbnail could drop the last reference
    // between reading the pointer and using it.
    if (canvas)
        canvas->retain();
    m_highResLock.unlock();
    return canvas;
}

void Media::setHighResThumbnail(Canvas* canvas)
{
    m_highResLock.lock();
    // The new canvas is retained before the old one is released, so setting the canvas already
    // held does not destroy it. Null just clears the thumbnail.
    if (canvas)
        canvas->retain();
    if (m_highResCanvas)
        m_highResCanvas->release();
    m_highResCanvas = canvas;
    m_highResLock.unlock();
}

void Media::broadcastChange()
{
    // Players are told outside the lock; their busy count keeps them from being deleted meanwhile.
    std::vector<MediaPlayer*> players;
    m_playersLock.lock();
    for (MediaPlayer* player : m_activePlayers) {
        // Raised under the lock, while the player is still in the active set. Should it fall
        // asleep during the broadcast, releaseDeadPlayers waits until the count is back to 0.
        player->m_busyCount.fetch_add(1);
        players.push_back(player);
    }
    m_playersLock.unlock();
    for (MediaPlayer* player : players) {
        player->broadcastChange();
        player->m_busyCount.fetch_sub(1);
    }

    // Unlike players, listeners are called with their lock held: mediaChanged must not register or
    // unregister a listener on this media. In return, a listener is no longer being called once
    // unregisterChangeListener returns.
    m_listenersLock.lock();
    for (MediaChangeListener* listener : m_changeListeners)
        listener->mediaChanged(this);
    m_listenersLock.unlock();

    MediaServer::server()->mediaChanged(this);
}

MediaType Media::mediaType() { return MediaTypeUnknown; }

void Media::registerChangeListener(MediaChangeListener* listener)
{
    m_listenersLock.writeLock();
    m_changeListeners.insert(listener);
    m_listenersLock.writeUnlock();
}

void Media::unregisterChangeListener(MediaChangeListener* listener)
{
    m_listenersLock.writeLock();
    m_changeListeners.erase(listener);
    m_listenersLock.writeUnlock();
}

int Media::getTimeControlLevel()
{
    MediaType type = mediaType();
    return type == MediaTypeMovie || type == MediaTypeSound ? 2 : 0;
}

int Media::approximativeMemUsage() { return 0; }

void Media::setErrorPreview()
{
    MediaPreviewCache* cache = MediaServer::server()->previewCache();
    if (!cache)
        return;
    // The volume of any mount point seen in this run, not only the volume folders: a share
    // mounted under /srv or /home is offline too while it is away.
    bool mounted = FilePresenceCheck::shared().presenceOfMedia(url) != FilePresence::Unreachable;

    // With a preview held, an unreachable file is marked offline and a reachable one is not; both
    // keep their picture. Without one, offline becomes false and an error preview is made below.
    // The presence check is done before the lock is taken, so nobody waits for it.
    previewLock.lock();
    bool keepsPreview = m_preview != nullptr;
    // An unreachable file keeps the picture it had: it is offline, not broken.
    offline = !mounted && keepsPreview;
    previewLock.unlock();
    if (keepsPreview)
        return;

    auto* errorPreview = new MediaPreview;
    // This reference keeps the preview alive while it is handed to the cache and the media;
    // setPreview takes its own, and this one is dropped at the end.
    errorPreview->retain();
    errorPreview->mediaType = MediaTypeUnknown;
    cache->addPreview(url, errorPreview, nullptr, nullptr);
    setPreview(errorPreview);
    errorPreview->release();
}

void Media::purge() { }
void Media::tryExtractFileThumbnail() { }

Canvas* Media::grabFileThumbnail(bool& done)
{
    // Tells the caller to stop asking, since a media without file thumbnails will never deliver
    // one.
    done = true;
    return nullptr;
}

void Media::freeFileThumbnail() { }
int Media::interactiveLevel() { return 0; }
Canvas* Media::grabCanvas() { return nullptr; }

// The answer can be outdated as soon as the lock is released; code that needs the preview itself
// should call grabPreview and test for null.
bool Media::hasPreview()
{
    previewLock.lock();
    bool has = m_preview != nullptr;
    previewLock.unlock();
    return has;
}

MediaPreview* Media::grabPreview()
{
    previewLock.lock();
    MediaPreview* preview = m_preview;
    if (preview)
        preview->retain();
    previewLock.unlock();
    return preview;
}

void Media::setPreview(MediaPreview* preview)
{
    previewLock.lock();
    // Retaining first makes it harmless to set the preview already held. The caller keeps its own
    // reference and must still release it.
    if (preview)
        preview->retain();
    if (m_preview)
        m_preview->release();
    m_preview = preview;
    previewLock.unlock();
}

} // namespace orvel
