/*
 * Draws the media's decoded canvas stretched to the full image's size, holding a reference from
 * grabCanvas() until the drawing call returns.
 */
#include "media/formats/RawImagePlayer.h"

#include "media/formats/RawImageMedia.h"
#include "render/Canvas.h"
#include "render/RenderContext.h"

namespace orvel {

RawImagePlayer::RawImagePlayer(RawImageMedia* media)
    : MediaPlayer(media)
    , m_raw(media)
{
}

RawImagePlayer::~RawImagePlayer() = default;

bool RawImagePlayer::isReady() { return m_raw->loadState == MediaLoaded; }

void RawImagePlayer::render(RenderContext* context, Color modulate, Color add)
{
    if (m_raw->loadState != MediaLoaded)
        return;
    Canvas* canvas = m_raw->grabCanvas();
    // purge() drops the canvas but leaves the state at MediaLoaded, so a loaded media can have
    // none.
    if (!canvas)
        return;
    context->drawCanvas(canvas, 0, 0, 0, float(m_raw->width.load()), float(m_raw->height.load()), modulate, add,
        TransformNone, 0, 0, 0, (renderFlags.load() & 1) != 0);
    canvas->release();
}

} // namespace orvel
