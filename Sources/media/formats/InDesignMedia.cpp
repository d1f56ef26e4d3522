/*
 * Loads a document's preview from the first picture source that answers and hands out players for
 * it, reusing a sleeping one before making a new one.
 */
#include "media/formats/InDesignMedia.h"

#include "media/formats/IconCanvas.h"
#include "media/formats/InDesignPlayer.h"
#include "media/formats/InDesignService.h"
#include "metadata/XMPManager.h"
#include "render/Canvas.h"

namespace orvel {

InDesignMedia::InDesignMedia()
    : DocumentMedia(InDesignService::extensionTable())
{
}

MediaPlayer* InDesignMedia::generatePlayer()
{
    if (MediaPlayer* sleeping = grabSleepingPlayer())
        return sleeping;
    return joined(new InDesignPlayer(this));
}

int InDesignMedia::load(bool previewOnly, bool)
{
    String action = beginLoad(journalPrefix);
    auto* picture = new Canvas;
    picture->retain();

    // The || stops at the first source that succeeds: the global thumbnail is tried only when the
    // XMP one fails, the icon only when both do.
    if (!XMPManager::extractThumbnail(url, picture) && !XMPManager::extractGlobalThumbnail(url, picture))
        drawFileIcon(url, picture);
    if (acceptPicture(picture)) {
        // Metadata goes to the cache only together with a new preview.
        std::vector<PreviewMetadata> metadata;
        bool newPreview = !hasPreview();
        if (newPreview)
            XMPManager::extractToPreviewMetadata(url, metadata);
        // hasPreview() is asked again because the metadata was read in between; if a preview has
        // appeared by then, null goes out instead of the metadata.
        addNewCanvas(picture, previewOnly, newPreview && !hasPreview() ? &metadata : nullptr);
    }
    picture->release();

    finishLoad(action);
    return 0;
}

} // namespace orvel
