/*
 * Turns queued commands and clock time into a current frame and a short lead of sound. A process
 * call opens the movie if needed, applies the commands through handle, moves m_moviePosition on in
 * advance, tops up the sound and answers frame captures last. The atomics mirror the state for
 * other threads, while m_moviePosition, m_movieRate and the open movie belong to the worker. The
 * shown canvas is shared under m_frameLock and the list of capture requests under m_captureLock.
 */
#include "media/formats/QTMoviePlayer.h"

#include "core/FileSystemPath.h"
#include "core/Timer.h"
#include "media/formats/QTMovieMedia.h"
#include "platform/linux/MovieFile.h"
#include "platform/linux/SoundOutput.h"
#include "render/Canvas.h"
#include "render/RenderContext.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

namespace orvel {

namespace {

std::atomic<QTMoviePlayer::Clock>& playerClock()
{
    // Atomic because setClock may swap the function on one thread while a worker reads it in now.
    static std::atomic<QTMoviePlayer::Clock> clock { &Timer::timeStamp };
    return clock;
}

double now() { return playerClock().load()(); }

// Sound decoded ahead of what is heard.
constexpr double soundLead = 0.3;
// A target this far ahead of the shown frame is reached by decoding on rather than seeking.
constexpr double decodeOnWindow = 1.0;
// Frame times are rounded to the stream's time base.
constexpr double timeTolerance = 0.001;

} // namespace

QTMoviePlayer::QTMoviePlayer(QTMovieMedia* media)
    : MediaPlayer(media)
    , m_movieMedia(media)
{
}

QTMoviePlayer::~QTMoviePlayer()
{
    // Wakes callers still blocked in waitCaptureFrame with a null frame, so they need not sit out
    // the time limit.
    answerCaptures(false);
    replaceFrame(nullptr);
}

void QTMoviePlayer::setClock(Clock clock) { playerClock() = clock ? clock : &Timer::timeStamp; }

void QTMoviePlayer::setTimeRate(double rate)
{
    m_rate = rate;
    add(new QTPlayerInternMessage(SetRate, rate));
}

void QTMoviePlayer::setTimePosition(double seconds)
{
    m_position = seconds;
    add(new QTPlayerInternMessage(SetPosition, seconds));
}

void QTMoviePlayer::setSoundVolume(double volume)
{
    m_volume = volume;
    add(new QTPlayerInternMessage(SetVolume, volume));
}

void QTMoviePlayer::stepForward() { add(new QTPlayerInternMessage(Step, 1.0)); }
void QTMoviePlayer::stepBackward() { add(new QTPlayerInternMessage(Step, -1.0)); }
void QTMoviePlayer::preroll() { add(new QTPlayerInternMessage(Preroll, 0.0)); }

void QTMoviePlayer::setPlayFlags(int flags)
{
    // advance reads m_playFlags on its next pass; the queued UpdatePlayMode changes nothing in
    // handle.
    m_playFlags = flags;
    playFlags = flags;
    add(new QTPlayerInternMessage(UpdatePlayMode, 0.0));
}

// Stops and rewinds before raising the flag. Since m_rate is now 0, unsleep alone does not resume
// playing: a new setTimeRate is needed.
void QTMoviePlayer::sleep()
{
    setTimeRate(0.0);
    setTimePosition(0.0);
    m_sleeping = true;
}

void QTMoviePlayer::unsleep() { m_sleeping = false; }

// Takes over the caller's reference to the new frame. The old one is released after unlocking, so
// freeing a canvas does not hold up a window that wants to draw.
void QTMoviePlayer::replaceFrame(Canvas* frame)
{
    m_frameLock.lock();
    Canvas* previous = m_frame;
    m_frame = frame;
    m_frameLock.unlock();
    if (previous)
        previous->release();
}

bool QTMoviePlayer::showsFrame()
{
    m_frameLock.lock();
    bool exists = m_frame != nullptr;
    m_frameLock.unlock();
    return exists;
}

// The reference is added under the lock; otherwise replaceFrame could free the canvas between
// reading the pointer and retaining it.
Canvas* QTMoviePlayer::grabFrame()
{
    m_frameLock.lock();
    Canvas* frame = m_frame;
    if (frame)
        frame->retain();
    m_frameLock.unlock();
    return frame;
}

void QTMoviePlayer::render(RenderContext* context, Color modulate, Color add)
{
    if (m_movieMedia->mediaType() == MediaTypeSound)
        return;
    // Held through the draw, because m_frame is used without a reference of its own and the worker
    // may replace it at any moment.
    m_frameLock.lock();
    if (m_frame && m_movieMedia->loadState == MediaLoaded)
        context->drawCanvas(m_frame, 0.0f, 0.0f, 0.0f, float(m_width.load()), float(m_height.load()), modulate, add,
            TransformNone, 0.0f, 0.0f, 0.0f, (renderFlags.load() & 1) != 0);
    m_frameLock.unlock();
}

void QTMoviePlayer::initMovie()
{
    auto movie = std::make_unique<MovieFile>();
    if (!movie->open(stringToPOSIX(m_movieMedia->url))) {
        // m_failed is set before m_ready, so a thread that sees the player ready also sees that it
        // failed.
        m_failed = true;
        m_ready = true;
        return;
    }
    const MovieInfo& info = movie->info();
    m_duration = info.duration;
    m_width = info.width;
    m_height = info.height;
    m_movie = std::move(movie);
    // The worker's position and rate start from zero here; reopen queues the remembered values
    // again afterwards.
    m_moviePosition = 0.0;
    m_movieRate = 0.0;
    if (info.hasVideo)
        showFrameAt(0.0);
    if (info.hasSound) {
        m_sound = std::make_unique<SoundOutput>();
        // A movie whose sound device does not open still plays: with m_sound null, feedSound and
        // restartSound return at once.
        if (!m_sound->open())
            m_sound.reset();
    }
    m_failed = false;
    m_ready = true;
}

void QTMoviePlayer::showFrameAt(double seconds)
{
    if (!m_movie || !m_movie->info().hasVideo)
        return;
    double rate = m_movie->info().frameRate;
    double frameLength = rate > 0 ? 1.0 / rate : 0.0;
    double shown = m_frameTime.load();
    // At 25 frames a second with the frame of 0.40 shown, targets above 0.361 up to 0.401 keep it.
    // The tolerance at the lower end lets a step back to 0.36 through, even when rounding puts it
    // slightly above.
    bool hasFrame = showsFrame();
    // The shown frame stays while it is the first one starting at or after the target.
    if (hasFrame && seconds <= shown + timeTolerance && seconds > shown - frameLength + timeTolerance)
        return;
    MovieFrame frame;
    bool decoded = false;
    // From 0.40, a target of 0.50 decodes on past 0.44 and 0.48 and stops at 0.52. Targets behind
    // the shown frame, or 1 s and more ahead, go through frameAt instead.
    if (hasFrame && seconds > shown && seconds < shown + decodeOnWindow) {
        while (m_movie->nextFrame(frame)) {
            decoded = true;
            if (frame.time + timeTolerance >= seconds)
                break;
        }
    } else {
        decoded = m_movie->frameAt(seconds, frame);
    }
    if (!decoded)
        return;
    if (Canvas* canvas = QTMovieMedia::canvasOfFrame(frame)) {
        m_frameTime = frame.time;
        replaceFrame(canvas);
        broadcastChange();
    }
}

// Drops the queued samples and clears m_soundStarted, so feedSound seeks again when sound next
// plays. That second seek matters because m_moviePosition may have moved by then, as it does when
// a loop wraps.
void QTMoviePlayer::restartSound()
{
    if (!m_sound)
        return;
    m_sound->clear();
    m_movie->seekSound(m_moviePosition);
    m_soundStarted = false;
}

void QTMoviePlayer::feedSound()
{
    if (!m_sound)
        return;
    // Sound is heard only at a rate of exactly 1.0; at any other speed or in reverse the device is
    // paused.
    bool audible = m_movieRate == 1.0 && !m_sleeping.load();
    m_sound->pause(!audible);
    if (!audible)
        return;
    if (!m_soundStarted) {
        m_movie->seekSound(m_moviePosition);
        m_soundStarted = true;
    }
    std::vector<int16_t> samples;
    // Tops the queue up to 0.3 s, which spans about nine worker passes of 1/30 s. The volume is
    // applied as samples are queued, so a change is heard only once the earlier samples have
    // played out.
    while (m_sound->queuedSeconds() < soundLead) {
        samples.clear();
        if (!m_movie->nextSound(samples))
            break;
        m_sound->queue(samples, m_volume.load());
    }
}

void QTMoviePlayer::handle(Message* message)
{
    if (m_failed.load() || !m_movie)
        return;
    double value = static_cast<QTPlayerInternMessage*>(message)->value;
    switch (message->id()) {
    case SetPosition:
        m_moviePosition = std::clamp(value, 0.0, m_duration.load());
        showFrameAt(m_moviePosition);
        restartSound();
        break;
    case SetRate:
        // A sleeping player takes every rate as 0, though m_rate keeps the value that was asked
        // for.
        m_movieRate = m_sleeping.load() ? 0.0 : value;
        // Samples queued for normal speed are dropped here, so a later return to 1.0 starts from
        // the position reached by then. A repeated 1.0 leaves running sound alone.
        if (m_movieRate != 1.0)
            restartSound();
        break;
    case SetVolume:
    case UpdatePlayMode:
    case Preroll:
        break;
    case Step: {
        double rate = m_movie->info().frameRate;
        if (!m_movie->info().hasVideo || rate <= 0)
            break;
        // The neighbouring frame in that direction, never a fixed stretch of time.
        double index = std::round(m_frameTime.load() * rate) + (value > 0 ? 1.0 : -1.0);
        // Half a frame short of the end is the furthest target: 10 s at 25 frames a second gives
        // 9.98, not 10. Stepping on from 0.40 gives index 11 and so 0.44.
        double target = std::clamp(index / rate, 0.0, std::max(0.0, m_duration.load() - 0.5 / rate));
        showFrameAt(target);
        // The position follows the frame really shown, not the target, so that repeated steps
        // start from a true frame time.
        m_moviePosition = m_frameTime.load();
        restartSound();
        break;
    }
    default:
        break;
    }
}

void QTMoviePlayer::advance()
{
    double tick = now();
    double elapsed = m_lastTick < 0 ? 0.0 : tick - m_lastTick;
    // Updated even while stopped or asleep; otherwise the whole pause would count as elapsed time
    // on resuming. The first pass after opening has no earlier tick and counts as 0.
    m_lastTick = tick;
    if (m_sleeping.load() || m_movieRate == 0.0 || elapsed <= 0)
        return;
    double length = m_duration.load();
    double position = m_moviePosition + m_movieRate * elapsed;
    int flags = m_playFlags.load();
    if (length <= 0) {
        position = 0.0;
    } else if (flags & bounceFlag) {
        // Reflects at both ends until the position fits. With a length of 10, 10.5 becomes 9.5 and
        // the rate changes sign; 25 becomes -5, then 5, with the sign changed twice. Bounce wins
        // when both flags are set.
        while (position > length || position < 0) {
            position = position > length ? 2 * length - position : -position;
            m_movieRate = -m_movieRate;
            m_rate = m_movieRate;
        }
    } else if (flags & loopFlag) {
        // fmod keeps the sign, so with a length of 10 a position of 10.5 wraps to 0.5, while -0.5
        // stays negative and needs the length added to give 9.5.
        position = std::fmod(position, length);
        if (position < 0)
            position += length;
        if (position < m_moviePosition && m_movieRate > 0)
            restartSound();
    } else if (position >= length || position <= 0) {
        // With neither flag set, playing stops at the end it reached, and timeRate then reports 0.
        position = std::clamp(position, 0.0, length);
        m_movieRate = 0.0;
        m_rate = 0.0;
    }
    m_moviePosition = position;
    showFrameAt(position);
}

void QTMoviePlayer::process()
{
    if (!m_ready.load() && !m_failed.load()) {
        initMovie();
        if (m_ready.load())
            broadcastChange();
    }
    if (!m_ready.load())
        return;
    // Commands come before advance, so a new rate or position counts in this same pass. A failed
    // player still empties its queue, and handle ignores what it gets.
    processAll();
    if (!m_failed.load() && m_movie) {
        advance();
        feedSound();
        m_position = m_moviePosition;
    }
    // Runs last, so a capture gets the frame this pass decoded.
    answerCaptures(!m_failed.load());
}

std::atomic<double> QTMoviePlayer::captureTimeLimit { 10.0 };

QTPlayerCaptureFrame::~QTPlayerCaptureFrame()
{
    // A frame that came after its caller stopped waiting.
    if (m_canvas)
        m_canvas->release();
}

void QTPlayerCaptureFrame::answer(Canvas* frame)
{
    std::lock_guard guard(m_lock);
    m_canvas = frame;
    m_done = true;
    m_answered.notify_all();
}

Canvas* QTPlayerCaptureFrame::waitForAnswer(double seconds)
{
    std::unique_lock guard(m_lock);
    m_answered.wait_for(guard, std::chrono::duration<double>(seconds), [&] { return m_done; });
    // Hands the reference to the caller and leaves null behind, so the destructor does not release
    // the same canvas again.
    return std::exchange(m_canvas, nullptr);
}

void* QTMoviePlayer::startCaptureFrame()
{
    auto* request = new QTPlayerCaptureFrame;
    request->retain(); // the caller's
    if (m_failed.load()) {
        request->answer(nullptr);
        return request;
    }
    request->retain(); // the list's
    m_captureLock.lock();
    m_captures.push_back(request);
    m_captureLock.unlock();
    return request;
}

void QTMoviePlayer::answerCaptures(bool withFrame)
{
    m_captureLock.lock();
    std::vector<QTPlayerCaptureFrame*> requests;
    // Taking the whole list under the lock lets frames be cloned without blocking
    // startCaptureFrame. A request added after the swap waits for the next pass.
    requests.swap(m_captures);
    m_captureLock.unlock();
    for (QTPlayerCaptureFrame* request : requests) {
        Canvas* copy = nullptr;
        if (withFrame) {
            if (Canvas* frame = grabFrame()) {
                // The caller gets a copy of its own, apart from the canvas the player goes on
                // showing; answer takes over the reference added here.
                copy = static_cast<Canvas*>(frame->clone());
                copy->retain();
                frame->release();
            }
        }
        request->answer(copy);
        request->release();
    }
}

void* QTMoviePlayer::waitCaptureFrame(void* token)
{
    auto* request = static_cast<QTPlayerCaptureFrame*>(token);
    if (!request)
        return nullptr;
    Canvas* canvas = request->waitForAnswer(captureTimeLimit);
    // Gives up the caller's reference, so a token can be waited on only once.
    request->release();
    return canvas;
}

// m_rate, m_position and m_volume are left as they are, because reopen queues them again from
// there.
void QTMoviePlayer::close()
{
    m_sound.reset();
    m_movie.reset();
    replaceFrame(nullptr);
    m_sleeping = false;
    m_ready = false;
    m_failed = false;
    m_width = 0;
    m_height = 0;
    // Time spent closed must not count as playing time, so the next advance starts without an
    // earlier tick.
    m_lastTick = -1.0;
    m_soundStarted = false;
}

void QTMoviePlayer::reopen()
{
    initMovie();
    if (m_sleeping.load() || !m_movie)
        return;
    setSoundVolume(m_volume.load());
    setTimePosition(m_position.load());
    setTimeRate(m_rate.load());
}

} // namespace orvel
