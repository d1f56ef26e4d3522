// A shard's queues, its thread and its announcements. The files come in
// MBMetadataDatabaseStreamFile.cpp.
#include "metadata/MBMetadataDatabaseStream.h"

#include "core/Broadcaster.h"
#include "core/FormattedStream.h"
#include "metadata/EditsJournal.h"
#include "metadata/MBMetadata.h"
#include "metadata/MBMetadataDatabase.h"
#include "metadata/MBMetadataMessage.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace orvel {

namespace {

constexpr int messageCapacity = 100;
constexpr auto requestRecheck = std::chrono::milliseconds(10);

String shardFilePath(const String& folder, int number, const char* extension)
{
    std::string path = folder.asCString();
    if (path.empty() || path.back() != '/')
        path += '/';
    path += "metadata" + std::to_string(number) + extension;
    return String(path.c_str());
}

// The record's copy, nobody's yet, without the marks of the fields written; null when it would
// not differ. Edits left unwritten are still newer than the file the writer has just changed.
MBMetadata* withWriteNoted(const MBMetadata& record, const MetadataFields& written, long long writtenAt)
{
    MBMetadata* copy = record.withFieldsWritten(written);
    if (!copy && !record.unwrittenFields.empty())
        copy = record.duplicate();
    if (copy && !copy->unwrittenFields.empty())
        copy->unwrittenSince = writtenAt;
    return copy;
}

} // namespace

MBMetadataDatabaseStream::MBMetadataDatabaseStream(String folder, int number, Broadcaster* broadcaster,
    Threading threading)
    : ThreadObject(false)
    , dbPath(shardFilePath(folder, number, ".mtd"))
    , headerPath(shardFilePath(folder, number, ".hmt"))
    , m_number(number)
    , m_broadcaster(broadcaster)
    , m_ownThread(threading == Threading::OwnThread)
{
    openDB();
    if (number == 0) {
        fields.setWakeLock(&wakeLock);
        loadMetadataFields();
    }
    if (threading == Threading::OwnThread)
        startThread();
}

MBMetadataDatabaseStream::~MBMetadataDatabaseStream()
{
    stopThread();
    openDB();
    if (fields.isDirty())
        saveMetadataFields();
    saveMetadataChanges();
    closeDB();
    dataLock.lock();
    std::vector<MBMetadata*> held;
    held.reserve(records.size());
    for (auto& [id, record] : records)
        held.push_back(record);
    records.clear();
    dataLock.unlock();
    for (MBMetadata* record : held) {
        if (record)
            record->release();
    }
    // Nobody hears a message of a store that is going.
    messageLock.lock();
    delete pendingMessage;
    pendingMessage = nullptr;
    messageLock.unlock();
}

void MBMetadataDatabaseStream::notePath(int urlID, const String& path) { paths.insert_or_assign(urlID, path); }

String MBMetadataDatabaseStream::pathOf(int urlID)
{
    dataLock.lock();
    auto found = paths.find(urlID);
    String path = found != paths.end() ? found->second : String();
    dataLock.unlock();
    return path;
}

MBMetadata* MBMetadataDatabaseStream::metadataForURL(int urlID, const String& path)
{
    dataLock.lock();
    notePath(urlID, path);
    auto found = records.find(urlID);
    if (found != records.end() && found->second) {
        MBMetadata* record = found->second;
        record->retain();
        dataLock.unlock();
        return record;
    }
    requestedIDs.insert(urlID);
    dataLock.unlock();
    wakeLock.signal();
    return nullptr;
}

bool MBMetadataDatabaseStream::requireMetadataNow(MBMetadata** out, int urlID, const String& path)
{
    dataLock.lock();
    notePath(urlID, path);
    auto found = records.find(urlID);
    if (found != records.end() && found->second) {
        *out = found->second;
        found->second->retain();
        dataLock.unlock();
        return true;
    }
    dataLock.unlock();

    auto deadline = std::chrono::steady_clock::now()
        + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(MBMetadataDatabase::requireTimeout));
    // One synchronous request at a time in the whole store.
    if (!MBMetadataDatabase::localLock.takeUntil(deadline))
        return false;
    struct TurnGiven {
        ~TurnGiven() { MBMetadataDatabase::localLock.give(); }
    } turnGiven;
    dataLock.lock();
    requiredID = urlID;
    requiredOut = out;
    dataLock.unlock();
    wakeLock.signal();
    std::unique_lock wait(m_requestMutex);
    while (true) {
        bool late = std::chrono::steady_clock::now() >= deadline;
        dataLock.lock();
        bool served = *out != nullptr;
        // Given up under the lock: the shard thread no longer fills `*out` afterwards.
        if (served || late)
            requiredOut = nullptr;
        dataLock.unlock();
        if (served || late)
            return served;
        // The signal may have been taken by a pass that was already past its check.
        m_requestServed.wait_for(wait, requestRecheck);
        wakeLock.signal();
    }
}

void MBMetadataDatabaseStream::requireMetadataNow(const std::map<int, String>& pathsByID)
{
    dataLock.lock();
    urgentIDs.clear();
    for (auto& [urlID, path] : pathsByID) {
        notePath(urlID, path);
        urgentIDs.insert(urlID);
    }
    interruptBatch = true;
    dataLock.unlock();
    wakeLock.signal();
}

void MBMetadataDatabaseStream::setMetadataForURL(int urlID, const String& path, MBMetadata* record)
{
    storeRecord(urlID, path, record, std::nullopt);
}

bool MBMetadataDatabaseStream::replaceMetadataForURL(int urlID, const String& path, MBMetadata* expected, MBMetadata* record)
{
    return storeRecord(urlID, path, record, expected);
}

bool MBMetadataDatabaseStream::storeRecord(int urlID, const String& path, MBMetadata* record,
    std::optional<MBMetadata*> expected)
{
    dataLock.lock();
    notePath(urlID, path);
    // No entry: nothing was stored since the caller read (a read that was not kept, from a
    // damaged chunk, leaves none either).
    if (expected) {
        auto held = records.find(urlID);
        if (held != records.end() && held->second != *expected) {
            dataLock.unlock();
            return false;
        }
    }
    if (record)
        record->retain();
    // Edits given before any record was held go onto the first one stored.
    MBMetadata* given = nullptr;
    if (MBMetadata* edited = record ? withWaitingEdits(urlID, record) : nullptr) {
        given = record;
        record = edited;
    } else if (!record) {
        waitingEdits.erase(urlID);
    }
    MBMetadata*& entry = records[urlID];
    MBMetadata* previous = entry;
    entry = record;
    changedIDs.insert(urlID);
    if (urlID == m_loadingID)
        m_loadingOverridden = true;
    // Announced under the lock: records set from two threads are heard in the order they
    // were stored.
    if (record)
        sendMessage(urlID, record);
    dataLock.unlock();
    if (previous)
        previous->release();
    if (given)
        given->release();
    wakeLock.signal();
    return true;
}

void MBMetadataDatabaseStream::editFields(int urlID, const String& path, const MetadataFieldEdits& edits,
    long long madeAt, ReplacedValues* replaced)
{
    edit(urlID, path, { { { edits, RetainedHandle<ReplacedValues>(replaced) } }, madeAt, std::nullopt });
}

void MBMetadataDatabaseStream::editOrientation(int urlID, const String& path, int orientation)
{
    edit(urlID, path, { {}, 0, orientation });
}

void MBMetadataDatabaseStream::edit(int urlID, const String& path, const WaitingEdits& edits)
{
    dataLock.lock();
    notePath(urlID, path);
    auto held = records.find(urlID);
    MBMetadata* previous = held != records.end() ? held->second : nullptr;
    if (!previous) {
        WaitingEdits& waiting = waitingEdits[urlID];
        waiting.steps.insert(waiting.steps.end(), edits.steps.begin(), edits.steps.end());
        waiting.madeAt = std::max(waiting.madeAt, edits.madeAt);
        if (edits.orientation)
            waiting.orientation = edits.orientation;
        // Not in place of the batch being loaded: other requesters wait for that one.
        urgentIDs.insert(urlID);
        dataLock.unlock();
        wakeLock.signal();
        return;
    }
    putInPlace(urlID, held->second, edits.appliedTo(urlID, *previous));
    dataLock.unlock();
    previous->release();
    wakeLock.signal();
}

MBMetadata* MBMetadataDatabaseStream::WaitingEdits::appliedTo(int urlID, const MBMetadata& record) const
{
    MBMetadata* copy = record.duplicate();
    // One after the other, as they were given: each finds the record as the one before left it.
    for (const Step& step : steps) {
        if (step.written) {
            if (MBMetadata* marked = withWriteNoted(*copy, *step.written, step.writtenAt)) {
                copy->release();
                copy = marked;
            }
            continue;
        }
        if (step.replaced)
            step.replaced->take(*copy, step.edits);
        MBMetadata* edited = copy->withEdits(step.edits, madeAt);
        EditsJournal::editsResolved(urlID, step.edits, *edited);
        copy->release();
        copy = edited;
    }
    if (orientation)
        copy->orientation = *orientation;
    return copy;
}

bool MBMetadataDatabaseStream::WaitingEdits::changesRecord() const
{
    return orientation || std::any_of(steps.begin(), steps.end(), [](const Step& step) { return !step.written; });
}

void MBMetadataDatabaseStream::putInPlace(int urlID, MBMetadata*& held, MBMetadata* copy)
{
    copy->retain();
    held = copy;
    changedIDs.insert(urlID);
    if (urlID == m_loadingID)
        m_loadingOverridden = true;
    sendMessage(urlID, copy);
}

MBMetadata* MBMetadataDatabaseStream::withWaitingEdits(int urlID, MBMetadata* record)
{
    auto waiting = waitingEdits.find(urlID);
    if (waiting == waitingEdits.end())
        return nullptr;
    MBMetadata* edited = waiting->second.appliedTo(urlID, *record);
    edited->retain();
    waitingEdits.erase(waiting);
    changedIDs.insert(urlID);
    return edited;
}

void MBMetadataDatabaseStream::markWritten(int urlID, const String& path, const MetadataFields& written)
{
    long long writtenAt = MBMetadata::fileClockNow();
    dataLock.lock();
    notePath(urlID, path);
    auto entry = records.find(urlID);
    MBMetadata* previous = entry != records.end() ? entry->second : nullptr;
    if (!previous) {
        // After the edits already waiting, before any given later: a later edit keeps its mark.
        waitingEdits[urlID].steps.push_back({ {}, {}, written, writtenAt });
        urgentIDs.insert(urlID);
        dataLock.unlock();
        wakeLock.signal();
        return;
    }
    // Made from the record held now, under the lock: a record stored since the write began is
    // the one that loses the marks, and none stored meanwhile is overwritten.
    MBMetadata* copy = withWriteNoted(*previous, written, writtenAt);
    if (copy)
        putInPlace(urlID, entry->second, copy);
    dataLock.unlock();
    if (!copy)
        return;
    previous->release();
    wakeLock.signal();
}

void MBMetadataDatabaseStream::forgetPath(int urlID, const String& oldPath)
{
    MBMetadata* forgotten = nullptr;
    dataLock.lock();
    leftPaths.push_back(oldPath);
    auto path = paths.find(urlID);
    if (path != paths.end() && path->second == oldPath) {
        paths.erase(path);
        auto record = records.find(urlID);
        if (record != records.end()) {
            forgotten = record->second;
            records.erase(record);
        }
        changedIDs.erase(urlID);
        requestedIDs.erase(urlID);
        urgentIDs.erase(urlID);
        waitingEdits.erase(urlID);
    }
    dataLock.unlock();
    if (forgotten)
        forgotten->release();
    wakeLock.signal();
}

bool MBMetadataDatabaseStream::hasPendingRequest()
{
    dataLock.lock();
    bool pending = requiredOut != nullptr && *requiredOut == nullptr;
    dataLock.unlock();
    return pending;
}

bool MBMetadataDatabaseStream::servePendingRequest()
{
    dataLock.lock();
    bool pending = requiredOut != nullptr && *requiredOut == nullptr;
    int id = requiredID;
    dataLock.unlock();
    if (pending)
        load(id);
    return pending;
}

void MBMetadataDatabaseStream::deliver(int urlID, MBMetadata* record)
{
    dataLock.lock();
    // Queued before the requester is released: a record it stores next is announced after
    // this one, never before. A record stored since this one was read was announced already
    // and stays the last one heard.
    auto entry = records.find(urlID);
    sendMessage(urlID, entry != records.end() && entry->second ? entry->second : record);
    bool requested = requiredOut != nullptr && requiredID == urlID && *requiredOut == nullptr;
    if (requested) {
        record->retain();
        *requiredOut = record;
        requiredOut = nullptr;
    }
    dataLock.unlock();
    if (requested) {
        std::lock_guard guard(m_requestMutex);
        m_requestServed.notify_all();
    }
}

void MBMetadataDatabaseStream::sendMessage(int urlID, MBMetadata* record)
{
    // Taken inside dataLock, never around it. Broadcast under the lock, so that messages are
    // queued in the order they were filled and a listener never sees an older record of a
    // file after a newer one.
    messageLock.lock();
    if (!pendingMessage)
        pendingMessage = new MBMetadataMessage;
    pendingMessage->add(urlID, record);
    if (pendingMessage->urlIDs.size() > size_t(messageCapacity)) {
        m_broadcaster->broadcast(pendingMessage);
        pendingMessage = nullptr;
    }
    messageLock.unlock();
}

void MBMetadataDatabaseStream::flushMessages()
{
    messageLock.lock();
    if (pendingMessage)
        m_broadcaster->broadcast(pendingMessage);
    pendingMessage = nullptr;
    messageLock.unlock();
}

void MBMetadataDatabaseStream::saveMetadataChanges()
{
    dataLock.lock();
    std::vector<int> ids(changedIDs.begin(), changedIDs.end());
    changedIDs.clear();
    std::vector<String> left;
    left.swap(leftPaths);
    dataLock.unlock();
    if (ids.empty() && left.empty())
        return;
    openDB();
    // A shard whose files cannot be opened now keeps its changes for the next pass; a damaged
    // shard keeps its records in memory only and says so in problem().
    if (!stream && !m_damaged) {
        dataLock.lock();
        changedIDs.insert(ids.begin(), ids.end());
        leftPaths.insert(leftPaths.begin(), left.begin(), left.end());
        m_unsavedRecords = int(changedIDs.size());
        dataLock.unlock();
        noteSaveProblem(true);
        return;
    }
    for (const String& path : left)
        removeChunk(path);
    int counter = 0;
    std::vector<int> unsaved;
    for (size_t index = 0; index < ids.size(); ++index) {
        if (!save(ids[index]))
            unsaved.push_back(ids[index]);
        if (counter > savesBeforeReopen) {
            closeDB();
            openDB();
            counter = 0;
        }
        servePendingRequest();
        saveRemaining = float(ids.size() - index - 1) / float(ids.size());
        ++counter;
    }
    if (m_damaged) {
        m_memoryOnlyIDs.insert(unsaved.begin(), unsaved.end());
        m_unsavedRecords = int(m_memoryOnlyIDs.size());
    } else {
        dataLock.lock();
        changedIDs.insert(unsaved.begin(), unsaved.end());
        m_unsavedRecords = unsaved.empty() ? 0 : int(changedIDs.size());
        dataLock.unlock();
    }
    // The header names the chunks just written: it reaches the disk with them, not only when
    // the files close.
    if (stream)
        stream->writeHeader();
    noteSaveProblem(!unsaved.empty() && !m_damaged);
    if (idleTimer.isStopped())
        idleTimer.start();
}

// True when the batch was cut short and work is left.
bool MBMetadataDatabaseStream::loadNextBatch()
{
    dataLock.lock();
    std::vector<int> batch(urgentIDs.begin(), urgentIDs.end());
    urgentIDs.clear();
    interruptBatch = false;
    dataLock.unlock();
    openDB();
    servePendingRequest();
    for (size_t index = 0; index < batch.size(); ++index) {
        servePendingRequest();
        dataLock.lock();
        bool interrupted = interruptBatch;
        dataLock.unlock();
        if (interrupted)
            return true;
        load(batch[index]);
        if (stopRequested())
            return true;
        loadRemaining = float(batch.size() - index - 1) / float(batch.size());
    }
    return false;
}

bool MBMetadataDatabaseStream::loadOneRequested()
{
    if (MBMetadataDatabase::memoryBudgetExhausted())
        return false;
    dataLock.lock();
    bool found = !requestedIDs.empty();
    int id = found ? *requestedIDs.begin() : 0;
    if (found)
        requestedIDs.erase(requestedIDs.begin());
    dataLock.unlock();
    if (!found)
        return false;
    openDB();
    load(id);
    return true;
}

void MBMetadataDatabaseStream::requestCloseForEnd()
{
    if (!m_ownThread) {
        saveAndCloseForEnd();
        return;
    }
    m_closeForEnd.store(true);
    wake();
}

// Everything stored before the request is saved here, whatever the pass before it saw.
void MBMetadataDatabaseStream::saveAndCloseForEnd()
{
    if (fields.isDirty()) {
        openDB();
        saveMetadataFields();
    }
    saveMetadataChanges();
    closeDB();
    idleTimer.stop();
    m_closedForEnd.store(true);
}

void MBMetadataDatabaseStream::threadEntry()
{
    while (!stopRequested()) {
        if (fields.isDirty()) {
            openDB();
            saveMetadataFields();
            idleTimer.restart();
        }
        bool workLeft = loadNextBatch();
        loadRemaining = 0.0f;
        saveMetadataChanges();
        if (m_closeForEnd.exchange(false))
            saveAndCloseForEnd();
        workLeft = loadOneRequested() || workLeft;
        if (idleTimer.isRunning() && idleTimer.elapsed() > secondsBeforeClose) {
            closeDB();
            idleTimer.stop();
        }
        if (stopRequested() || workLeft || hasPendingRequest())
            continue;
        flushMessages();
        wakeLock.waitSignal();
    }
}

} // namespace orvel
