/*
 * Gathers folder syncs while batches are open and carries them out when the last batch covering a
 * folder closes. One record for the whole process, guarded by a lock, holds the roots of the open
 * batches and the folders waiting. syncFolder either adds to it or syncs at once.
 */
#include "core/FolderSyncBatch.h"

#include <fcntl.h>
#include <mutex>
#include <set>
#include <unistd.h>
#include <vector>

namespace orvel {

namespace {

struct OpenBatches {
    std::mutex lock;
    // The folder of each open batch; an empty one covers every folder.
    std::multiset<std::string> roots;
    std::set<std::string> folders;
    std::function<void(const std::string&)> watcher;

    bool covers(const std::string& folder) const
    {
        for (const std::string& root : roots) {
            // The slash check keeps a root /a from covering /ab, while /a/b is covered.
            if (root.empty() || folder == root
                || (folder.size() > root.size() && folder.compare(0, root.size(), root) == 0
                    && folder[root.size()] == '/'))
                return true;
        }
        return false;
    }
};

OpenBatches& openBatches()
{
    static OpenBatches batches;
    return batches;
}

// A folder that cannot be synced (some file systems refuse) leaves its renames done all the
// same, so nothing is reported.
void syncNow(const std::string& folder)
{
    OpenBatches& batches = openBatches();
    {
        std::lock_guard hold(batches.lock);
        // The watcher runs under the lock, so it must not open or close a batch or call
        // syncFolder.
        if (batches.watcher)
            batches.watcher(folder);
    }
    int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return;
    fsync(descriptor);
    ::close(descriptor);
}

std::string withoutTrailingSlashes(std::string folder)
{
    // Stops at one character, so that "/" stays whole.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

} // namespace

FolderSyncBatch::FolderSyncBatch()
    : FolderSyncBatch(std::string())
{
}

FolderSyncBatch::FolderSyncBatch(std::string below)
    : m_below(withoutTrailingSlashes(std::move(below)))
{
    OpenBatches& batches = openBatches();
    std::lock_guard hold(batches.lock);
    batches.roots.insert(m_below);
}

FolderSyncBatch::~FolderSyncBatch()
{
    OpenBatches& batches = openBatches();
    std::vector<std::string> due;
    {
        std::lock_guard hold(batches.lock);
        // Erases through an iterator: erasing by value would also remove the equal roots of other
        // open batches. It comes before the loop, so that covers asks only the batches still open.
        batches.roots.erase(batches.roots.find(m_below));
        for (auto folder = batches.folders.begin(); folder != batches.folders.end();) {
            if (batches.covers(*folder)) {
                ++folder;
                continue;
            }
            due.push_back(*folder);
            folder = batches.folders.erase(folder);
        }
    }
    // Runs with the lock released, because syncNow takes it again.
    for (const std::string& folder : due)
        syncNow(folder);
}

void FolderSyncBatch::syncFolder(const std::string& folder)
{
    OpenBatches& batches = openBatches();
    {
        std::lock_guard hold(batches.lock);
        if (batches.covers(folder)) {
            batches.folders.insert(folder);
            return;
        }
    }
    syncNow(folder);
}

void FolderSyncBatch::watchSyncs(std::function<void(const std::string& folder)> watcher)
{
    OpenBatches& batches = openBatches();
    std::lock_guard hold(batches.lock);
    batches.watcher = std::move(watcher);
}

} // namespace orvel
