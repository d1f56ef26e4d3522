#pragma once

#include "core/RWLock.h"
#include "core/String.h"
#include "core/ThreadObject.h"
#include "metadata/MetadataFields.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <vector>

namespace orvel {

class Broadcaster;
class MBMetadata;
class ReplacedValues;
class MBMetadataDatabaseStream;

// The metadata store: the record of every file the catalogues know, by URL id, in 16 shards
// chosen from the file's name, each with its own thread and files. Records are loaded in the
// background and announced, with every change, in MBMetadataMessages (id -20) to the
// listeners of `broadcaster`. Shard 0 also keeps the table of metadata fields.
//
// Every operation may be called from any thread. Lock order: `shardsLock`, then a shard's data
// lock, then its message lock; `localLock` (a synchronous request) comes before all.
class MBMetadataDatabase : public ThreadObject {
public:
    static constexpr int shardCount = 16;

    // Creates the main store on the folder (made when missing).
    static void initWithPath(String folder);
    // Null before initWithPath and after cleanup.
    static MBMetadataDatabase* mainDatabase();
    // Deletes the main store; nothing when there is none.
    static void cleanup();

    explicit MBMetadataDatabase(String folder);
    ~MBMetadataDatabase() override;

    // The shard of a file path, made when missing.
    MBMetadataDatabaseStream* urlToDB(const String& url);
    // The shard number a path belongs to.
    static int shardNumberOf(const String& url);

    // The loaded record, retained for the caller; null when not loaded yet, in which case it
    // arrives later in a message.
    virtual MBMetadata* metadataForURL(int urlID);
    // Waits until the record is loaded, at most `requireTimeout` seconds; `*out`, null on
    // entry, receives it retained. False, `*out` left null, when it did not come in time: the
    // record is unknown then, and must not be replaced by one made without it.
    virtual bool requireMetadataNow(MBMetadata** out, int urlID);
    // The ids become the next batch of their shards, interrupting those shards' batches.
    virtual void requireMetadataNow(const std::set<int>& urlIDs);
    // Stores a record (retaining it) and announces it; null removes the file's record
    // without an announcement. Saved in the background.
    virtual void setMetadataForURL(int urlID, MBMetadata* record);
    // Stores the record (retaining it) as setMetadataForURL does, but only while the file's
    // record is still `expected`, or none is held: false, nothing stored, when another was
    // stored since the caller read it. How a read of the file stores its values merged into
    // the record: the edits waiting for the file's values go onto it.
    virtual bool replaceMetadataForURL(int urlID, MBMetadata* expected, MBMetadata* record);
    // Gives the file's record the edits, each field marked unwritten since `madeAt`, without
    // waiting for it: a record not read yet is asked for at once and takes them as it arrives,
    // whatever the read brings, and is never replaced by one made of the edits alone.
    // `replaced`, when given, learns what the edits replace as they go onto the record.
    virtual void editFields(int urlID, const MetadataFieldEdits& edits, long long madeAt,
        ReplacedValues* replaced = nullptr);
    // editFields for a file whose values the record held may not hold (a file never read, a
    // command given back at a start): a marked edit (EditFields), and every edit after it, waits
    // for the file's own values, which a read of the file brings, or a write that took the edit
    // on the file (markWritten with the edit's text and what it made). With `everyEdit`, the
    // edits wait so even without a marked one: a start gives back every edit of a file that has
    // one, for the writer to take them all in their order.
    virtual void editFieldsOnFileValues(int urlID, const MetadataFieldEdits& edits, long long madeAt,
        bool everyEdit = false);
    // The edits of each step waiting for the file's values, in their order: what a write must
    // take on the file as they are. Empty when none waits.
    virtual std::vector<MetadataFieldEdits> editsWaitingForFileValues(int urlID, long long& madeAt);
    // Those edits are no longer to be written: the file's own later values won over them.
    virtual void dropEditsWaitingForFileValues(int urlID);
    // False while the record held was made without the file's values (none was saved for the
    // file, or it was saved so): its marked edits wait for them as editFieldsOnFileValues makes
    // them, and commands take the file as one never read. True when unknown.
    virtual bool holdsFileValues(int urlID);
    // The same as editFields for the record's orientation, which is the program's own and is
    // never written.
    virtual void editOrientation(int urlID, int orientation);
    // The fields were written into the file with these values: the file's record stops marking
    // each field that still holds the value written. Never waits: a record not read yet takes
    // the marks as it arrives, after the edits given before and before those given later.
    virtual void markWritten(int urlID, const MetadataFields& written);
    // A file moved from the first id's path to the second's.
    virtual void moveMetadata(int fromID, int toID);
    // A file that keeps its id moved from `oldPath` to `newPath`: its record, unsaved changes
    // included, goes with it to the new path's shard and the old path's chunk goes.
    virtual void moveMetadata(int urlID, const String& oldPath, const String& newPath);
    // The fractions of load and save batches not done yet, averaged over the shards.
    virtual void stats(float& loading, float& saving);
    // Wakes every shard thread.
    void periodicalCheck();
    // The run ends without the store's own shutdown (the session ends): every shard saves its
    // changes and closes its files. False when one has not within `seconds`.
    bool saveAndCloseForEnd(double seconds);

    // The field table, in shard 0.
    virtual bool registerMetadataField(int id, String name);
    virtual bool metadataFieldExists(int id);
    virtual String metadataFieldToString(int id);
    virtual void grabMetadataID(std::vector<int>& ids, bool append);
    virtual void grabMetadataIDToFieldString(std::map<int, String>& names, bool append);

    Broadcaster* broadcaster() const { return m_broadcaster; }
    const String& folder() const { return m_folder; }
    // The shard numbers made so far.
    std::vector<int> shardNumbers();
    // The problems of damaged shard files, one per line; empty while all are sound.
    std::string problems();
    // Changes that the store could not save: lost when the program ends now.
    struct UnsavedChanges {
        int records { 0 };
        // The problems of the shards concerned, one per line.
        std::string why;
        // The same, for the user's own words: the shard's metadata file and whether it is
        // damaged (else it cannot be written).
        struct Cause {
            bool damaged;
            String file;
        };
        std::vector<Cause> causes;
    };
    UnsavedChanges unsavedChanges();

    // Until the memory budget is installed the background queue never pauses.
    static void setMemoryBudgetCheck(bool (*isExhausted)());
    static bool memoryBudgetExhausted();

    // How long a synchronous request waits for its record, its turn included.
    static constexpr double requireTimeout = 5.0;
    // Taken by a synchronous requester for its whole wait; waited for until a deadline.
    class RequestTurn {
    public:
        bool takeUntil(std::chrono::steady_clock::time_point deadline);
        void give();

    private:
        std::mutex m_lock;
        std::condition_variable m_given;
        bool m_taken { false };
    };
    static RequestTurn localLock;

protected:
    // A store without shards, threads or files, for the tests of code that calls the store.
    // Its broadcaster runs no thread: its messages are dispatched by hand.
    MBMetadataDatabase();
    // The store becomes the main one, replacing (and deleting) any other.
    static void setMainDatabase(MBMetadataDatabase*);

private:
    MBMetadataDatabaseStream* shardForID(int urlID, String& path);
    MBMetadataDatabaseStream* fieldShard();

    Broadcaster* m_broadcaster { nullptr };
    RWLock shardsLock;
    // Keyed by the decimal number, as the shards have always been.
    std::map<String, MBMetadataDatabaseStream*, StringLess> shards;
    String m_folder;
};

} // namespace orvel
