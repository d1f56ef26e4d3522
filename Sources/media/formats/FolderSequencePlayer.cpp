/*
 * Moves a position along the sequence by a stopwatch and swaps in the frame that belongs to it.
 * `process` does both on the worker's thread, while `render` draws whatever frame is held. Rate,
 * position and state flags are atomics because other threads set them between or during these
 * calls; m_frameLock guards the frame pointer. A capture waits until the position of the frame
 * last taken equals the current position.
 */
#include "media/formats/FolderSequencePlayer.h"

#include "core/Thread.h"
#include "core/Timer.h"
#include "media/MediaPreview.h"
#include "media/formats/FolderSequenceMedia.h"
#include "media/formats/ImageSequenceBuffer.h"
#include "render/Canvas.h"
#include "render/RenderContext.h"

#include <algorithm>
#include <cmath>

namespace orvel {

namespace {

std::atomic<FolderSequencePlayer::Clock>& playerClock()
{
    static std::atomic<FolderSequencePlayer::Clock> clock { &Timer::timeStamp };
    return clock;
}

double now() { return playerClock().load()(); }

// The duration recorded in the media's preview; false when it has none.
bool previewDuration(Media* media, double& duration)
{
    MediaPreview* preview = media->grabPreview();
    if (!preview)
        return false;
    duration = preview->duration;
    preview->release();
    return true;
}

// Wrapped into (0, D] going forwards and [0, D) going backwards, as repeated steps of D would.
double looped(double position, double duration)
{
    // With a duration of 2, position 5 becomes 1, 4 becomes 2 and -0.5 becomes 1.5.
    if (position > duration) {
        double rest = std::fmod(position, duration);
        return rest == 0.0 ? duration : rest;
    }
    if (position < 0.0) {
        double rest = std::fmod(position, duration);
        return rest < 0.0 ? rest + duration : rest;
    }
    return position;
}

// Reflected at both ends into [0, D] as repeated reflections would; `reflections` counts them.
double bounced(double position, double duration, int& reflections)
{
    reflections = 0;
    // Only whether the count is odd or even is kept: the remainder by 2 is taken before the
    // conversion, so a huge position cannot overflow the int.
    if (position > duration)
        reflections = int(std::fmod(std::ceil((position - duration) / duration), 2.0));
    else if (position < 0.0)
        reflections = int(std::fmod(std::ceil(-position / duration), 2.0));
    else
        return position;
    // One period is a run there and back. With a duration of 2, position 3 is in the backward half
    // and gives 4 - 3 = 1 after one reflection; position 5 has phase 1 and gives 1 after two.
    double period = 2.0 * duration;
    double phase = std::fmod(position, period);
    if (phase < 0.0)
        phase += period;
    return phase <= duration ? phase : period - phase;
}

} // namespace

void FolderSequencePlayer::setClock(Clock clock) { playerClock() = clock ? clock : &Timer::timeStamp; }

FolderSequencePlayer::FolderSequencePlayer(FolderSequenceMedia* media)
    : MediaPlayer(media)
    , m_sequence(media)
{
}

FolderSequencePlayer::~FolderSequencePlayer() { replaceFrame(nullptr); }

void FolderSequencePlayer::replaceFrame(Canvas* frame)
{
    m_frameLock.lock();
    Canvas* previous = m_frame;
    m_frame = frame;
    m_frameLock.unlock();
    // Released after the unlock, so that freeing a canvas does not hold up a thread waiting to
    // draw.
    if (previous)
        previous->release();
}

Canvas* FolderSequencePlayer::grabFrame()
{
    m_frameLock.lock();
    Canvas* frame = m_frame;
    // Retained under the lock, or replaceFrame could release the last reference between the read
    // and the retain.
    if (frame)
        frame->retain();
    m_frameLock.unlock();
    return frame;
}

bool FolderSequencePlayer::isReady() { return m_ready.load() && m_sequence->loadState == MediaLoaded; }
void FolderSequencePlayer::setTimeRate(double rate) { m_rate = rate; }
double FolderSequencePlayer::timeRate() { return m_rate.load(); }
void FolderSequencePlayer::setTimePosition(double position) { m_position = position; }
double FolderSequencePlayer::timePosition() { return m_position.load(); }
double FolderSequencePlayer::duration() { return m_sequence->duration(); }
// The base's flags too: a view that takes the player over shows its loop from them.
void FolderSequencePlayer::setPlayFlags(int flags)
{
    m_playFlags = flags;
    playFlags = flags;
}
void FolderSequencePlayer::unsleep() { m_sleeping = false; }

void FolderSequencePlayer::stepForward() { m_position = std::min(m_position.load() + frameStep, duration()); }
void FolderSequencePlayer::stepBackward() { m_position = std::max(m_position.load() - frameStep, 0.0); }

void FolderSequencePlayer::sleep()
{
    m_sleeping = true;
    // Without this, a player put away while showing position 0 would find the position unchanged
    // after waking and take no new frame. `close` clears the mark for the same reason.
    m_frameTaken = false;
    replaceFrame(nullptr);
    m_rate = 0.0;
    m_position = 0.0;
}

void FolderSequencePlayer::close()
{
    m_rate = 0.0;
    m_position = 0.0;
    m_closed = true;
    m_sleeping = false;
    m_ready = false;
    m_frameTaken = false;
    replaceFrame(nullptr);
}

void FolderSequencePlayer::reopen()
{
    m_ready = true;
    m_closed = false;
}

// The token is only tested for null later; the player's own address serves as a value that is not.
void* FolderSequencePlayer::startCaptureFrame() { return m_sequence->frameCount() > 0 ? this : nullptr; }

void* FolderSequencePlayer::waitCaptureFrame(void* token)
{
    if (!token)
        return nullptr;
    // A frame that never decodes, a player that is put away or a sequence that is gone would
    // otherwise keep the caller waiting for ever.
    double deadline = Timer::timeStamp() + captureTimeLimit;
    // The exact comparison works because `process` stores the very value it read from m_position.
    // It has to run on its own thread during the wait, so do not wait here on the worker's thread.
    while (!(m_frameTaken.load() && m_framePosition.load() == m_position.load())) {
        if (m_sleeping.load() || m_closed.load() || m_sequence->loadState == MediaLoadFailed)
            return nullptr;
        // Uses the program's clock and not now(), so that the limit still holds when setClock has
        // installed a clock that stands still.
        if (Timer::timeStamp() > deadline)
            return nullptr;
        Thread::sleep(0.002);
    }
    return grabFrame();
}

void FolderSequencePlayer::startStopwatch()
{
    m_stopwatchStart = now();
    m_stopwatchStopped = false;
}

void FolderSequencePlayer::advance(double elapsed, double sequenceDuration)
{
    // The wrapping helpers divide by the duration, so an empty sequence is held at 0.
    if (sequenceDuration <= 0.0) {
        m_position = 0.0;
        return;
    }
    double rate = m_rate.load();
    double position = m_position.load() + elapsed * rate;
    int flags = m_playFlags.load();
    // An infinite or undefined value would otherwise carry over into every later position.
    if (!std::isfinite(position)) {
        position = 0.0;
    } else if (flags & bounceFlag) {
        int reflections = 0;
        position = bounced(position, sequenceDuration, reflections);
        if (reflections % 2 != 0)
            m_rate = -rate;
    } else if (flags & loopFlag) {
        position = looped(position, sequenceDuration);
    } else {
        position = std::clamp(position, 0.0, sequenceDuration);
    }
    m_position = position;
}

void FolderSequencePlayer::process()
{
    if (m_sleeping.load()) {
        Canvas* held = grabFrame();
        if (held) {
            held->release();
            close();
            m_closed = false;
        }
    }
    double sequenceDuration = 0.0;
    // The duration comes from the preview and not from the media, which is why addPreview drops a
    // stored preview whose duration differs.
    if (m_sleeping.load() || m_closed.load() || m_sequence->loadState != MediaLoaded
        || !previewDuration(m_sequence, sequenceDuration))
        return;

    if (m_rate.load() == 0.0) {
        // The next call with a rate only starts the stopwatch and moves nothing, so the length of
        // a pause is not added to the position.
        m_stopwatchStopped = true;
    } else if (m_stopwatchStopped) {
        startStopwatch();
    } else {
        double stamp = now();
        double elapsed = stamp - m_stopwatchStart;
        // The same stamp ends this stretch and begins the next, so no time is lost between two
        // calls. At rate 2, 0.04 seconds move the position by 0.08.
        m_stopwatchStart = stamp;
        advance(elapsed, sequenceDuration);
    }

    double position = m_position.load();
    // Nothing to do while the position stands still, even if the last frame taken was null: a
    // failed decode is not repeated on each call.
    if (m_frameTaken.load() && position == m_framePosition.load())
        return;
    int count = m_sequence->frameCount();
    // With 50 frames in 2 seconds, position 1.0 gives index 25. The very end gives 50, one past
    // the last; imageSequenceBufferProvideImage clamps such an index.
    int index = sequenceDuration > 0.0 ? int(position / sequenceDuration * count) : 0;
    ImageSequenceBuffer* cache = m_sequence->frameCache();
    double before = now();
    Canvas* frame = cache ? cache->grabCanvas(index, 0) : nullptr;
    // Decoding time is not playing time. A stopped stopwatch stays stopped, or the next start
    // of play would count the time since this decode.
    if (!m_stopwatchStopped && now() - before > slowDecode)
        startStopwatch();
    replaceFrame(frame);
    // Stores the position read before the decode: if a seek came in meanwhile, the two differ and
    // the next call takes another frame. The frame goes in first and the mark last, so a capture
    // that sees both finds the frame in place.
    m_framePosition = position;
    m_frameTaken = true;
    m_ready = true;
    broadcastChange();
}

void FolderSequencePlayer::render(RenderContext* context, Color modulate, Color add)
{
    // Held during the drawing, so that replaceFrame cannot release the canvas in use.
    m_frameLock.lock();
    MediaPreview* preview = m_frame && !m_sleeping.load() ? m_sequence->grabPreview() : nullptr;
    // The frame's sides are divisors below, so an empty frame is not drawn.
    if (preview && m_frame->width() != 0 && m_frame->height() != 0) {
        double frameWidth = m_frame->width();
        double frameHeight = m_frame->height();
        // Every frame is shown at the size of the first one.
        float width = float(int(double(preview->width) / frameWidth * frameWidth));
        float height = float(int(double(preview->height) / frameHeight * frameHeight));
        context->drawCanvas(m_frame, 0.0f, 0.0f, 0.0f, width, height, modulate, add, TransformNone, 0.0f, 0.0f,
            0.0f, (renderFlags.load() & 1) != 0);
    }
    m_frameLock.unlock();
    if (preview)
        preview->release();
}

} // namespace orvel
