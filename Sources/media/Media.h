#pragma once

#include "core/Lock.h"
#include "core/RWLock.h"
#include "core/String.h"
#include "media/MediaType.h"
#include "render/SimpleRenderTransform.h"

#include <atomic>
#include <functional>
#include <set>

namespace orvel {

class Canvas;
class MediaChangeListener;
class MediaPlayer;
class MediaPreview;
class MediaService;

// One media file while some part of the program uses it. Its count is its own, interlocked and
// apart from the object pool: a media whose count reaches 0 stays parked in the media server's
// map, so that the next request gets the same object, until the server hands it back to its
// service, which destroys it. Its players are parked the same way and live as long as it does.
class Media {
public:
    Media();
    virtual ~Media();

    Media(const Media&) = delete;
    Media& operator=(const Media&) = delete;

    // A new player with a count of 1 for the caller, or null for a media that has none.
    virtual MediaPlayer* generatePlayer();
    // Parks a player whose count reaches 0.
    virtual void releasePlayer(MediaPlayer*);
    virtual void retain();
    // Gives the count back to the media server; never deletes.
    virtual void release();
    // Retained for the caller, or null.
    virtual Canvas* highResThumbnail();
    // Tells the players, this media's listeners and the server's global listeners.
    virtual void broadcastChange();
    virtual MediaType mediaType();
    virtual void registerChangeListener(MediaChangeListener*);
    virtual void unregisterChangeListener(MediaChangeListener*);
    // 2 for what plays in time (movies, sounds), 0 otherwise.
    virtual int getTimeControlLevel();
    // 0 small, 1 a loaded still image or movie, 2 a loaded image sequence.
    virtual int approximativeMemUsage();
    // Gives a media whose load failed an error preview, unless it is offline with a preview.
    virtual void setErrorPreview();
    virtual void purge();
    virtual void tryExtractFileThumbnail();
    virtual Canvas* grabFileThumbnail(bool& done);
    virtual void freeFileThumbnail();
    virtual int interactiveLevel();
    virtual Canvas* grabCanvas();
    virtual void setHighResThumbnail(Canvas*);
    virtual void subscribeNewPlayer(MediaPlayer*);
    // Subscribes a player once it is whole (never from its constructor: a worker's broadcast
    // must not reach it half made) and hands it back.
    MediaPlayer* joined(MediaPlayer* player)
    {
        subscribeNewPlayer(player);
        return player;
    }
    // A parked player with a count of 1 for the caller, or null.
    virtual MediaPlayer* grabSleepingPlayer();
    // Deletes the parked players once nothing uses them any more.
    virtual void releaseDeadPlayers();

    // The current preview record, under previewLock.
    bool hasPreview();
    // Retained for the caller, or null.
    MediaPreview* grabPreview();
    // Retains the new record and releases the one it replaces.
    void setPreview(MediaPreview*);

    int retainCount() const { return m_retainCount.load(std::memory_order_acquire); }
    int activePlayerCount();
    int sleepingPlayerCount();

    // The delay-import switch: the workers hold back full loads while it is on.
    static std::atomic<bool> relaxedImportModeOn;

    // Recorded by the server when the media is made; not owned.
    MediaService* service { nullptr };
    std::atomic<int> loadState { MediaNotLoaded };
    // The file's path; an image sequence ends in "(* IMAGE SEQUENCE)". Replaced on a move.
    String url;
    int urlID { 0 };
    // Timer::timeStamp() seconds: when the count last dropped to 0, and when the media was
    // last asked for without the preview-only or quiet bits.
    std::atomic<double> releaseTime { 0.0 };
    std::atomic<double> requestTime { 0.0 };
    // When set, the destructor stores true through it.
    std::atomic<std::atomic<bool>*> destroyedNotice { nullptr };
    std::atomic<bool> reloadRequested { false };
    // The display orientation its players apply.
    std::atomic<SimpleRenderTransform> orientation { TransformNone };
    // The file's volume is not mounted, and the media keeps the preview it had.
    std::atomic<bool> offline { false };
    // The volume came back; the service clears it on its next load.
    std::atomic<bool> volumeBack { false };
    // Request bits PreviewOnly, WantPreview and FileThumbnail of the last requests.
    std::atomic<int> requestFlags { 0 };

    Lock previewLock;

protected:
    // Runs the action on every active and parked player under the players' read lock.
    void forEachPlayer(const std::function<void(MediaPlayer*)>& action);

    std::atomic<int> m_retainCount { 1 };

private:
    friend class MediaPlayer;

    MediaPreview* m_preview { nullptr };

    Lock m_highResLock;
    Canvas* m_highResCanvas { nullptr };

    RWLock m_playersLock;
    std::set<MediaPlayer*> m_activePlayers;
    std::set<MediaPlayer*> m_sleepingPlayers;

    RWLock m_listenersLock;
    std::set<MediaChangeListener*> m_changeListeners;

    friend class MediaServer;
};

} // namespace orvel
