#include "render/TrippleCanvasBuffer.h"

#include "render/Canvas.h"

#include <mutex>

namespace orvel {

TrippleCanvasBuffer::Canvases TrippleCanvasBuffer::makeCanvases(int32_t width, int32_t height)
{
    Canvases canvases {};
    for (Canvas*& canvas : canvases) {
        canvas = new Canvas;
        // Resized while nobody else knows it, so no pixel or buffer lock can be held.
        canvas->setSize(width, height);
    }
    return canvases;
}

TrippleCanvasBuffer::TrippleCanvasBuffer(int32_t width, int32_t height)
    : TrippleCanvasBuffer(makeCanvases(width, height), width, height)
{
}

TrippleCanvasBuffer::TrippleCanvasBuffer(Canvases created, int32_t width, int32_t height)
    : TrippleBuffer(created[2], created[1], created[0])
    , m_width(width)
    , m_height(height)
{
}

Canvas* TrippleCanvasBuffer::requestReadyCanvas()
{
    return static_cast<Canvas*>(requestReadyBuffer());
}

Canvas* TrippleCanvasBuffer::workingCanvas()
{
    return static_cast<Canvas*>(workingBuffer());
}

void TrippleCanvasBuffer::setWorkingCanvasReady()
{
    if (!m_copyOnReady) {
        setWorkingBufferReady();
        return;
    }

    std::unique_lock guard(m_bufferLock);
    auto* working = static_cast<Canvas*>(slotObject(m_workingIndex));
    auto* ready = static_cast<Canvas*>(slotObject(m_readyIndex));
    if (ready->width() != working->width() || ready->height() != working->height()) {
        // Resizing deletes representations, which takes the drawing locks: never under the
        // buffer lock, which the render thread takes inside them. Withdrawing the pending frame
        // keeps the consumer from taking the canvas while it is resized; a newer one replaces
        // it at once.
        m_newFrameReady = false;
        guard.unlock();
        ready->setSize(working->width(), working->height());
        guard.lock();
    }
    ready->drawFull(working, 0, 0, BlendFunc::One, BlendFunc::Zero, allChannelsMask);
    m_newFrameReady = true;
}

} // namespace orvel
