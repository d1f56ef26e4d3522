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
    if (picture)
        picture->retain();
    if (canvas)
        canvas->release();
    canvas = picture;
}

bool MediaPreview::isErrorOfMissingFile(const String& url) const
{
    return mediaType == MediaTypeUnknown && !File::exists(withoutImageSequenceComponent(url));
}

} // namespace orvel
