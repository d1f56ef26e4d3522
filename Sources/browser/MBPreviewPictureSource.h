#pragma once

#include "browser/MBPreviewMediaKeeper.h"

namespace orvel {

class Canvas;
class Media;
class MediaBrowserFile;
class MediaPreview;

// How a preview cell finds what to show for its item: the existing media (never made here),
// its current preview record or the one kept from the last drawing, and the item's keeper,
// which it creates, refreshes and marks in use. Both cells share it.
class MBPreviewPictureSource {
public:
    enum Outcome {
        // `record` has a canvas.
        Picture,
        // The media's record has no canvas: an icon, or the file's own thumbnail.
        Icons,
        // The media has no record and none is kept.
        FileThumbnail,
        // Nothing to show yet; the catalogue was asked for the preview when needed.
        Waiting,
    };

    MBPreviewPictureSource(MediaBrowserFile* item, MBPreviewMediaKeeperMap* keepers);
    // Gives back the media and the record.
    ~MBPreviewPictureSource();
    MBPreviewPictureSource(const MBPreviewPictureSource&) = delete;
    MBPreviewPictureSource& operator=(const MBPreviewPictureSource&) = delete;

    // Icons: the speaker, the unknown icon, or (neither) the file's own thumbnail.
    enum Icon { SpeakerIcon, UnknownIcon, NoIcon };
    Icon iconForRecordWithoutCanvas() const;
    // The file's own thumbnail, retained, or null; asks the catalogue for the preview when the
    // media has not finished looking for one.
    Canvas* grabFileThumbnail();

    MediaBrowserFile* item;
    int urlID;
    // Counted with the media's own count, or null.
    Media* media { nullptr };
    // Retained, or null.
    MediaPreview* record { nullptr };
    // The item's entry as it was before this drawing; an entry made now does not count.
    MBPreviewMediaKeeper* keeperAtStart { nullptr };
    // The item's entry now, or null.
    MBPreviewMediaKeeper* keeper { nullptr };
    Outcome outcome { Waiting };

private:
    void takeKeptRecord();
    void keepRecord(MBPreviewMediaKeeperMap& keepers);

    MBPreviewMediaKeeperMap* m_keepers;
};

} // namespace orvel
