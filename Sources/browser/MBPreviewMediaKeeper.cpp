/*
 * Releases what a keeper holds and nulls each pointer, so a repeated call does nothing;
 * releaseHighRes gives up the media too but leaves the preview in place.
 */
#include "browser/MBPreviewMediaKeeper.h"

#include "media/Media.h"
#include "media/MediaPreview.h"
#include "render/Canvas.h"

namespace orvel {

void MBPreviewMediaKeeper::releaseHighRes()
{
    if (highResCanvas)
        highResCanvas->release();
    highResCanvas = nullptr;
    if (media)
        media->release();
    media = nullptr;
}

void MBPreviewMediaKeeper::discard()
{
    if (preview)
        preview->release();
    preview = nullptr;
    releaseHighRes();
}

} // namespace orvel
