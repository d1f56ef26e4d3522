/*
 * Takes a path to a shown canvas through a media that is held only while waiting. setMedia and the
 * media's reports both end in takePreview, where whichever comes first moves the record in and the
 * media out under the canvas lock, and the other finds nothing left to do. Calls into a media or
 * the canvas view are made after that lock is given back.
 */
#include "media/MediaPreviewView.h"

#include "media/Media.h"
#include "media/MediaPreview.h"
#include "media/MediaServer.h"
#include "platform/linux/ApplicationService.h"
#include "render/Canvas.h"

#include <mutex>
#include <utility>

namespace orvel {

MediaPreviewView::MediaPreviewView() = default;

MediaPreviewView::~MediaPreviewView() { detach(); }

void MediaPreviewView::willBeDeleted()
{
    detach();
    CanvasView::willBeDeleted();
}

void MediaPreviewView::detach()
{
    ApplicationService::unregisterMainThreadPeriodical(this, true);
    std::vector<Media*> held;
    {
        std::lock_guard guard(canvasLock());
        if (m_media)
            held.push_back(std::exchange(m_media, nullptr));
        held.insert(held.end(), m_leavingMedia.begin(), m_leavingMedia.end());
        m_leavingMedia.clear();
        if (m_previewRecord)
            std::exchange(m_previewRecord, nullptr)->release();
    }
    letGo(held);
}

void MediaPreviewView::letGo(const std::vector<Media*>& media)
{
    for (Media* one : media) {
        // Unregistering comes first: the reference held here keeps the media usable for that call,
        // and after the release it may be gone.
        one->unregisterChangeListener(this);
        one->release();
    }
}

void MediaPreviewView::showCurrentRecord()
{
    // Reading the record and setting its canvas must be one turn; otherwise a thread that read an
    // older canvas could set it after a newer one.
    std::lock_guard turn(m_showLock);
    Canvas* canvas = nullptr;
    {
        std::lock_guard guard(canvasLock());
        canvas = m_previewRecord ? m_previewRecord->canvas : nullptr;
        // This reference keeps the canvas alive through setCanvas, while another thread may
        // release the record.
        if (canvas)
            canvas->retain();
    }
    setCanvas(canvas);
    if (canvas)
        canvas->release();
}

void MediaPreviewView::setMedia(String path)
{
    std::lock_guard owner(m_setMediaLock);
    std::vector<Media*> old;
    {
        std::lock_guard guard(canvasLock());
        if (m_media)
            old.push_back(std::exchange(m_media, nullptr));
        if (m_previewRecord)
            std::exchange(m_previewRecord, nullptr)->release();
    }
    letGo(old);
    showCurrentRecord();

    Media* media = MediaServer::server()->getMedia(path, MediaRequestPreviewOnly);
    if (!media)
        return;
    {
        std::lock_guard guard(canvasLock());
        m_media = media;
    }
    // Registered only after m_media is set, since takePreview ignores a report of any other media.
    // The look that follows catches a preview that was there already.
    media->registerChangeListener(this);
    takePreview(media, Caller::Owner);
}

void MediaPreviewView::mediaChanged(Media* changed) { takePreview(changed, Caller::Report); }

void MediaPreviewView::takePreview(Media* changed, Caller caller)
{
    Media* done = nullptr;
    {
        std::lock_guard guard(canvasLock());
        if (m_previewRecord || !m_media || changed != m_media)
            return;
        int state = changed->loadState.load();
        if (state == MediaLoaded || state == MediaPreviewOnlyLoaded) {
            MediaPreview* record = changed->grabPreview();
            if (!record)
                return;
            m_previewRecord = record;
        } else if (state != MediaLoadFailed) {
            // Not loaded yet: the next report is awaited.
            return;
        }
        // With its preview, or failed and back to empty: the media is no longer needed.
        done = std::exchange(m_media, nullptr);
        if (caller == Caller::Report)
            m_leavingMedia.push_back(done);
    }
    if (caller == Caller::Owner)
        letGo({ done });
    else
        ApplicationService::registerMainThreadPeriodical(this);
    showCurrentRecord();
}

void MediaPreviewView::mainThreadSpendTime()
{
    // Unregistered before the list is taken: a report that adds a media after the swap registers
    // again. The other order could cancel that registration and leave the media waiting.
    ApplicationService::unregisterMainThreadPeriodical(this, false);
    std::vector<Media*> leaving;
    {
        std::lock_guard guard(canvasLock());
        leaving.swap(m_leavingMedia);
    }
    letGo(leaving);
}

MediaPreview* MediaPreviewView::preview()
{
    std::lock_guard guard(canvasLock());
    // Retained under the lock, before setMedia or detach can release it.
    if (m_previewRecord)
        m_previewRecord->retain();
    return m_previewRecord;
}

void MediaPreviewView::calibrate() { }

} // namespace orvel
