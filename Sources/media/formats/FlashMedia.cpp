/*
 * Loads a Flash file in two independent parts: the header supplies the facts recorded in the
 * preview, and a decoded frame or the file's icon supplies the picture. A bad header fails the
 * load before any picture is sought; a missing frame merely leads to the icon.
 */
#include "media/formats/FlashMedia.h"

#include "core/FileSystemPath.h"
#include "media/MediaPreview.h"
#include "media/formats/FlashPlayer.h"
#include "media/formats/FlashService.h"
#include "media/formats/IconCanvas.h"
#include "media/formats/QTMovieMedia.h"
#include "metadata/XMPManager.h"
#include "platform/linux/MovieFile.h"
#include "render/Canvas.h"

namespace orvel {

FlashMedia::FlashMedia()
    : DocumentMedia(FlashService::extensionTable())
{
}

MediaPlayer* FlashMedia::generatePlayer()
{
    if (MediaPlayer* sleeping = grabSleepingPlayer())
        return sleeping;
    return joined(new FlashPlayer(this));
}

bool FlashMedia::drawPoster(Canvas* picture)
{
    MovieFile movie;
    MovieFrame frame;
    if (movie.open(stringToPOSIX(url)) && movie.info().hasVideo && movie.nextFrame(frame)) {
        if (Canvas* poster = QTMovieMedia::canvasOfFrame(frame)) {
            picture->setSize(poster->width(), poster->height());
            // One and Zero replace the target's pixels, alpha included, instead of blending with
            // them.
            picture->drawFull(poster, 0, 0, BlendFunc::One, BlendFunc::Zero, 0xFFFFFFFF);
            poster->release();
            return true;
        }
    }
    return drawFileIcon(url, picture);
}

int FlashMedia::load(bool previewOnly, bool)
{
    String action = beginLoad(journalPrefix);
    std::string error;
    // Has to precede addNewCanvas, whose call to describePreview reads m_header.
    if (!SWFHeader::read(stringToPOSIX(url), m_header, error)) {
        setErrorPreview();
        loadState = MediaLoadFailed;
        finishLoad(action);
        return 0;
    }
    auto* picture = new Canvas;
    picture->retain();
    std::vector<PreviewMetadata> metadata;
    // Metadata is stored along with a new preview, so a media that already has one skips the
    // extraction.
    if (!hasPreview())
        XMPManager::extractToPreviewMetadata(url, metadata);
    // The result is not needed: acceptPicture judges the picture by its size.
    drawPoster(picture);
    if (acceptPicture(picture))
        addNewCanvas(picture, previewOnly, hasPreview() ? nullptr : &metadata);
    // After a full load storePicture holds its own reference, so the picture outlives this one.
    picture->release();
    finishLoad(action);
    return 0;
}

void FlashMedia::describePreview(MediaPreview* record)
{
    record->mediaType = MediaTypeMovie;
    record->videoCodec = String("Flash");
    // Overrides the poster's size: a 550 x 400 movie shown by a 256 x 256 icon is still recorded
    // as 550 x 400.
    record->width = m_header.frameWidth;
    record->height = m_header.frameHeight;
    record->fps = m_header.frameRate;
    record->duration = m_header.duration();
}

} // namespace orvel
