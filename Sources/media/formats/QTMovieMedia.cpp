/*
 * Loads movie and sound files: it opens the file, builds a preview record, with a poster frame if
 * there are pictures, and gives it to the preview cache and to the media. A media that already has
 * a preview only has its volume checked, unless a reload was requested. A reload closes the
 * players before the file is opened and reopens them once it has succeeded. The error text is
 * guarded by m_errorLock, and use counts keep players from being closed while they are processed.
 */
#include "media/formats/QTMovieMedia.h"

#include "app/Preferences.h"
#include "core/FileSystemPath.h"
#include "core/Thread.h"
#include "media/AppIntrospect.h"
#include "media/FreeImageService.h"
#include "media/MediaPreview.h"
#include "media/MediaPreviewCache.h"
#include "media/MediaServer.h"
#include "media/MediaServiceThread.h"
#include "media/StillImagePreview.h"
#include "media/formats/QTMovieFormats.h"
#include "media/formats/QTMovieService.h"
#include "media/formats/QTMoviePlayer.h"
#include "metadata/XMPManager.h"
#include "platform/linux/File.h"
#include "platform/linux/MovieFile.h"
#include "render/Canvas.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace orvel {

namespace {

// Frames at least this size on both sides keep a high-resolution copy beside the preview.
constexpr int highResSide = 256;

// Polls without a time limit, so a caller that held a use of the player itself would wait forever.
void waitUntilIdle(MediaPlayer* player)
{
    while (player->useCount() != 0)
        Thread::sleep(0.01);
}

} // namespace

QTMovieMedia::QTMovieMedia() = default;
QTMovieMedia::~QTMovieMedia()
{
    if (auto* owner = static_cast<QTMovieService*>(service))
        owner->forgetMedia(this);
}

MediaPlayer* QTMovieMedia::generatePlayer()
{
    if (MediaPlayer* sleeping = grabSleepingPlayer())
        return sleeping;
    return joined(new QTMoviePlayer(this));
}

int QTMovieMedia::approximativeMemUsage() { return loadState == MediaLoaded ? 1 : 0; }

String QTMovieMedia::loadError()
{
    m_errorLock.lock();
    String error = m_loadError;
    m_errorLock.unlock();
    return error;
}

// The worker pointer is read once, so the test and the use see the same value; without a worker
// the index is 0.
int QTMovieMedia::journalIndex()
{
    MediaServiceThread* owner = worker.load();
    return owner ? owner->index : 0;
}

Canvas* QTMovieMedia::canvasOfFrame(const MovieFrame& frame)
{
    auto* canvas = new Canvas;
    canvas->retain();
    canvas->setSize(frame.width, frame.height);
    // A canvas that did not take the size may lack room for the pixels copied below, so the caller
    // gets null and no reference.
    if (canvas->width() != frame.width || canvas->height() != frame.height) {
        canvas->release();
        return nullptr;
    }
    // Copies all the pixels in one go, so the frame's rows must be packed just as the canvas lays
    // them out.
    std::memcpy(canvas->lockPixels(false), frame.pixels.data(), frame.pixels.size() * sizeof(uint32_t));
    canvas->unlockPixels();
    return canvas;
}

// The text is stored before the state turns to failed, so code that reacts to the state finds the
// reason already there.
void QTMovieMedia::fail(const String& problem)
{
    m_errorLock.lock();
    m_loadError = problem;
    m_errorLock.unlock();
    setErrorPreview();
    loadState = MediaLoadFailed;
}

void QTMovieMedia::closePlayers()
{
    // The players are listed first so that the waiting is done outside the players' lock.
    std::vector<MediaPlayer*> players;
    forEachPlayer([&](MediaPlayer* player) { players.push_back(player); });
    for (MediaPlayer* player : players) {
        waitUntilIdle(player);
        player->close();
    }
}

void QTMovieMedia::reopenPlayers()
{
    std::vector<MediaPlayer*> players;
    forEachPlayer([&](MediaPlayer* player) { players.push_back(player); });
    for (MediaPlayer* player : players) {
        waitUntilIdle(player);
        player->reopen();
    }
}

int QTMovieMedia::load(bool, bool onMainThread)
{
    if (hasPreview() && !reloadRequested) {
        // What is known of the file stands; only its volume is checked.
        String volume;
        File::extractVolumeName(url, volume);
        if (!File::volumeMounted(volume)) {
            // A missing volume is not treated as a broken file: the state becomes failed, but the
            // preview and the error text are left alone.
            offline = true;
            loadState = MediaLoadFailed;
            return 0;
        }
        // exchange clears the flag as it reads it, so one return of the volume reopens the players
        // once.
        if (volumeBack.exchange(false)) {
            closePlayers();
            reopenPlayers();
        }
        loadState = MediaLoaded;
        return 0;
    }
    // When the file has to be read anyway, a returned volume becomes a reload, which also closes
    // and reopens the players.
    if (volumeBack.exchange(false))
        reloadRequested = true;
    String action = QTMovieService::journalAction(journalIndex());
    AppIntrospect::beginAction(action, url);
    // Read once, so that the closing here and the reopening at the end agree even if a reload is
    // requested in between.
    bool reload = reloadRequested.load();
    if (reload)
        closePlayers();

    MovieFile movie;
    if (!movie.open(stringToPOSIX(url))) {
        fail(String(movie.error().c_str()));
        reloadRequested = false;
        AppIntrospect::finishAction(action);
        return 0;
    }
    const MovieInfo& info = movie.info();
    // Must come before the record is built, which copies the type into mediaType.
    if (!info.hasVideo)
        type = MediaTypeSound;

    // Without a preview cache no poster is read and no record made, yet the load still ends as
    // loaded.
    if (MediaPreviewCache* cache = MediaServer::server()->previewCache()) {
        MediaPreview* record = nullptr;
        Canvas* highRes = nullptr;
        if (!info.hasVideo) {
            record = new MediaPreview;
            record->retain();
        } else {
            // The clamp keeps the poster inside the movie: 0.1 of a duration of 50 is position 5,
            // and a preference of 3 counts as 1.
            double position = std::clamp(Preferences::doubleValue("MediaMovieImportTimePos", 0.1), 0.0, 1.0);
            MovieFrame poster;
            Canvas* picture = nullptr;
            if (movie.frameAt(position * info.duration, poster))
                picture = canvasOfFrame(poster);
            if (!picture) {
                fail(String((url.asCString() + ": " + movie.error()).c_str()));
                reloadRequested = false;
                AppIntrospect::finishAction(action);
                return 0;
            }
            // Both sides must reach the limit: 1920 by 1080 is large, 1920 by 200 is not.
            bool large = picture->width() >= highResSide && picture->height() >= highResSide;
            // highRes may come back holding a second canvas; its reference is released below,
            // after the cache has been given it.
            record = newStillImagePreview(picture, large, highRes);
            picture->release();
            record->videoCodec = String(movieCodecDisplayName(info.videoCodec).c_str());
            record->fps = info.frameRate;
            record->width = info.width;
            record->height = info.height;
        }
        record->mediaType = type.load();
        record->duration = info.duration;
        record->fileSize = info.fileSize;
        if (info.hasSound)
            record->soundCodec = String(movieCodecDisplayName(info.soundCodec).c_str());
        // A sound file whose codec is still nameless shows its folded extension instead.
        if (!info.hasVideo && record->soundCodec.isEmpty())
            record->soundCodec = FreeImageService::foldExtension(url.pathExtension());
        record->flags |= onMainThread ? MediaPreview::loadOnMainThreadFlag : 4;
        std::vector<PreviewMetadata> metadata;
        XMPManager::extractToPreviewMetadata(url, metadata);
        cache->addPreview(url, record, &metadata, highRes);
        if (highRes)
            highRes->release();
        // The preview is in place before the state announces it.
        setPreview(record);
        record->release();
        loadState = MediaPreviewOnlyLoaded;
    }
    movie.close();
    m_errorLock.lock();
    m_loadError = String();
    m_errorLock.unlock();
    loadState = MediaLoaded;
    if (reload) {
        reopenPlayers();
        reloadRequested = false;
    }
    AppIntrospect::finishAction(action);
    return 0;
}

void QTMovieMedia::periodicalProcess()
{
    // Processed outside the players' lock; the use count keeps each one alive meanwhile.
    std::vector<QTMoviePlayer*> players;
    forEachPlayer([&](MediaPlayer* player) {
        // closePlayers waits for this count to reach 0, so each beginUse needs its endUse below.
        player->beginUse();
        players.push_back(static_cast<QTMoviePlayer*>(player));
    });
    for (QTMoviePlayer* player : players) {
        player->process();
        player->endUse();
    }
}

} // namespace orvel
