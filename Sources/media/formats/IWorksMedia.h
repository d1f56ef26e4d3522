#pragma once

#include "media/formats/DocumentMedia.h"

namespace orvel {

// A Keynote, Numbers or Pages document. Its picture is the preview the document package keeps
// in "QuickLook/Thumbnail.jpg" (or, for a document saved as one zip file, the same entry or
// "preview.jpg" in it), else the desktop's icon for the file. No metadata is read.
class IWorksMedia : public DocumentMedia {
public:
    static constexpr const char* journalPrefix = "IWorksImport_";

    IWorksMedia();

    MediaPlayer* generatePlayer() override;
    // Always 0: every load runs on the main-thread worker already.
    int load(bool previewOnly, bool onMainThreadWorker) override;

    // Decodes the image file into the canvas, the whole image at most `maxPixelSize` a side
    // (no limit when <= 0); the canvas is left untouched when nothing decodes. `metadata` is
    // not filled.
    static void loadImage(String path, Canvas* canvas, bool thumbnailOnly, int maxPixelSize,
        std::vector<PreviewMetadata>* metadata);
    // The package's own preview picture.
    static String thumbnailPath(const String& documentPath);
    // A document saved as one zip file keeps its preview picture as one of these entries.
    static constexpr const char* zippedThumbnailEntries[] = { "QuickLook/Thumbnail.jpg", "preview.jpg" };
    // Larger entries are not taken out: a preview picture is never that big.
    static constexpr int64_t maxZippedThumbnailBytes = 32 * 1024 * 1024;
    // Decodes the preview picture of a zipped document into the canvas; false when it has none.
    static bool loadZippedThumbnail(const String& documentPath, Canvas* canvas);
};

} // namespace orvel
