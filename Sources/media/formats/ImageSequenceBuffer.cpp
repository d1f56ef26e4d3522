/*
 * Caches the canvases of one sequence's frames. grabCanvas looks a frame up under the shared lock;
 * on a miss it lets go of the lock, evicts if the cache is full, has the provider decode the frame
 * and stores it through setFrame. Slots and their canvas pointers change only under the write
 * lock, while the last-use stamps are atomic so that concurrent lookups can refresh them.
 * m_inMemory has to match the number of slots holding a canvas, because eviction is decided by it.
 */
#include "media/formats/ImageSequenceBuffer.h"

#include "core/Timer.h"
#include "media/formats/ImageSequenceBufferProvider.h"
#include "render/Canvas.h"

#include <algorithm>

namespace orvel {

ImageSequenceBuffer::ImageSequenceBuffer(ImageSequenceBufferProvider* provider)
    : m_provider(provider)
    , m_clock(&Timer::timeStamp)
{
}

ImageSequenceBuffer::~ImageSequenceBuffer()
{
    m_lock.writeLock();
    for (ImageSequenceBufferFrame& frame : m_frames)
        if (frame.canvas)
            frame.canvas->release();
    m_frames.clear();
    m_inMemory = 0;
    m_lock.writeUnlock();
}

void ImageSequenceBuffer::setNFrames(int count)
{
    count = std::max(count, 0);
    m_lock.writeLock();
    while (int(m_frames.size()) > count) {
        // A slot has no destructor that releases its canvas, so the reference is given back before
        // the slot is popped.
        if (Canvas* canvas = m_frames.back().canvas) {
            canvas->release();
            --m_inMemory;
        }
        m_frames.pop_back();
    }
    double now = m_clock();
    while (int(m_frames.size()) < count) {
        m_frames.emplace_back();
        m_frames.back().lastUse = now;
    }
    m_lock.writeUnlock();
}

void ImageSequenceBuffer::setFrame(Canvas* canvas, int index)
{
    if (!canvas)
        return;
    m_lock.writeLock();
    if (index >= 0 && index < int(m_frames.size())) {
        ImageSequenceBufferFrame& frame = m_frames[size_t(index)];
        // Retained before the old canvas is released, so that storing the same canvas again cannot
        // destroy it.
        canvas->retain();
        if (frame.canvas)
            frame.canvas->release();
        else
            ++m_inMemory;
        frame.canvas = canvas;
        frame.lastUse = m_clock();
    }
    m_lock.writeUnlock();
}

Canvas* ImageSequenceBuffer::grabCanvas(int index, int readAhead)
{
    m_lock.lock();
    int count = int(m_frames.size());
    if (count == 0) {
        m_lock.unlock();
        return nullptr;
    }
    // Reading further ahead than the cache may hold would push out frames just loaded. The inner
    // calls pass 0, so the recursion stops after one level.
    int ahead = std::min({ m_maxInMemory.load(), readAhead, count });
    index = std::clamp(index, 0, count - 1);
    ImageSequenceBufferFrame& frame = m_frames[size_t(index)];
    frame.lastUse = m_clock();
    Canvas* canvas = frame.canvas;
    // The caller's reference is taken under the lock; otherwise an eviction on another thread
    // could free the canvas first.
    if (canvas)
        canvas->retain();
    m_lock.unlock();

    if (!canvas)
        canvas = loadMissingFrame(index);
    // Read-ahead only fills the cache; near the end the last frame is asked for again.
    for (int k = 1; k <= ahead; ++k)
        if (Canvas* next = grabCanvas(index + k, 0))
            next->release();
    return canvas;
}

Canvas* ImageSequenceBuffer::loadMissingFrame(int index)
{
    if (!m_provider)
        return nullptr;
    // With the default maximum of 50, the 51st frame first drops 25, leaving 26 once it is stored.
    if (m_inMemory.load() >= m_maxInMemory.load())
        removeFramesFromMemory();
    Canvas* canvas = m_provider->imageSequenceBufferProvideImage(this, index);
    // The provider's reference passes to the caller, and setFrame takes a separate one for the
    // cache.
    if (canvas)
        setFrame(canvas, index);
    return canvas;
}

void ImageSequenceBuffer::removeFramesFromMemory()
{
    if (m_maxInMemory.load() == 0)
        return;
    m_lock.writeLock();
    // A copy is sorted because a slot's position in m_frames is its frame number.
    std::vector<ImageSequenceBufferFrame> sorted(m_frames);
    for (size_t i = 0; i < sorted.size(); ++i)
        sorted[i].index = int(i);
    // Equal stamps keep frame order, so the result does not depend on the sort.
    std::stable_sort(sorted.begin(), sorted.end(),
        [](const ImageSequenceBufferFrame& a, const ImageSequenceBufferFrame& b) {
            return a.lastUse.load() < b.lastUse.load();
        });
    int toDrop = std::min(m_inMemory.load(), mostDroppedPerEviction);
    for (const ImageSequenceBufferFrame& copy : sorted) {
        if (toDrop == 0)
            break;
        ImageSequenceBufferFrame& frame = m_frames[size_t(copy.index)];
        // Empty slots do not use up the quota.
        if (!frame.canvas)
            continue;
        frame.canvas->release();
        frame.canvas = nullptr;
        --m_inMemory;
        --toDrop;
    }
    m_lock.writeUnlock();
}

void ImageSequenceBuffer::setMaximumInMemory(int maximum) { m_maxInMemory = std::max(maximum, 1); }

int ImageSequenceBuffer::framesInMemory() { return m_inMemory.load(); }

int ImageSequenceBuffer::frameCount()
{
    m_lock.lock();
    int count = int(m_frames.size());
    m_lock.unlock();
    return count;
}

bool ImageSequenceBuffer::holdsFrame(int index)
{
    m_lock.lock();
    bool holds = index >= 0 && index < int(m_frames.size()) && m_frames[size_t(index)].canvas;
    m_lock.unlock();
    return holds;
}

} // namespace orvel
