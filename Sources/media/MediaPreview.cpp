/*
 * Manages the record's hold on its picture, copies its properties and recognises error records of
 * absent files.
 */
#include "media/MediaPreview.h"

#include "platform/linux/File.h"
#include "platform/linux/Workspace.h"
#include "render/Canvas.h"

namespace orvel {

MediaPreview::~MediaPreview()
{
    if (canvas)
        canvas->release();
}

void MediaPreview::setCanvas(Canvas* picture)
{
    // Setting the same canvas again could otherwise destroy it, if this record held its last
    // count.
    if (picture)
        picture->retain();
    if (canvas)
        canvas->release();
    canvas = picture;
}

MediaPreview* MediaPreview::propertiesCopy() const
{
    auto* copy = new MediaPreview;
    copy->retain();
    // A property added to the class needs a line here, or copies keep its default.
    copy->mediaType = mediaType;
    copy->videoCodec = videoCodec;
    copy->soundCodec = soundCodec;
    copy->duration = duration;
    copy->fps = fps;
    copy->width = width;
    copy->height = height;
    copy->pictureWidth = pictureWidth;
    copy->pictureHeight = pictureHeight;
    copy->cachingTime = cachingTime;
    copy->creationDate = creationDate;
    copy->modifDate = modifDate;
    copy->modificationLook = modificationLook;
    copy->fileSize = fileSize;
    copy->keywordsFromMetadata = keywordsFromMetadata;
    copy->flags = flags;
    copy->readStart = readStart;
    return copy;
}

bool MediaPreview::isErrorOfMissingFile(const String& url) const
{
    // A known mediaType answers false without a disk lookup; for a sequence, the folder is what
    // gets checked.
    return mediaType == MediaTypeUnknown && !File::exists(withoutImageSequenceComponent(url));
}

} // namespace orvel
