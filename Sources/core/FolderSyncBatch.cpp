#include "core/FolderSyncBatch.h"

#include <fcntl.h>
#include <mutex>
#include <set>
#include <unistd.h>

namespace orvel {

namespace {

struct OpenBatches {
    std::mutex lock;
    int count { 0 };
    std::set<std::string> folders;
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
    int descriptor = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return;
    fsync(descriptor);
    ::close(descriptor);
}

} // namespace

FolderSyncBatch::FolderSyncBatch()
{
    OpenBatches& batches = openBatches();
    std::lock_guard hold(batches.lock);
    ++batches.count;
}

FolderSyncBatch::~FolderSyncBatch()
{
    OpenBatches& batches = openBatches();
    std::set<std::string> folders;
    {
        std::lock_guard hold(batches.lock);
        if (--batches.count == 0)
            folders.swap(batches.folders);
    }
    for (const std::string& folder : folders)
        syncNow(folder);
}

void FolderSyncBatch::syncFolder(const std::string& folder)
{
    OpenBatches& batches = openBatches();
    {
        std::lock_guard hold(batches.lock);
        if (batches.count > 0) {
            batches.folders.insert(folder);
            return;
        }
    }
    syncNow(folder);
}

} // namespace orvel
