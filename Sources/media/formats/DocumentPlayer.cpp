/*
 * Draws a loaded document's picture at the origin, borrowing the canvas from the media for each
 * call.
 */
#include "media/formats/DocumentPlayer.h"

#include "media/Media.h"
#include "render/Canvas.h"
#include "render/RenderContext.h"

namespace orvel {

DocumentPlayer::DocumentPlayer(Media* media)
    : MediaPlayer(media)
{
}

DocumentPlayer::~DocumentPlayer() = default;

bool DocumentPlayer::isReady() { return m_media->loadState == MediaLoaded; }

void DocumentPlayer::render(RenderContext* context, Color modulate, Color add)
{
    if (m_media->loadState != MediaLoaded)
        return;
    Canvas* canvas = m_media->grabCanvas();
    // purge() drops the picture but leaves the load state, so a media that counts as ready can
    // have nothing to draw.
    if (!canvas)
        return;
    context->drawCanvas(canvas, 0, 0, 0, float(canvas->width()), float(canvas->height()), modulate, add,
        TransformNone, 0, 0, 0, (renderFlags.load() & 1) != 0);
    canvas->release();
}

} // namespace orvel
