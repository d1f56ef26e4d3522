/*
 * Decides in its constructor what a cell can show, in order of preference: the media's current
 * record, then the record kept from an earlier drawing, then the file's own thumbnail or a request
 * to the catalogue. The result is left in outcome, which tells the cell which of the other members
 * it may use. The object holds its own references to media and record until its destructor.
 */
#include "browser/MBPreviewPictureSource.h"

#include "catalog/MediaBrowserFile.h"
#include "catalog/MediaBrowserLibrary.h"
#include "media/Media.h"
#include "media/MediaPreview.h"
#include "media/MediaServer.h"
#include "media/MediaType.h"
#include "render/Canvas.h"

namespace orvel {

MBPreviewPictureSource::MBPreviewPictureSource(MediaBrowserFile* item, MBPreviewMediaKeeperMap* keepers)
    : item(item)
    , urlID(item->urlID())
    , m_keepers(keepers)
{
    if (keepers) {
        // The pointer into the map stays valid when other entries are added, as std::map does not
        // move its nodes, but not once this entry is erased.
        auto found = keepers->find(urlID);
        if (found != keepers->end())
            keeperAtStart = keeper = &found->second;
    }
    // Looked up only: drawing never makes or loads a media.
    media = MediaServer::server()->getMedia(urlID, MediaRequestPreviewOnly | MediaRequestLookupOnly);
    // Without a media only the kept record can give a picture. The catalogue is asked only if the
    // item has no keeper at all.
    if (!media) {
        if (keeper) {
            takeKeptRecord();
            outcome = record && record->canvas ? Picture : Waiting;
        } else {
            MediaBrowserLibrary::needPreview(item, false);
            outcome = Waiting;
        }
        return;
    }
    record = media->grabPreview();
    if (!record) {
        if (!keeper) {
            outcome = FileThumbnail;
            return;
        }
        takeKeptRecord();
        if (!record) {
            outcome = FileThumbnail;
            return;
        }
    }
    // Returns before keepRecord, so a new record without a canvas does not replace a kept one that
    // has a picture.
    if (!record->canvas) {
        outcome = Icons;
        return;
    }
    if (keepers)
        keepRecord(*keepers);
    outcome = Picture;
}

MBPreviewPictureSource::~MBPreviewPictureSource()
{
    if (media)
        media->release();
    if (record)
        record->release();
}

// Needs a keeper. The extra reference keeps the record alive for this object even if the keeper is
// discarded meanwhile.
void MBPreviewPictureSource::takeKeptRecord()
{
    if (keeper->preview)
        record = static_cast<MediaPreview*>(keeper->preview->retain());
    keeper->inUse = true;
}

void MBPreviewPictureSource::keepRecord(MBPreviewMediaKeeperMap& keepers)
{
    if (!keeper)
        keeper = &keepers[urlID];
    // The record may be the kept one itself, taken by takeKeptRecord; the counts then stay as they
    // are. Otherwise the keeper adds its own reference to the one the destructor releases.
    if (keeper->preview != record) {
        record->retain();
        if (keeper->preview)
            keeper->preview->release();
        keeper->preview = record;
    }
    keeper->inUse = true;
}

// Needs both media and record, as the Icons outcome guarantees. A sound whose load failed gets the
// unknown icon, not the speaker; a movie that has not failed gets neither.
MBPreviewPictureSource::Icon MBPreviewPictureSource::iconForRecordWithoutCanvas() const
{
    int loadState = media->loadState.load();
    if (loadState != MediaLoadFailed && record->mediaType == MediaTypeSound)
        return SpeakerIcon;
    if (loadState == MediaLoadFailed || record->mediaType == MediaTypeUnknown)
        return UnknownIcon;
    return NoIcon;
}

Canvas* MBPreviewPictureSource::grabFileThumbnail()
{
    if (!media)
        return nullptr;
    bool done = true;
    Canvas* thumbnail = media->grabFileThumbnail(done);
    // A null thumbnail with done still true is a final answer, so no request is made for it.
    if (!thumbnail && !done)
        MediaBrowserLibrary::needPreview(item, false);
    return thumbnail;
}

} // namespace orvel
