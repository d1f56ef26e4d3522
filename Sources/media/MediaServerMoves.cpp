// Files moved or renamed by the program keep their URL id: the server re-keys its maps and
// the media, the stored preview follow the file.

#include "media/MediaServer.h"

#include "media/Media.h"
#include "media/MediaPreview.h"
#include "media/MediaPreviewCache.h"
#include "media/MediaService.h"

namespace orvel {

// True leaves the server lock held for writing, so the caller must follow with endMovingMediaPath,
// which unlocks it whether or not the file moved; after false the lock is not held and that call
// must not be made.
bool MediaServer::startMovingMediaPath(int, String oldPath, String)
{
    bool destroyed = true;
    releaseUnlockedMedia(false, oldPath, &destroyed);
    // The caller tells the user why the file stayed.
    if (!destroyed)
        return false;
    lock.writeLock();
    return true;
}

void MediaServer::endMovingMediaPath(int urlID, String oldPath, String newPath, bool moved)
{
    if (!moved) {
        lock.writeUnlock();
        return;
    }
    renameURL(urlID, newPath);
    auto found = m_mediaByID.find(urlID);
    Media* media = found != m_mediaByID.end() ? found->second : nullptr;
    if (media) {
        media->url = newPath;
        if (media->loadState == MediaLoadFailed)
            reloadMedia(urlID, false, false);
    }
    if (MediaPreviewCache* cache = m_previewCache.load())
        cache->mediaMoved(oldPath, newPath);
    // The extra reference keeps the media alive once the lock is open, so the change can be
    // announced outside it.
    if (media)
        media->retain();
    lock.writeUnlock();
    if (media) {
        media->broadcastChange();
        media->release();
    }
}

void MediaServer::renameURL(int urlID, const String& newPath)
{
    // From endMovingMediaPath this lock is taken inside the server lock; nesting them the other
    // way round could deadlock.
    urlMapLock.writeLock();
    m_urls.rename(urlID, newPath);
    urlMapLock.writeUnlock();
}

bool MediaServer::reloadMedia(int urlID, bool checkPreview, bool create)
{
    // With `create` false, getMedia only looks up, so an id without a media ends in false below.
    int flags = MediaRequestPreviewOnly | MediaRequestQuiet | (create ? 0 : MediaRequestLookupOnly);
    Media* media = getMedia(urlID, flags);
    if (!media)
        return false;
    MediaPreviewCache* cache = previewCache();
    // Without a cache the check is skipped and the reload goes ahead.
    if (checkPreview && cache) {
        MediaPreview* preview = media->grabPreview();
        bool outdated = cache->isPreviewDirty(preview, media->url);
        if (preview)
            preview->release();
        if (!outdated) {
            media->release();
            return false;
        }
    }
    lock.writeLock();
    // Both fields are set before recheckMedia, so the service sees a media that needs loading.
    media->loadState = MediaNotLoaded;
    media->reloadRequested = true;
    media->service->recheckMedia(media);
    media->release();
    lock.writeUnlock();
    return true;
}

} // namespace orvel
