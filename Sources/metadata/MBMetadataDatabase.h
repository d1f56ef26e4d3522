#pragma once

#include "core/Broadcaster.h"

namespace orvel {

class MBMetadata;

// The metadata store, as far as the media core and the catalogues use it: the one main store,
// which the media server deletes at its end, the removal of a file's record and the store's
// announcements. Its shards, threads and files come with the store itself.
class MBMetadataDatabase {
public:
    virtual ~MBMetadataDatabase() = default;

    // Null until a store has been opened.
    static MBMetadataDatabase* mainDatabase();
    // Deletes the main store; nothing when there is none.
    static void cleanup();

    // Stores the record of a file; a null record removes the file's record.
    virtual void setMetadataForURL(int urlID, MBMetadata* record) = 0;

    // Where the catalogues listen for the store's metadata announcements (message -20).
    Broadcaster broadcaster;

protected:
    // The store opened by the application becomes the main one; the store owns no other.
    static void setMainDatabase(MBMetadataDatabase*);
};

} // namespace orvel
