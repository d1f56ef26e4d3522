#pragma once

#include "core/String.h"
#include "core/ThreadObject.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <set>

namespace orvel {

class MediaPreviewCache;
class PreviewDB;

// Keeps the preview database from filling up with the previews of files that are gone: for
// the whole life of the cache it visits the stored paths one by one, about two a second,
// drops those of deleted files (and the metadata records of those no catalogue holds) and now
// and then compacts the shards it changed. Files on a volume that is not mounted, wherever it
// was mounted, keep their previews.
class MediaPreviewCacheCleanerThread : public ThreadObject {
public:
    // Clears `disabled`; starts the thread when there is a cache.
    explicit MediaPreviewCacheCleanerThread(MediaPreviewCache*);
    ~MediaPreviewCacheCleanerThread() override;

    void threadEntry() override;

    // The cleaner's way through the shards: one stored path per step.
    class Walk {
    public:
        Walk(MediaPreviewCache*, int startPosition);
        // Looks at the next stored path and drops its preview when the file is gone.
        void checkNext();
        // Compacts the shards that lost a preview since the last call.
        void compactChanged();
        int position() const { return m_position; }
        int index() const { return m_index; }

    private:
        void nextShard();

        MediaPreviewCache* m_cache;
        int m_position;
        int m_index { 0 };
        // By shard, not by position: a shard made by its first use moves the ones after it.
        std::set<PreviewDB*> m_changed;
    };

    // The file of a stored path (an image sequence's folder) was deleted: its own folder is
    // there, on the volume that held it, mounted (FilePresenceCheck). A file that cannot be
    // reached is never gone.
    static bool isGone(const String& url);
    // Drops the previews of a gone file; its metadata record goes with them only when no
    // catalogue holds the file (CataloguedFiles).
    static void dropGone(PreviewDB* shard, const String& url);

    // While set the cleaner does nothing and counts nothing; the optimizer sets it for its run.
    static std::atomic<bool> disabled;

protected:
    void wakeForStop() override;

private:
    // One tick's pause, cut short by a stop: the quit does not wait it out.
    void pause();

    MediaPreviewCache* m_cache;
    std::mutex m_pauseMutex;
    std::condition_variable m_pauseEnd;
};

} // namespace orvel
