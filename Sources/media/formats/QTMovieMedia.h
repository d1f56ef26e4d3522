#pragma once

#include "core/Lock.h"
#include "core/String.h"
#include "media/ThreadedMedia.h"

#include <atomic>

namespace orvel {

class Canvas;
struct MovieFrame;

// One movie or sound file of the movie service. Its load reads what the file holds and
// makes the preview record: kind, size, duration, frame rate, codec names and a poster frame
// taken at the fraction "MediaMovieImportTimePos" of the duration. Its players are driven
// from its worker.
class QTMovieMedia : public ThreadedMedia {
public:
    QTMovieMedia();
    ~QTMovieMedia() override;

    MediaPlayer* generatePlayer() override;
    MediaType mediaType() override { return type.load(); }
    int approximativeMemUsage() override;
    // Never answers 1: FFmpeg reads the file on the worker as well as on the main thread.
    int load(bool previewOnly, bool onMainThread) override;
    bool requirePeriodicalProcess() override { return true; }
    void periodicalProcess() override;

    // Why the last load failed; empty after one that succeeded.
    String loadError();

    // Movie, or sound (set by the load when the file holds sound and no pictures).
    std::atomic<MediaType> type { MediaTypeMovie };

    // A new canvas of the frame with one reference for the caller.
    static Canvas* canvasOfFrame(const MovieFrame&);

private:
    int journalIndex();
    void fail(const String& problem);
    // Closes every player (after its current process call) or reopens it.
    void closePlayers();
    void reopenPlayers();

    Lock m_errorLock;
    String m_loadError;
};

} // namespace orvel
