/*
 * Draws the media's full image at the origin, unscaled, borrowing it anew for each render call.
 */
#include "media/formats/ImageToolkitPlayer.h"

#include "media/formats/ImageToolkitMedia.h"
#include "render/Canvas.h"
#include "render/RenderContext.h"

namespace orvel {

ImageToolkitPlayer::ImageToolkitPlayer(ImageToolkitMedia* media)
    : MediaPlayer(media)
{
}

ImageToolkitPlayer::~ImageToolkitPlayer() = default;

bool ImageToolkitPlayer::isReady() { return m_media->loadState == MediaLoaded; }

void ImageToolkitPlayer::render(RenderContext* context, Color modulate, Color add)
{
    if (m_media->loadState != MediaLoaded)
        return;
    Canvas* canvas = m_media->grabCanvas();
    // The image can be gone although the state still says loaded, because a purge drops it without
    // changing the state.
    if (!canvas)
        return;
    context->drawCanvas(canvas, 0, 0, 0, float(canvas->width()), float(canvas->height()), modulate, add,
        TransformNone, 0, 0, 0, (renderFlags.load() & 1) != 0);
    // Gives back the reference from grabCanvas, which kept the image alive while drawing.
    canvas->release();
}

} // namespace orvel
