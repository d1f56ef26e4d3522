#pragma once

#include "core/Lock.h"
#include "media/MediaPlayer.h"

#include <atomic>

namespace orvel {

class Canvas;
class FolderSequenceMedia;

// Plays an image sequence like a movie: a position in seconds advances by the time between
// two calls of `process` times the rate, and the frame at the position is taken from the
// media's frame cache for the render thread to draw.
class FolderSequencePlayer : public MediaPlayer {
public:
    using Clock = double (*)();

    explicit FolderSequencePlayer(FolderSequenceMedia*);
    ~FolderSequencePlayer() override;

    void render(RenderContext*, Color modulate, Color add) override;
    bool isReady() override;
    void setTimeRate(double) override;
    double timeRate() override;
    void setTimePosition(double) override;
    double timePosition() override;
    // One frame at 25 frames per second, within the sequence.
    void stepForward() override;
    void stepBackward() override;
    double duration() override;
    void sleep() override;
    void unsleep() override;
    // Bit 0 bounces at the ends, bit 1 loops.
    void setPlayFlags(int) override;
    // Non-null (a capture can start) when the sequence has a frame.
    void* startCaptureFrame() override;
    // The frame at the position, retained for the caller, once `process` has taken it; null
    // when it cannot be decoded, when the player sleeps or is closed, or after captureTimeLimit.
    void* waitCaptureFrame(void* token) override;
    void reopen() override;
    void close() override;

    // Advances the position and takes its frame; on the media's worker thread only.
    virtual void process();

    bool isSleeping() const { return m_sleeping.load(); }
    bool isClosed() const { return m_closed.load(); }
    // The frame held, retained for the caller, or null.
    Canvas* grabFrame();

    // The stopwatch's clock; the program's own clock unless a test sets another.
    static void setClock(Clock clock);

    static constexpr int bounceFlag = 1;
    static constexpr int loopFlag = 2;
    static constexpr double frameStep = 0.04;
    // A decode longer than this is not counted as playing time.
    static constexpr double slowDecode = 1.0 / 17.0;
    static constexpr double captureTimeLimit = 10.0;

private:
    void advance(double elapsed, double sequenceDuration);
    // Stores the frame (retained by the caller, or null) and releases the one it replaces.
    void replaceFrame(Canvas*);
    void startStopwatch();

    FolderSequenceMedia* m_sequence;
    Lock m_frameLock;
    Canvas* m_frame { nullptr };
    std::atomic<int> m_playFlags { 0 };
    std::atomic<bool> m_sleeping { false };
    std::atomic<bool> m_ready { false };
    std::atomic<bool> m_closed { false };
    std::atomic<double> m_rate { 0.0 };
    std::atomic<double> m_position { 0.0 };
    // The position at which `process` last took a frame, and whether it has taken one since
    // the player was made, woken or closed (the frame may be null: it did not decode).
    std::atomic<double> m_framePosition { 0.0 };
    std::atomic<bool> m_frameTaken { false };
    // The stopwatch, used by `process` alone.
    double m_stopwatchStart { 0.0 };
    bool m_stopwatchStopped { true };
};

} // namespace orvel
