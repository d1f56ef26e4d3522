#include "media/CanvasMemoryRetry.h"

#include "core/Thread.h"
#include "media/MediaServer.h"
#include "render/Canvas.h"

namespace orvel {

namespace {

constexpr int sizingAttempts = 40;
constexpr double retryDelay = 0.1;

} // namespace

bool sizeCanvasFreeingMemory(Canvas* canvas, int32_t width, int32_t height)
{
    canvas->setSize(width, height);
    for (int attempt = 0; attempt < sizingAttempts && canvas->width() != width; ++attempt) {
        // Without waiting for the services: this may run on one of their workers.
        MediaServer::server()->releaseUnlockedMedia(true, String());
        canvas->setSize(width, height);
        if (canvas->width() != width)
            Thread::sleep(retryDelay);
    }
    if (canvas->width() == width)
        return true;
    canvas->setSize(0, 0);
    return false;
}

} // namespace orvel
