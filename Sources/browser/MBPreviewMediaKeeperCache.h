#pragma once

#include "browser/MBPreviewMediaKeeper.h"
#include "core/Lock.h"
#include "core/ThreadObject.h"

#include <map>
#include <set>

namespace orvel {

class Canvas;
class View;

// A high-resolution thumbnail read by the keeper thread and not collected yet.
struct MBPreviewMediaKeeperCacheObject {
    // One reference owned by the record.
    Canvas* thumbnail { nullptr };
    bool failed { false };
};

// The preview grid's reader of high-resolution thumbnails. Reading one from the preview
// database may take long, so the cells only queue the ids while drawing; this thread reads
// them and holds the results until the grid's next drawing pass collects them.
class MBPreviewMediaKeeperCache : public ThreadObject {
public:
    // Retains `view`, redrawn after every batch, and starts the thread.
    explicit MBPreviewMediaKeeperCache(View* view);
    // Returns only once the thread has left its body.
    ~MBPreviewMediaKeeperCache() override;

    void threadEntry() override;
    // Any thread. Asking again for an id still pending costs nothing.
    virtual void needsPreview(int urlID);
    // Hands each result to the keeper of its id when that keeper was drawn in this pass and
    // has no high-resolution canvas yet; every other result is dropped.
    virtual void exportToPreviewKeepers(MBPreviewMediaKeeperMap& keepers);

    // For tests: the ids waiting for the thread and the results not collected.
    size_t pendingCount();
    size_t resultCount();

protected:
    void wakeForStop() override { wakeLock.signal(); }

private:
    void storeResult(int urlID, Canvas* thumbnail);

    View* view { nullptr };
    std::map<int, MBPreviewMediaKeeperCacheObject> results;
    std::set<int> pendingURLIDs;
    Lock wakeLock;
    // The innermost lock of the grid; held only for the set and map operations.
    Lock queueLock;
};

} // namespace orvel
