#pragma once

#include <functional>
#include <string>

namespace orvel {

// While a batch is open, safe file writes on any thread leave the sync of their folder to it,
// and each such folder is synced once, when no open batch covers it any more. Closing the many
// shards of one folder then syncs that folder once, not once for each header replaced in it. The
// renames stay as safe as before against a crash; only their surviving a power cut waits for
// the batch's end.
//
//     {
//         FolderSyncBatch folderSyncs;
//         closeEveryShard();
//     } // each folder that a shard's header was renamed into is synced here
//
// A batch given a folder covers only that folder and the folders below it (a run that writes a
// tree of its own), so that the other writes of the program meanwhile sync theirs at once.
class FolderSyncBatch {
public:
    FolderSyncBatch();
    // `below` is a file-system byte string; an empty one covers every folder.
    explicit FolderSyncBatch(std::string below);
    ~FolderSyncBatch();

    FolderSyncBatch(const FolderSyncBatch&) = delete;
    FolderSyncBatch& operator=(const FolderSyncBatch&) = delete;

    // Syncs `folder` now, or when the open batches that cover it close.
    static void syncFolder(const std::string& folder);

    // For tests: `watcher` is told each folder as it is synced (none: nothing is told).
    static void watchSyncs(std::function<void(const std::string& folder)> watcher);

private:
    std::string m_below;
};

} // namespace orvel
