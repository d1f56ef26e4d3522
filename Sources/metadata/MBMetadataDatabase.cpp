/*
 * Spreads the records of media files over at most 16 shards and hands each request to the shard
 * responsible, which does the loading, editing and saving. A request by id first has `mediaLink()`
 * turn the id into a path; the file name in that path gives the shard number, and the shard is
 * looked up in `shards` or made there. Requests about metadata fields go to shard 0 instead, and
 * those about the whole store walk `shards` under its lock. The main store is one process-wide
 * pointer, exchanged atomically when a store is installed or removed.
 */
#include "metadata/MBMetadataDatabase.h"

#include "core/Broadcaster.h"
#include "core/FolderSyncBatch.h"
#include "core/Thread.h"
#include "core/Timer.h"
#include "metadata/EditsJournal.h"
#include "metadata/MBMetadata.h"
#include "metadata/MBMetadataDatabaseStream.h"
#include "metadata/MediaLink.h"
#include "platform/linux/File.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>

namespace orvel {

MBMetadataDatabase::RequestTurn MBMetadataDatabase::localLock;

namespace {

std::atomic<MBMetadataDatabase*> theMainDatabase { nullptr };
std::atomic<bool (*)()> memoryBudgetCheck { nullptr };

const String imageSequenceMark("(* IMAGE SEQUENCE)");

String shardKey(int number) { return String(std::to_string(number).c_str()); }

} // namespace

bool MBMetadataDatabase::RequestTurn::takeUntil(std::chrono::steady_clock::time_point deadline)
{
    std::unique_lock hold(m_lock);
    // The predicate is tested once more when the deadline passes, so a turn given back at the last
    // moment is still taken; false means that somebody else still holds it.
    if (!m_given.wait_until(hold, deadline, [this] { return !m_taken; }))
        return false;
    m_taken = true;
    return true;
}

void MBMetadataDatabase::RequestTurn::give()
{
    {
        std::lock_guard hold(m_lock);
        m_taken = false;
    }
    // One waiter is enough to wake, since a single one can take the turn, and it is woken after
    // `m_lock` is let go so that it does not run straight into it.
    m_given.notify_one();
}

void MBMetadataDatabase::initWithPath(String folder)
{
    if (!File::dirExists(folder))
        File::makeDir(folder);
    setMainDatabase(new MBMetadataDatabase(folder));
}

MBMetadataDatabase* MBMetadataDatabase::mainDatabase() { return theMainDatabase.load(); }

void MBMetadataDatabase::cleanup()
{
    // The pointer is cleared before the store is deleted, so `mainDatabase()` already answers null
    // while the shards are closing. The exchange also hands the old pointer to one caller only, so
    // two calls cannot both delete it.
    if (MBMetadataDatabase* store = theMainDatabase.exchange(nullptr))
        deleteObject(store);
}

void MBMetadataDatabase::setMainDatabase(MBMetadataDatabase* database)
{
    MBMetadataDatabase* previous = theMainDatabase.exchange(database);
    // Installing the store that is already the main one must not delete it.
    if (previous && previous != database)
        deleteObject(previous);
}

void MBMetadataDatabase::setMemoryBudgetCheck(bool (*isExhausted)()) { memoryBudgetCheck = isExhausted; }

bool MBMetadataDatabase::memoryBudgetExhausted()
{
    // Read once into a local, so that the pointer tested is the pointer called even if another
    // thread installs a different check in between. Without a check the budget counts as not
    // exhausted.
    bool (*check)() = memoryBudgetCheck.load();
    return check && check();
}

MBMetadataDatabase::MBMetadataDatabase()
    : ThreadObject(false)
    , m_broadcaster(new Broadcaster)
{
}

MBMetadataDatabase::MBMetadataDatabase(String folder)
    : ThreadObject(false)
    , m_broadcaster(new Broadcaster)
    , m_folder(folder)
{
    // Each key goes through `shardNumberOf` like a file name, so the shard made is seldom the one
    // numbered `number`: "1" gives (49 + 49) & 15 = 2, and "10" gives (49 + 48) & 15 = 1. The
    // sixteen keys reach 0 to 6, 8, 10, 12 and 14, eleven shards in all. Shard 0, made by "0", has
    // to be among them because `fieldShard` only looks it up.
    for (int number = 0; number < shardCount; ++number)
        // The keys are taken for paths, as they always were: the shards that no key reaches are
        // made by the first file that needs them.
        urlToDB(shardKey(number));
    m_broadcaster->startThread();
}

MBMetadataDatabase::~MBMetadataDatabase()
{
    // The shards' headers are all renamed into one folder, synced once.
    FolderSyncBatch folderSyncs;
    shardsLock.writeLock();
    for (auto& [key, shard] : shards)
        deleteObject(shard);
    shards.clear();
    shardsLock.writeUnlock();
    // Stopped only after the shards are gone, because each was given this broadcaster when it was
    // made.
    if (m_broadcaster) {
        m_broadcaster->stopThread();
        deleteObject(m_broadcaster);
    }
}

// Adds the first and last UTF units of the name without its extension and keeps the low four bits:
// "/p/cat.jpg" gives 'c' + 't' = 99 + 116 = 215, and 215 & 15 = 7. The folder does not count, so a
// file moved under the same name stays in its shard. Saved records are found through this number,
// so another formula would look for them in the wrong shard.
int MBMetadataDatabase::shardNumberOf(const String& url)
{
    // Paths with this ending share shard 1, whatever their name.
    if (url.endsWith(imageSequenceMark))
        return 1;
    int length = url.length();
    // The name: after the last "/", a trailing "/" staying in the name.
    int nameStart = 0;
    for (int index = url.unitAt(length - 1) == '/' ? length - 2 : length - 1; index >= 0; --index) {
        if (url.unitAt(index) == '/') {
            nameStart = index + 1;
            break;
        }
    }
    int baseEnd = length;
    // Only the last dot ends the base: "archive.tar.gz" is judged by 'a' and the 'r' of "tar".
    // Without a dot the whole name counts.
    for (int index = length - 1; index >= nameStart; --index) {
        if (url.unitAt(index) == '.') {
            baseEnd = index;
            break;
        }
    }
    // A name whose only dot comes first, such as ".hidden", has no base to take units from.
    if (baseEnd <= nameStart)
        return 0;
    return (url.unitAt(nameStart) + url.unitAt(baseEnd - 1)) & 15;
}

MBMetadataDatabaseStream* MBMetadataDatabase::urlToDB(const String& url)
{
    int number = shardNumberOf(url);
    String key = shardKey(number);
    shardsLock.lock();
    auto found = shards.find(key);
    MBMetadataDatabaseStream* shard = found != shards.end() ? found->second : nullptr;
    if (!shard && m_broadcaster) {
        shardsLock.writeLock();
        // Another thread may have made the shard before this one got the write lock. Without the
        // second look, `emplace` would keep the existing shard and this call would return a second
        // one that the map does not own.
        auto again = shards.find(key);
        if (again != shards.end()) {
            shard = again->second;
        } else {
            shard = new MBMetadataDatabaseStream(m_folder, number, m_broadcaster);
            shards.emplace(key, shard);
        }
        shardsLock.writeUnlock();
    }
    shardsLock.unlock();
    return shard;
}

// Also fills `path` for the caller, since the shard's own calls mostly take the id together with
// the path. The path stays empty while no `pathOfID` is installed.
MBMetadataDatabaseStream* MBMetadataDatabase::shardForID(int urlID, String& path)
{
    path = mediaLink().pathOfID ? mediaLink().pathOfID(urlID) : String();
    return urlToDB(path);
}

// Looks up without making, so a store that has no shard 0 gives null and the field calls below
// fall back to false or empty answers.
MBMetadataDatabaseStream* MBMetadataDatabase::fieldShard()
{
    shardsLock.lock();
    auto found = shards.find(shardKey(0));
    MBMetadataDatabaseStream* shard = found != shards.end() ? found->second : nullptr;
    shardsLock.unlock();
    return shard;
}

MBMetadata* MBMetadataDatabase::metadataForURL(int urlID)
{
    String path;
    MBMetadataDatabaseStream* shard = shardForID(urlID, path);
    return shard ? shard->metadataForURL(urlID, path) : nullptr;
}

bool MBMetadataDatabase::requireMetadataNow(MBMetadata** out, int urlID)
{
    String path;
    MBMetadataDatabaseStream* shard = shardForID(urlID, path);
    return shard && shard->requireMetadataNow(out, urlID, path);
}

void MBMetadataDatabase::requireMetadataNow(const std::set<int>& urlIDs)
{
    // Grouped first so that each shard gets a single call: a batch interrupts the one before it,
    // so asking id by id would have each request interrupt the last.
    std::map<MBMetadataDatabaseStream*, std::map<int, String>> batches;
    for (int urlID : urlIDs) {
        String path;
        if (MBMetadataDatabaseStream* shard = shardForID(urlID, path))
            batches[shard].emplace(urlID, path);
    }
    for (auto& [shard, batch] : batches)
        shard->requireMetadataNow(batch);
}

void MBMetadataDatabase::setMetadataForURL(int urlID, MBMetadata* record)
{
    String path;
    if (MBMetadataDatabaseStream* shard = shardForID(urlID, path))
        shard->setMetadataForURL(urlID, path, record);
}

bool MBMetadataDatabase::replaceMetadataForURL(int urlID, MBMetadata* expected, MBMetadata* record)
{
    String path;
    MBMetadataDatabaseStream* shard = shardForID(urlID, path);
    return shard && shard->replaceMetadataForURL(urlID, path, expected, record);
}

void MBMetadataDatabase::editFields(int urlID, const MetadataFieldEdits& edits, long long madeAt,
    ReplacedValues* replaced)
{
    String path;
    if (MBMetadataDatabaseStream* shard = shardForID(urlID, path))
        shard->editFields(urlID, path, edits, madeAt, replaced);
}

void MBMetadataDatabase::editFieldsOnFileValues(int urlID, const MetadataFieldEdits& edits, long long madeAt,
    bool everyEdit)
{
    String path;
    if (MBMetadataDatabaseStream* shard = shardForID(urlID, path))
        shard->editFieldsOnFileValues(urlID, path, edits, madeAt, everyEdit);
}

void MBMetadataDatabase::dropEditsWaitingForFileValues(int urlID)
{
    String path;
    if (MBMetadataDatabaseStream* shard = shardForID(urlID, path))
        shard->dropEditsWaitingForFileValues(urlID);
}

// Without a shard nothing is known, which counts as holding the values.
bool MBMetadataDatabase::holdsFileValues(int urlID)
{
    String path;
    MBMetadataDatabaseStream* shard = shardForID(urlID, path);
    return !shard || shard->holdsFileValues(urlID);
}

// Without a shard `madeAt` is left as the caller set it.
std::vector<MetadataFieldEdits> MBMetadataDatabase::editsWaitingForFileValues(int urlID, long long& madeAt)
{
    String path;
    MBMetadataDatabaseStream* shard = shardForID(urlID, path);
    return shard ? shard->editsWaitingForFileValues(urlID, madeAt) : std::vector<MetadataFieldEdits>();
}

void MBMetadataDatabase::editOrientation(int urlID, int orientation)
{
    String path;
    if (MBMetadataDatabaseStream* shard = shardForID(urlID, path))
        shard->editOrientation(urlID, path, orientation);
}

void MBMetadataDatabase::markWritten(int urlID, const MetadataFields& written)
{
    String path;
    if (MBMetadataDatabaseStream* shard = shardForID(urlID, path))
        shard->markWritten(urlID, path, written);
    // The journal is told even when no shard took the marks.
    EditsJournal::written(urlID, written);
}

void MBMetadataDatabase::moveMetadata(int fromID, int toID)
{
    MBMetadata* record = metadataForURL(fromID);
    // Waits only when the record is not loaded yet.
    if (!record && !requireMetadataNow(&record, fromID))
        std::printf("the metadata of a moved file could not be read in time; it stays with its old path\n");
    if (!record)
        return;
    // A stored record is shared and read-only, so the new id gets a copy. It is stored before the
    // old entry is removed, so the metadata is held under at least one id throughout.
    MBMetadata* copy = record->duplicate();
    setMetadataForURL(toID, copy);
    setMetadataForURL(fromID, nullptr);
    record->release();
}

void MBMetadataDatabase::moveMetadata(int urlID, const String& oldPath, const String& newPath)
{
    // Both shards come from the given paths, as the id can lead to only one of them. They may be
    // the same shard, as for "/a/cat.jpg" moved to "/b/cat.jpg"; the move is still needed then,
    // because the shard is given the path with the record.
    MBMetadataDatabaseStream* from = urlToDB(oldPath);
    MBMetadataDatabaseStream* to = urlToDB(newPath);
    if (!from || !to || oldPath == newPath)
        return;
    MBMetadata* record = from->metadataForURL(urlID, oldPath);
    // Unread, the record stays under the old path rather than being dropped.
    if (!record && !from->requireMetadataNow(&record, urlID, oldPath)) {
        std::printf("the metadata of %s could not be read in time; it stays with its old path\n",
            oldPath.asCString().c_str());
        return;
    }
    // The record held as the shard forgets it: an edit given since it was read is in it, and
    // the edits waiting for it go along.
    MBMetadataDatabaseStream::LeftBehind left = from->forgetPath(urlID, oldPath);
    MBMetadata* latest = left.record ? left.record : record;
    // `left` goes along even when there is no record to copy, so that edits still waiting are not
    // lost. The two references, from the read and from `forgetPath`, are released separately
    // below.
    to->takeOverMoved(urlID, newPath, latest ? latest->duplicate() : nullptr, left);
    if (left.record)
        left.record->release();
    if (record)
        record->release();
}

void MBMetadataDatabase::stats(float& loading, float& saving)
{
    loading = 0.0f;
    saving = 0.0f;
    shardsLock.lock();
    for (auto& [key, shard] : shards) {
        loading += shard->loadingRemaining();
        saving += shard->savingRemaining();
    }
    // The average is over the shards made so far, not over 16: with eleven shards, one at 1.0 and
    // the rest at 0 give about 0.09. The test avoids dividing zero by zero.
    if (!shards.empty()) {
        loading /= float(shards.size());
        saving /= float(shards.size());
    }
    shardsLock.unlock();
}

void MBMetadataDatabase::periodicalCheck()
{
    shardsLock.lock();
    for (auto& [key, shard] : shards)
        shard->wake();
    shardsLock.unlock();
}

bool MBMetadataDatabase::saveAndCloseForEnd(double seconds)
{
    double deadline = Timer::timeStamp() + seconds;
    shardsLock.lock();
    // All shards are asked before any is waited for, so they save side by side and share one
    // deadline. The lock is held throughout, which keeps `urlToDB` from adding a shard that was
    // never asked to close.
    for (auto& [key, shard] : shards)
        shard->requestCloseForEnd();
    bool closed = true;
    for (auto& [key, shard] : shards) {
        // Once the deadline has passed, the remaining shards are no longer waited for but still
        // checked, so one that closed in the meantime counts as closed.
        while (!shard->closedForEnd() && Timer::timeStamp() < deadline)
            Thread::sleep(0.005);
        closed = closed && shard->closedForEnd();
    }
    shardsLock.unlock();
    return closed;
}

std::vector<int> MBMetadataDatabase::shardNumbers()
{
    std::vector<int> numbers;
    shardsLock.lock();
    for (auto& [key, shard] : shards)
        numbers.push_back(shard->number());
    shardsLock.unlock();
    // The map is ordered by the keys as text, where "10" can come before "2".
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

std::string MBMetadataDatabase::problems()
{
    std::string text;
    shardsLock.lock();
    for (auto& [key, shard] : shards) {
        std::string problem = shard->problem();
        if (!problem.empty())
            text += problem + "\n";
    }
    shardsLock.unlock();
    return text;
}

MBMetadataDatabase::UnsavedChanges MBMetadataDatabase::unsavedChanges()
{
    UnsavedChanges unsaved;
    shardsLock.lock();
    for (auto& [key, shard] : shards) {
        // A shard with a problem but nothing unsaved is left out here, though `problems()` lists
        // it. Unsaved records count even when their shard reports no problem, so `records` can be
        // above zero with `why` and `causes` empty.
        int records = shard->unsavedRecords();
        if (records == 0)
            continue;
        unsaved.records += records;
        std::string problem = shard->problem();
        if (!problem.empty())
            unsaved.why += problem + "\n";
        MBMetadataDatabaseStream::ProblemKind kind = shard->problemKind();
        if (kind != MBMetadataDatabaseStream::ProblemKind::none)
            unsaved.causes.push_back({ kind == MBMetadataDatabaseStream::ProblemKind::damaged, shard->databasePath() });
    }
    shardsLock.unlock();
    return unsaved;
}

bool MBMetadataDatabase::registerMetadataField(int id, String name)
{
    MBMetadataDatabaseStream* shard = fieldShard();
    return shard && shard->fieldTable().registerMetadataField(id, name);
}

bool MBMetadataDatabase::metadataFieldExists(int id)
{
    MBMetadataDatabaseStream* shard = fieldShard();
    return shard && shard->fieldTable().metadataFieldExists(id);
}

String MBMetadataDatabase::metadataFieldToString(int id)
{
    MBMetadataDatabaseStream* shard = fieldShard();
    return shard ? shard->fieldTable().metadataFieldToString(id) : String();
}

void MBMetadataDatabase::grabMetadataID(std::vector<int>& ids, bool append)
{
    if (MBMetadataDatabaseStream* shard = fieldShard())
        shard->fieldTable().grabMetadataID(ids, append);
    else if (!append)
        ids.clear();
}

void MBMetadataDatabase::grabMetadataIDToFieldString(std::map<int, String>& names, bool append)
{
    if (MBMetadataDatabaseStream* shard = fieldShard())
        shard->fieldTable().grabMetadataIDToFieldString(names, append);
    else if (!append)
        names.clear();
}

} // namespace orvel
