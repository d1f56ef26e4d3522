#pragma once

#include "core/Broadcaster.h"
#include "core/Lock.h"
#include "core/String.h"

#include <atomic>
#include <map>
#include <utility>
#include <vector>

namespace orvel {

class FolderEventQueue;

// The one watcher of the folders behind disk-folder groups. Any thread asks it to watch a
// folder by path; its thread turns every change of a watched folder into a message -15 whose
// sender is a String holding the path as it was asked for, and delivers it to its listeners
// (the catalogues) itself, on that thread.
//
// A folder is watched from the pass after its `addPath`. All changes of one folder between
// two reads give one message; at most one folder's change is reported per pass, besides the
// reports asked for again (`reportAgainAfter`).
class DirectoryWatcher : public Broadcaster {
public:
    static constexpr int folderChangedMessage = -15;

    // Made by the application service before the catalogues, deleted after them.
    static void init();
    static void cleanup();
    // Null outside init..cleanup. No reference is added.
    static DirectoryWatcher* mainWatcher();

    DirectoryWatcher();
    ~DirectoryWatcher() override;

    // Queued for the thread's next pass; return at once. An empty path is ignored, a path
    // already watched (same text) too.
    void addPath(String path);
    void removePath(String path);
    // Reports the path once more after `seconds`, whether or not its folder changes meanwhile:
    // a catalogue that waits to see whether a missing file comes back looks again then. A
    // report already due earlier for the same text stands for both.
    void reportAgainAfter(String path, double seconds);

    // Passes the thread has finished: a request queued before pass n was started is applied
    // once this reaches n + 1.
    int completedPasses() const { return m_passes.load(std::memory_order_acquire); }

protected:
    void threadEntry() override;
    void wakeForStop() override;

private:
    using WatchedFolders = std::map<String, int, StringLess>;

    void queueRequest(bool add, String path);
    void applyRequests(WatchedFolders& watched);
    void watch(WatchedFolders& watched, const String& path);
    void unwatch(WatchedFolders& watched, const String& path);
    void reportChange(WatchedFolders& watched);
    void reportDue();
    double waitBeforeNextDue();

    Lock m_requestLock;
    std::vector<std::pair<bool, String>> m_requests;
    // Path -> when it is to be reported again (`Timer::timeStamp`). Under the request lock.
    std::map<String, double, StringLess> m_dueReports;
    // Used by the thread only, except for its wake-up.
    FolderEventQueue* m_events;
    std::atomic<int> m_passes { 0 };
};

} // namespace orvel
