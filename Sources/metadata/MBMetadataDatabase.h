#pragma once

namespace orvel {

class MBMetadata;

// The metadata store, as far as the media core uses it: the one main store, which the media
// server deletes at its end, and the removal of a file's record. Its shards, threads and files
// come with the store itself.
class MBMetadataDatabase {
public:
    virtual ~MBMetadataDatabase() = default;

    // Null until a store has been opened.
    static MBMetadataDatabase* mainDatabase();
    // Deletes the main store; nothing when there is none.
    static void cleanup();

    // Stores the record of a file; a null record removes the file's record.
    virtual void setMetadataForURL(int urlID, MBMetadata* record) = 0;

protected:
    // The store opened by the application becomes the main one; the store owns no other.
    static void setMainDatabase(MBMetadataDatabase*);
};

} // namespace orvel
