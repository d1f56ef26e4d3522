#include "media/MediaPreview.h"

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

} // namespace orvel
