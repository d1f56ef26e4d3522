#pragma once

#include "core/ThreadObject.h"

namespace orvel {

class MediaPreviewCache;
class MediaPreviewCacheOptimizerProgressHandler;
class PreviewDB;

// One run over the whole preview database at full speed, on request: pauses the cleaner,
// drops the previews of every file that is gone from all 16 shards, compacts each shard and
// reports its progress to a handler that can stop it. Starts at once and deletes itself once
// done; its creator does not keep it.
class MediaPreviewCacheOptimizer final : public ThreadObject {
public:
    // Neither is owned; the handler must outlive the run (it hears cacheOptimizerProgessDone).
    MediaPreviewCacheOptimizer(MediaPreviewCache*, MediaPreviewCacheOptimizerProgressHandler*);
    ~MediaPreviewCacheOptimizer() override;

    void threadEntry() override;

private:
    // Passes over the shard until one removes nothing.
    void removeGonePaths(PreviewDB*, double done);
    // Compaction passes until the shard is compact or the handler asks to stop.
    void compact(PreviewDB*, double done);

    MediaPreviewCache* m_cache;
    MediaPreviewCacheOptimizerProgressHandler* m_progressHandler;
};

} // namespace orvel
