/*
 * Draws the full canvas of a loaded media; each render borrows the canvas for one draw call and
 * gives its reference back.
 */
#include "media/FreeImagePlayer.h"

#include "media/FreeImageMedia.h"
#include "render/Canvas.h"
#include "render/Color.h"
#include "render/RenderContext.h"

namespace orvel {

FreeImagePlayer::FreeImagePlayer(FreeImageMedia* media)
    : MediaPlayer(media)
{
}

FreeImagePlayer::~FreeImagePlayer() = default;

bool FreeImagePlayer::isReady() { return m_media->loadState == MediaLoaded; }

void FreeImagePlayer::render(RenderContext* context, Color modulate, Color add)
{
    if (m_media->loadState != MediaLoaded)
        return;
    // The load state and the canvas are read in separate steps, so a null canvas has to be handled
    // even after the check above.
    Canvas* canvas = m_media->grabCanvas();
    if (!canvas)
        return;
    context->drawCanvas(canvas, 0, 0, 0, float(canvas->width()), float(canvas->height()), modulate, add,
        TransformNone, 0, 0, 0, (renderFlags.load() & 1) != 0);
    canvas->release();
}

} // namespace orvel
