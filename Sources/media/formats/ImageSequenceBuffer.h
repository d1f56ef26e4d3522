#pragma once

#include "core/RWLock.h"

#include <atomic>
#include <vector>

namespace orvel {

class Canvas;
class ImageSequenceBufferProvider;

// One slot of the frame cache.
struct ImageSequenceBufferFrame {
    // Retained by the cache; null while the frame is not in memory.
    Canvas* canvas { nullptr };
    // Clock seconds: when the slot was made, filled or last asked for. Written by readers too.
    std::atomic<double> lastUse { 0.0 };
    // Only meaningful in the copies that eviction sorts.
    int index { 0 };

    ImageSequenceBufferFrame() = default;
    ImageSequenceBufferFrame(const ImageSequenceBufferFrame& other)
        : canvas(other.canvas)
        , lastUse(other.lastUse.load())
        , index(other.index)
    {
    }
    ImageSequenceBufferFrame& operator=(const ImageSequenceBufferFrame& other)
    {
        canvas = other.canvas;
        lastUse = other.lastUse.load();
        index = other.index;
        return *this;
    }
};

// The decoded frames of one image sequence. Frames are loaded on request through the
// provider, a few more are read ahead, and once the number of frames in memory reaches the
// maximum the least recently used ones are dropped. Canvases are shared with the callers,
// never copied.
class ImageSequenceBuffer {
public:
    using Clock = double (*)();

    // The provider is not owned and may be null.
    explicit ImageSequenceBuffer(ImageSequenceBufferProvider* provider);
    virtual ~ImageSequenceBuffer();

    ImageSequenceBuffer(const ImageSequenceBuffer&) = delete;
    ImageSequenceBuffer& operator=(const ImageSequenceBuffer&) = delete;

    // Removes or appends slots at the end only: the frames that stay keep their canvases.
    virtual void setNFrames(int count);
    // Retains the canvas into the slot; an index outside the slots is ignored.
    virtual void setFrame(Canvas* canvas, int index);
    // The frame at the index (clamped to the slots) with one reference for the caller, or null;
    // then the next `readAhead` frames are loaded into the cache.
    virtual Canvas* grabCanvas(int index, int readAhead);
    // Drops the least recently used frames, at most 25 per call.
    virtual void removeFramesFromMemory();

    // Below 1 counts as 1: a cache that could never evict would fill the memory with frames
    // too large for even one to fit the owner's share.
    void setMaximumInMemory(int maximum);
    int maximumInMemory() const { return m_maxInMemory.load(); }
    int framesInMemory();
    int frameCount();
    // Whether the slot holds a canvas, for checking.
    bool holdsFrame(int index);

    // The clock of the last-use stamps; the program's own clock unless a test sets another.
    void setClock(Clock clock) { m_clock = clock; }

    static constexpr int defaultMaximumInMemory = 50;
    static constexpr int mostDroppedPerEviction = 25;

private:
    Canvas* loadMissingFrame(int index);

    RWLock m_lock;
    std::vector<ImageSequenceBufferFrame> m_frames;
    std::atomic<int> m_maxInMemory { defaultMaximumInMemory };
    std::atomic<int> m_inMemory { 0 };
    ImageSequenceBufferProvider* m_provider;
    Clock m_clock;
};

} // namespace orvel
