/*
 * Holds the steps that document loads share: a subclass's load opens a journal action, makes a
 * picture, has it checked, turns it into a preview and perhaps a kept canvas, then closes the
 * action. The kept canvas is shared with players, so it is swapped under its lock and lent out
 * with a reference.
 */
#include "media/formats/DocumentMedia.h"

#include "media/AppIntrospect.h"
#include "media/CanvasSlot.h"
#include "media/MediaPreview.h"
#include "media/MediaPreviewCache.h"
#include "media/MediaServer.h"
#include "media/MediaServiceThread.h"
#include "media/StillImagePreview.h"
#include "render/Canvas.h"

#include <utility>

namespace orvel {

DocumentMedia::DocumentMedia(const DocumentExtensionTable& table)
    : m_table(table)
{
}

DocumentMedia::~DocumentMedia()
{
    // Leaves the service's set, so that the service's destructor does not delete this media again.
    // That destructor clears the pointer first for the media it deletes itself.
    if (auto* owner = static_cast<DocumentService*>(service))
        owner->forgetMedia(this);
    if (m_canvas)
        m_canvas->release();
}

int DocumentMedia::approximativeMemUsage() { return loadState == MediaLoaded ? 1 : 0; }

void DocumentMedia::purge()
{
    setPreview(nullptr);
    replaceUnder(m_canvasLock, m_canvas, nullptr);
}

Canvas* DocumentMedia::grabCanvas() { return retainedUnder(m_canvasLock, m_canvas); }

String DocumentMedia::extToCodec(String extension) const { return DocumentService::nameInTable(m_table, extension); }

String DocumentMedia::beginLoad(const char* journalPrefix)
{
    MediaServiceThread* owner = worker.load();
    String action = ThreadedMediaService::journalAction(journalPrefix, owner ? owner->index : 0);
    AppIntrospect::beginAction(action, url);
    return action;
}

bool DocumentMedia::acceptPicture(Canvas* picture)
{
    if (picture->width() > 0 && picture->height() > 0)
        return true;
    // The caller still has to call finishLoad, or the next start would list this file as an
    // unfinished load.
    setErrorPreview();
    loadState = MediaLoadFailed;
    return false;
}

void DocumentMedia::finishLoad(const String& action)
{
    AppIntrospect::finishAction(action);
    reloadRequested = false;
    setHighResThumbnail(nullptr);
}

void DocumentMedia::addNewCanvas(Canvas* picture, bool previewOnly, std::vector<PreviewMetadata>* metadata)
{
    MediaPreviewCache* cache = MediaServer::server()->previewCache();
    // An existing preview is kept as it is, so loading the full picture after a preview-only load
    // does not build it twice.
    if (cache && !hasPreview()) {
        int width = picture->width(), height = picture->height();
        Canvas* highRes = nullptr;
        // Widened before multiplying, as 50000 x 50000 overflows an int. 1024 x 1024 is exactly
        // the limit and gets no larger copy; 1025 x 1024 does.
        MediaPreview* record = newStillImagePreview(picture, int64_t(width) * height > maxPixelsWithoutHighRes, highRes);
        record->width = width;
        record->height = height;
        // Runs after the picture's size is set, so a subclass can replace it, and before the
        // record goes to the cache.
        describePreview(record);
        cache->addPreview(url, record, metadata, highRes);
        if (highRes)
            highRes->release();
        setPreview(record);
        record->release();
    }
    if (previewOnly) {
        loadState = MediaPreviewOnlyLoaded;
        return;
    }
    storePicture(picture);
    loadState = MediaLoaded;
}

void DocumentMedia::describePreview(MediaPreview* record)
{
    record->mediaType = MediaTypeDocument;
    record->videoCodec = extToCodec(url.pathExtension());
}

void DocumentMedia::storePicture(Canvas* picture)
{
    // Retained before the swap, so storing the canvas already held cannot drop its last reference.
    picture->retain();
    m_canvasLock.lock();
    Canvas* previous = std::exchange(m_canvas, picture);
    m_canvasLock.unlock();
    // Released outside the lock, so a canvas destroyed here does not hold up grabCanvas.
    if (previous)
        previous->release();
}

} // namespace orvel
