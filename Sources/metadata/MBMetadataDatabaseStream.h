#pragma once

#include "core/Lock.h"
#include "core/NodePool.h"
#include "core/RetainedHandle.h"
#include "core/String.h"
#include "core/ThreadObject.h"
#include "core/Timer.h"
#include "metadata/MetadataFieldTable.h"
#include "metadata/MetadataFields.h"
#include "metadata/ReplacedValues.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace orvel {

class Broadcaster;
class File;
class FormattedStream;
class MBMetadata;
class MBMetadataMessage;

// One shard of the metadata store: the records of the files whose names fall into it, kept
// in memory by URL id, with a thread of its own that alone reads and writes the shard's chunk
// container ("metadata<n>.mtd" with its header in "metadata<n>.hmt"). Other threads only
// queue work and wake the thread.
//
// A shard whose files turn out damaged (a header that does not read, a file that is no chunk
// container) stays closed for its whole life and never writes them: its records live in
// memory only, and `problem()` tells why.
class MBMetadataDatabaseStream : public ThreadObject {
public:
    static constexpr uint32_t metadataChunkType = 0x6D746474; // "mtdt"
    static constexpr uint32_t fieldsChunkType = 0x6669656C;   // "fiel"
    static constexpr uint32_t chunkStartMark = 0x4844434B;    // "HDCK"
    static constexpr uint32_t chunkEndMark = 0x43454E44;      // "CEND"
    // Among the marks after a record's unwritten fields: saved without the file's values.
    static constexpr int withoutFileValuesMark = 1;
    // A run of saves longer than this closes and reopens the files, so that the header on
    // disk catches up.
    static constexpr int savesBeforeReopen = 10000;
    static constexpr double secondsBeforeClose = 30.0;
    // A header saved for the program's life alone reaches the disk after this pause in the
    // changes, or at the latest this long after the first of them.
    static constexpr double quietSecondsBeforeHeaderSync = 0.2;
    static constexpr double secondsBeforeHeaderSync = 2.0;
    static constexpr long long cacheWarmingBytes = 25600000;

    // Without a thread of its own, the shard's work is done by whoever calls load() and
    // saveMetadataChanges(), on its thread: a tool that reads thousands of shards a second.
    enum class Threading { OwnThread, CallersThread };

    // Announcements go to `broadcaster`, which must outlive the shard.
    MBMetadataDatabaseStream(String folder, int number, Broadcaster* broadcaster,
        Threading threading = Threading::OwnThread);
    ~MBMetadataDatabaseStream() override;

    // Each id comes with its file's path, which names its chunk. The shard keeps the paths, so
    // that its thread never has to ask the media server, which may be going away while the
    // store saves its last changes.

    // The loaded record, retained for the caller; null when not loaded, in which case the id
    // is queued and the record comes in a message.
    MBMetadata* metadataForURL(int urlID, const String& path);
    // Waits until the record is loaded, at most MBMetadataDatabase::requireTimeout seconds;
    // `*out` (null on entry) receives it retained. False, `*out` left null, on time-out.
    // Never called from a shard thread.
    bool requireMetadataNow(MBMetadata** out, int urlID, const String& path);
    // The ids become the next batch, interrupting the one being loaded.
    void requireMetadataNow(const std::map<int, String>& pathsByID);
    // Null removes the record; a stored record is announced, a removal is not.
    void setMetadataForURL(int urlID, const String& path, MBMetadata* record);
    // setMetadataForURL while the held record is `expected`, or none is held; false, nothing
    // stored, otherwise.
    // How a read of the file stores its values merged into the record: the edits waiting for
    // the file's values go onto it.
    bool replaceMetadataForURL(int urlID, const String& path, MBMetadata* expected, MBMetadata* record);
    // The held record's copy with the edits (MBMetadata::withEdits) replaces it; without one
    // held, the edits wait for the record, which is loaded first among the next batch.
    void editFields(int urlID, const String& path, const MetadataFieldEdits& edits, long long madeAt,
        ReplacedValues* replaced = nullptr);
    // The same for a file whose values the held record may not hold: a marked edit (EditFields),
    // and every edit after it, waits for the file's own values, which a read of the file merged
    // into the record (replaceMetadataForURL) or a write that took the edit on the file
    // (markWritten with the edit's text and what it made) brings. With `everyEdit`, the edits
    // wait so even without a marked one.
    void editFieldsOnFileValues(int urlID, const String& path, const MetadataFieldEdits& edits, long long madeAt,
        bool everyEdit = false);
    // The edits of each step that waits for the file's values, in their order: what a write
    // must take on the file as they are. Empty when none waits.
    std::vector<MetadataFieldEdits> editsWaitingForFileValues(int urlID, long long& madeAt);
    void dropEditsWaitingForFileValues(int urlID);
    // False while the record held was made without the file's values: no chunk held it (a file
    // never read, or whose record was lost before it was saved), or the one held was saved so.
    // Its marked edits wait for the file's values, as editFieldsOnFileValues makes them.
    bool holdsFileValues(int urlID);
    // The same for the record's orientation.
    void editOrientation(int urlID, const String& path, int orientation);
    // Replaces the held record by its copy without the marks of the fields written
    // (MBMetadata::withFieldsWritten), in one step that no other change of the record can come
    // between. Never waits: without one held, the marks wait for the record with the edits, in
    // the order they were given.
    void markWritten(int urlID, const String& path, const MetadataFields& written);
    // What the shard held of a file besides its record (edits waiting for it or for the file's
    // values, whether it holds them), handed to the shard of the file's new path.
    struct LeftBehind;
    // The file of the id left `oldPath`: the shard forgets the id when that was its path, and
    // the chunk named by `oldPath` goes at the next save. What waited for the id is given back.
    LeftBehind forgetPath(int urlID, const String& oldPath);
    // The moved file's record, at `newPath`, with what the shard of its old path left: the
    // edits that waited there go on before any given here since.
    void takeOverMoved(int urlID, const String& newPath, MBMetadata* record, LeftBehind& left);

    void threadEntry() override;
    void wake() { wakeLock.signal(); }
    // The run ends without the shard's own shutdown: its thread saves the changes and closes
    // the files, whose header is then on disk. `closedForEnd` tells when it has.
    void requestCloseForEnd();
    bool closedForEnd() const { return m_closedForEnd.load(); }

    void openDB();
    void closeDB();
    bool isOpen() const { return stream != nullptr; }
    void load(int urlID);
    // False when the record is still to be written (the shard's files are not open).
    bool save(int urlID);
    void saveMetadataChanges();
    // Takes a retain of the record for the message.
    void sendMessage(int urlID, MBMetadata* record);
    void flushMessages();

    // Chunk framing; false while the shard is closed.
    bool openChunkForSaveBegin(uint32_t type, const String& name);
    bool openChunkForSaveEnd();
    bool openValidateChunk(uint32_t type, const String& name);

    // The field table (meaningful in shard 0 only).
    MetadataFieldTable& fieldTable() { return fields; }
    void loadMetadataFields();
    void saveMetadataFields();
    void nameWrittenChunks();

    int number() const { return m_number; }
    const String& databasePath() const { return dbPath; }
    const String& headerFilePath() const { return headerPath; }
    float loadingRemaining() const { return loadRemaining.load(std::memory_order_relaxed); }
    float savingRemaining() const { return saveRemaining.load(std::memory_order_relaxed); }
    // Empty while the shard's files are sound.
    std::string problem();
    enum class ProblemKind { none, damaged, notWritten };
    ProblemKind problemKind();
    // The records whose changes did not reach the shard's files at the last save: kept in
    // memory only (damaged files) or waiting for files that cannot be written.
    int unsavedRecords() const { return m_unsavedRecords.load(std::memory_order_relaxed); }

protected:
    void wakeForStop() override { wakeLock.signal(); }

private:
    struct ReadOutcome {
        MBMetadata* record { nullptr };
        bool complete { false };
        // Not the file's values: no chunk held it, or the chunk says so.
        bool withoutFileValues { false };
    };

    // Without `expected`, whichever record is held is replaced. `fromFile`: the record holds the
    // file's own values.
    bool storeRecord(int urlID, const String& path, MBMetadata* record, std::optional<MBMetadata*> expected,
        bool fromFile = false);
    void saveAndCloseForEnd();
    ReadOutcome readRecord(int urlID);
    void enterLoadedRecord(int urlID, const ReadOutcome&);
    // Under dataLock: written marks waiting alone for the record read go when it has none to lose.
    void dropIdleWriteMarks(int urlID, const ReadOutcome&);
    void deliver(int urlID, MBMetadata* record);
    bool servePendingRequest();
    bool hasPendingRequest();
    // False when the chunk could not be written.
    bool writeRecord(const MBMetadata& record, const String& path, bool withoutFileValues);
    void noteSaveProblem(bool failed);
    void removeChunk(const String& path);
    bool loadNextBatch();
    bool loadOneRequested();
    bool syncHeaderWhenQuiet();
    void refuseFiles(std::string why);
    // Under dataLock.
    void notePath(int urlID, const String& path);
    String pathOf(int urlID);

    // Guards records, the id sets, the paths, interruptBatch, the pending request and the load in
    // progress; held only around map and set operations.
    Lock dataLock;
    // The readers of an import enter the records between their decodes.
    NodePool m_recordNodes;
    std::pmr::map<int, MBMetadata*> records { &m_recordNodes };
    std::set<int> requestedIDs;
    std::set<int> urgentIDs;
    std::set<int> changedIDs;
    bool interruptBatch { false };
    std::map<int, String> paths;
    // Chunks of paths that files left, removed at the next save.
    std::vector<String> leftPaths;

    Lock messageLock;
    MBMetadataMessage* pendingMessage { nullptr };

    int requiredID { 0 };
    MBMetadata** requiredOut { nullptr };
    // The synchronous requester waits here for its record.
    std::mutex m_requestMutex;
    std::condition_variable m_requestServed;

    // Edits given while the file's record was not held, and when the newest was made: the
    // record takes them as it arrives, read or stored.
    struct WaitingEdits {
        // Each edit with what it replaces, told as it goes onto the record, or a write that
        // took the fields given, and when; in their order.
        struct Step {
            MetadataFieldEdits edits;
            RetainedHandle<ReplacedValues> replaced;
            std::optional<MetadataFields> written {};
            long long writtenAt { 0 };
            // Waits for the file's values though it holds no marked edit.
            bool waitsWhole { false };
        };
        std::vector<Step> steps;
        long long madeAt { 0 };
        std::optional<int> orientation;
        // Marked edits wait for the file's own values even while a record is held, and the
        // steps after them wait behind them.
        bool untilFileValues { false };

        // Whether the record the steps go onto holds the file's values: not known (as the
        // store holds it), known not to, or read from the file.
        enum class RecordValues { asHeld, notTheFiles, theFiles };
        // The record's copy, nobody's yet, with the steps taken one after the other, each on
        // the record as the one before left it; the marked steps that wait for the file's
        // values, and those after them, stay. On the file's values every step goes on. Null
        // when none could go on.
        MBMetadata* takenBy(int urlID, const MBMetadata& record, RecordValues values);
        // False when only writes wait: they change no record that is not there.
        bool changesRecord() const;
        bool done() const { return steps.empty() && !orientation; }
    };
    std::map<int, WaitingEdits> waitingEdits;
public:
    struct LeftBehind {
        // The record held when the shard forgot it, retained; null when none was.
        MBMetadata* record { nullptr };
        std::optional<WaitingEdits> waiting;
        bool withoutFileValues { false };
    };
private:
    // The ids whose held record was made without the file's values, until a read of the file
    // is stored (holdsFileValues).
    std::set<int> m_withoutFileValues;
    // The held record's copy with the edits replaces it; without one held, they wait for it.
    enum class OnFileValues { no, markedEdits, everyEdit };
    void edit(int urlID, const String& path, const WaitingEdits& edits, OnFileValues onFileValues = OnFileValues::no);
    // Under dataLock: the record with the edits waiting for it, retained, in place of the one
    // given, which is released; null when none wait. Edits that wait for the file's values stay.
    MBMetadata* withWaitingEdits(int urlID, MBMetadata* record, bool fromFile = false);
    // Under dataLock.
    WaitingEdits::RecordValues valuesHeld(int urlID, bool fromFile) const;
    // Under dataLock: the held record's copy with what can go on of the edits waiting takes its
    // place; false, the record left held, when none can.
    bool takeWaitingEdits(int urlID, MBMetadata*& held);
    // Under dataLock: the copy, retained here, takes the held record's place and is announced;
    // the caller releases the one it replaced.
    void putInPlace(int urlID, MBMetadata*& held, MBMetadata* copy);

    // A record set for the id being read from disk wins over what the read brings.
    int m_loadingID { 0 };
    bool m_loadingOverridden { false };

    // Shard thread only.
    Timer idleTimer;
    // When the last pass saved changes, and when the first whose header waits for the disk did
    // (below 0: none waits).
    double m_lastSaveTime { 0 };
    double m_headerUnsyncedSince { -1 };

    MetadataFieldTable fields;

    std::atomic<float> loadRemaining { 0.0f };
    std::atomic<float> saveRemaining { 0.0f };

    // Shard thread only once the thread runs; the constructor and destructor use them while
    // it does not.
    File* file { nullptr };
    FormattedStream* stream { nullptr };
    bool m_damaged { false };
    Lock m_problemLock;
    std::string m_problem;
    ProblemKind m_problemKind { ProblemKind::none };
    // The last save found the files closed: its changes wait for the next pass.
    bool m_saveFailed { false };
    // Shard thread only: the ids changed while the files are damaged, never to be saved.
    std::set<int> m_memoryOnlyIDs;
    std::atomic<int> m_unsavedRecords { 0 };

    Lock wakeLock;
    String dbPath;
    String headerPath;
    int m_number;
    Broadcaster* m_broadcaster;
    const bool m_ownThread;
    std::atomic<bool> m_closeForEnd { false };
    std::atomic<bool> m_closedForEnd { false };
};

} // namespace orvel
