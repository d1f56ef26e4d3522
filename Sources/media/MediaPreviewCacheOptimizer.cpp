/*
 * Goes through the shards in order on its own thread, first removing the paths of deleted files by
 * the cleaner's own rules, then compacting. The handler's answers are not remembered: a stop ends
 * the run only if the handler still returns false when the shard loop asks again.
 */
#include "media/MediaPreviewCacheOptimizer.h"

#include "media/MediaPreviewCache.h"
#include "media/MediaPreviewCacheCleanerThread.h"
#include "media/MediaPreviewCacheOptimizerProgressHandler.h"
#include "media/PreviewDB.h"

namespace orvel {

namespace {

// The handler is asked whether to go on every this many paths.
constexpr int pathsPerQuestion = 200;

} // namespace

MediaPreviewCacheOptimizer::MediaPreviewCacheOptimizer(MediaPreviewCache* cache,
    MediaPreviewCacheOptimizerProgressHandler* handler)
    : ThreadObject(true)
    , m_cache(cache)
    , m_progressHandler(handler)
{
    startThread();
}

MediaPreviewCacheOptimizer::~MediaPreviewCacheOptimizer() = default;

void MediaPreviewCacheOptimizer::threadEntry()
{
    MediaPreviewCacheCleanerThread::disabled = true;
    for (int position = 0; position < MediaPreviewCache::shardCount; ++position) {
        // Progress moves in steps of 1/16 at each shard's start: position 4 reports 0.25, position
        // 15 reports 0.9375, and 1 is not reported.
        double done = position * (1.0 / MediaPreviewCache::shardCount);
        if (!m_progressHandler->cacheOptimizerProgessHandler(done))
            break;
        PreviewDB* shard = m_cache ? m_cache->dbByIndex(position) : nullptr;
        if (!shard)
            continue;
        removeGonePaths(shard, done);
        compact(shard, done);
    }
    m_progressHandler->cacheOptimizerProgessDone();
    MediaPreviewCacheCleanerThread::disabled = false;
}

void MediaPreviewCacheOptimizer::removeGonePaths(PreviewDB* shard, double done)
{
    bool removed = true;
    while (removed) {
        removed = false;
        int index = 0;
        String url;
        while (shard->getURLByIndex(index, url)) {
            if (MediaPreviewCacheCleanerThread::isGone(url)) {
                // The next path moves into this place: the index stays.
                MediaPreviewCacheCleanerThread::dropGone(shard, url);
                removed = true;
            } else {
                // Only kept paths move the index, so the handler is asked at 200, 400 and so on,
                // and also after each removal made at such an index or at 0.
                ++index;
            }
            // A stop ends this pass; one that removed something is still followed by another.
            if (index % pathsPerQuestion == 0 && !m_progressHandler->cacheOptimizerProgessHandler(done))
                break;
        }
    }
}

void MediaPreviewCacheOptimizer::compact(PreviewDB* shard, double done)
{
    // One compaction pass runs in any case, even after a stop during the removal; the handler is
    // asked only when a pass leaves work.
    while (!shard->defragmentDB()) {
        if (!m_progressHandler->cacheOptimizerProgessHandler(done))
            return;
    }
}

} // namespace orvel
