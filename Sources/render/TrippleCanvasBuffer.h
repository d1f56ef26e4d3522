#pragma once

#include "render/TrippleBuffer.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace orvel {

class Canvas;

// A triple buffer of three canvases of one size, filled by a decoding thread and drawn on the
// render thread. The producer takes workingCanvas(), locks its pixels, fills them, unlocks
// them and calls setWorkingCanvasReady(); the consumer calls requestReadyCanvas() once a frame.
//
// No player fills one on Linux: the movie player hands each decoded frame over as a canvas of
// its own under its frame lock (QTMoviePlayer::replaceFrame), and Flash shows a still poster.
class TrippleCanvasBuffer : public TrippleBuffer {
public:
    TrippleCanvasBuffer(int32_t width, int32_t height);

    virtual Canvas* requestReadyCanvas();
    virtual Canvas* workingCanvas();
    // Hands the working canvas's frame over. In copy mode the producer keeps its canvas: the
    // frame is copied into the ready canvas (resized to it first when needed) instead of the
    // two being exchanged.
    virtual void setWorkingCanvasReady();

    // Set by the producer's side.
    void setCopyOnReady(bool copy) { m_copyOnReady = copy; }
    bool copyOnReady() const { return m_copyOnReady; }

    int32_t width() const { return m_width; }
    int32_t height() const { return m_height; }

private:
    using Canvases = std::array<Canvas*, 3>;
    TrippleCanvasBuffer(Canvases created, int32_t width, int32_t height);
    static Canvases makeCanvases(int32_t width, int32_t height);

    int32_t m_width;
    int32_t m_height;
    std::atomic<bool> m_copyOnReady { false };
};

} // namespace orvel
