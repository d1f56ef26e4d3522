#pragma once

#include "core/Lock.h"
#include "core/ThreadObject.h"

#include <utility>
#include <vector>

namespace orvel {

class MediaBrowserFile;

// The one thread of the process that asks the media server for the media of items whose
// preview is missing. Requests are served newest first, so that what was drawn last gets its
// preview first. A request made only for display (keep false) can be withdrawn in bulk; one
// made for loading or a batch job (keep true) stays until it is served.
//
// The thread takes no catalogue lock, so requests may be queued with a data lock held; the
// queue lock is the innermost lock of the catalogue module.
class MBBuildPreviewThread : public ThreadObject {
public:
    // Starts the thread at once.
    MBBuildPreviewThread();
    ~MBBuildPreviewThread() override;

    // Any thread. Each request holds one reference on its item; the same item queued twice
    // is served twice.
    virtual void addFile(MediaBrowserFile* item, bool keep);
    // Withdraws the display requests; the kept ones stay in their order.
    virtual void unNeedAllFiles();

    // For checking: the pending requests, oldest first.
    std::vector<std::pair<MediaBrowserFile*, bool>> pendingRequests();

    void threadEntry() override;

protected:
    void wakeForStop() override;

private:
    using Request = std::pair<MediaBrowserFile*, bool>;

    // Takes the newest request off the queue; false when the queue is empty.
    bool takeNewest(Request& request);
    void serve(const Request& request);

    std::vector<Request> m_queue;
    Lock m_queueLock;
    Lock m_wakeLock;
};

// The single preview builder; null before `MediaBrowserLibrary::init` and after its cleanup.
extern MBBuildPreviewThread* previewBuilder;

} // namespace orvel
