#pragma once

#include <string>

namespace orvel {

// While a batch is open, safe file writes on any thread leave the sync of their folder to it,
// and it syncs each such folder once when the last open batch closes. Closing the many shards
// of one folder then syncs that folder once, not once for each header replaced in it. The
// renames stay as safe as before against a crash; only their surviving a power cut waits for
// the batch's end.
//
//     {
//         FolderSyncBatch folderSyncs;
//         closeEveryShard();
//     } // each folder that a shard's header was renamed into is synced here
class FolderSyncBatch {
public:
    FolderSyncBatch();
    ~FolderSyncBatch();

    FolderSyncBatch(const FolderSyncBatch&) = delete;
    FolderSyncBatch& operator=(const FolderSyncBatch&) = delete;

    // Syncs `folder` now, or when the open batches close.
    static void syncFolder(const std::string& folder);
};

} // namespace orvel
