#pragma once

#include "core/Listener.h"
#include "media/Media.h"

#include <atomic>

namespace orvel {

class MediaServiceThread;

// The media of a threaded service: a format implements `load`, and the base runs it on the
// media's worker, never two calls at once. As a listener it sits in its worker's thumbnail
// lane, ranked by its request stamp (`priority`), while a full request waits for its
// high-resolution thumbnail.
class ThreadedMedia : public Media, public Listener {
public:
    ThreadedMedia();
    ~ThreadedMedia() override;

    // One loading step. `previewOnly` is the request's preview-only bit at the time of the
    // call. Sets `loadState` (MediaLoaded, MediaPreviewOnlyLoaded, or MediaLoadFailed after
    // setErrorPreview), stores a new preview in the cache and the media, clears
    // `reloadRequested`. Answering 1 asks to be loaded again on the main thread.
    virtual int load(bool previewOnly, bool onMainThread) = 0;
    // The lane's quick step; true when it changed what the media shows.
    virtual bool loadThumbnail();
    // On the thumbnail lane's thread.
    void handle(Message*) override;
    virtual bool requirePeriodicalProcess();
    // About every 1/30 s on the worker's thread while the media needs it.
    virtual void periodicalProcess();

    // Held by nobody but its sleeping players.
    bool isUnclaimed();
    bool fullRequest() const { return (requestFlags.load() & MediaRequestPreviewOnly) == 0; }

    // Set by the service; changed only by a move to the main-thread worker, or by a queued
    // preview going from a busy worker to an idle one (both under the service's assignLock).
    std::atomic<MediaServiceThread*> worker { nullptr };
};

// True when a's request is older than b's (or either time is not a number). Sorting a work
// list with it over the reversed order leaves the newest request at the front.
bool compareMediaSoonToOld(Media* a, Media* b);

} // namespace orvel
