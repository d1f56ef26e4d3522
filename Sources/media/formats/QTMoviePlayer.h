#pragma once

#include "core/Lock.h"
#include "core/Message.h"
#include "core/MessageStack.h"
#include "core/Object.h"
#include "media/MediaPlayer.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace orvel {

class Canvas;
class MovieFile;
class QTMovieMedia;
class SoundOutput;

// One player command; the id is the command number, the value its argument.
class QTPlayerInternMessage : public Message {
public:
    QTPlayerInternMessage(int command, double value)
        : Message(command, nullptr)
        , value(value)
    {
    }
    double value;
};

// One frame-capture request, answered once by the player's worker (or by the player's end).
class QTPlayerCaptureFrame : public Object {
public:
    ~QTPlayerCaptureFrame() override;
    // The frame, whose reference the request takes, or null when the player had none to give.
    void answer(Canvas* frame);
    // The frame with one reference for the caller; null when the answer had none or did not
    // come within `seconds`.
    Canvas* waitForAnswer(double seconds);

private:
    std::mutex m_lock;
    std::condition_variable m_answered;
    bool m_done { false };
    Canvas* m_canvas { nullptr };
};

// Plays one movie or sound of the movie service. Setters run on any thread and only store
// the value and queue a command; the media's worker opens the movie, applies the commands,
// advances the position by the clock and decodes the frame shown; a window draws that frame.
// Sound goes to an SDL audio device while the movie plays forward at the normal rate.
class QTMoviePlayer : public MediaPlayer, public MessageStack {
public:
    using Clock = double (*)();
    enum Command { SetPosition = 1, SetRate = 2, UpdatePlayMode = 3, SetVolume = 4, Step = 5, Preroll = 6 };
    static constexpr int bounceFlag = 1;
    static constexpr int loopFlag = 2;

    explicit QTMoviePlayer(QTMovieMedia*);
    ~QTMoviePlayer() override;

    void render(RenderContext*, Color modulate, Color add) override;
    bool isReady() override { return m_ready.load(); }
    void setTimeRate(double) override;
    double timeRate() override { return m_rate.load(); }
    void setTimePosition(double) override;
    double timePosition() override { return m_position.load(); }
    void stepForward() override;
    void stepBackward() override;
    double duration() override { return m_duration.load(); }
    void setSoundVolume(double) override;
    double soundVolume() override { return m_volume.load(); }
    void sleep() override;
    void unsleep() override;
    void preroll() override;
    void setPlayFlags(int) override;
    // A QTPlayerCaptureFrame with one reference for the caller; a failed player answers it
    // at once.
    void* startCaptureFrame() override;
    // Blocks until the worker answered, `captureTimeLimit` at most (a worker busy elsewhere or
    // stopped gives null then); must not run on the media's worker.
    void* waitCaptureFrame(void* token) override;
    static std::atomic<double> captureTimeLimit;
    void reopen() override;
    void close() override;

    // On the media's worker, about every 1/30 s.
    virtual void process();
    void handle(Message*) override;

    bool hasFailed() const { return m_failed.load(); }
    bool isSleeping() const { return m_sleeping.load(); }
    // The shown frame with one reference for the caller, or null.
    Canvas* grabFrame();
    // The time of the shown frame, seconds.
    double frameTime() const { return m_frameTime.load(); }
    int width() const { return m_width.load(); }
    int height() const { return m_height.load(); }
    // The clock that advances playing movies; null restores the system's.
    static void setClock(Clock);

private:
    void initMovie();
    void showFrameAt(double seconds);
    void advance();
    void feedSound();
    void restartSound();
    void answerCaptures(bool withFrame);
    void replaceFrame(Canvas*);
    bool showsFrame();

    QTMovieMedia* m_movieMedia;
    std::unique_ptr<MovieFile> m_movie;
    std::unique_ptr<SoundOutput> m_sound;
    std::atomic<double> m_rate { 0.0 };
    std::atomic<double> m_position { 0.0 };
    std::atomic<double> m_volume { 1.0 };
    std::atomic<double> m_duration { 0.0 };
    std::atomic<double> m_frameTime { 0.0 };
    std::atomic<int> m_width { 0 };
    std::atomic<int> m_height { 0 };
    std::atomic<int> m_playFlags { 0 };
    std::atomic<bool> m_sleeping { false };
    std::atomic<bool> m_ready { false };
    std::atomic<bool> m_failed { false };
    // Worker only.
    double m_movieRate { 0.0 };
    double m_moviePosition { 0.0 };
    double m_lastTick { -1.0 };
    bool m_soundStarted { false };

    Lock m_frameLock;
    Canvas* m_frame { nullptr };
    Lock m_captureLock;
    std::vector<QTPlayerCaptureFrame*> m_captures;
};

} // namespace orvel
