// A shard's queues, its thread and its announcements. The files come in
// MBMetadataDatabaseStreamFile.cpp.
#include "metadata/MBMetadataDatabaseStream.h"

#include "core/Broadcaster.h"
#include "core/FormattedStream.h"
#include "metadata/EditFields.h"
#include "metadata/EditsJournal.h"
#include "metadata/KeywordListEdit.h"
#include "metadata/MBMetadata.h"
#include "metadata/MBMetadataDatabase.h"
#include "metadata/MBMetadataMessage.h"
#include "metadata/RatingEdit.h"
#include "metadata/ValuesBeforeEdit.h"

#include <algorithm>
#include <chrono>
#include <deque>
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

// An edit resolved by what each holder has: the words of a keyword list, a marked rating.
bool carriesMarkedEdit(const MetadataFieldEdits& edits)
{
    return std::any_of(edits.begin(), edits.end(), [](const auto& edit) { return EditFields::fieldOf(edit.first) != 0; });
}

// A write that took the step on the file names each marked edit's text and what its field became,
// and the value of each other field it wrote.
bool wroteStep(const MetadataFieldEdits& edits, const MetadataFields& written)
{
    bool wrote = false;
    for (const auto& [field, text] : edits) {
        int target = EditFields::fieldOf(field);
        auto edit = written.find(field);
        if (!target && edit == written.end())
            continue;
        long long key = text ? MBMetadata::stringToKey(*text) : 0;
        if (edit == written.end() || edit->second != key || (target && !written.contains(target)))
            return false;
        wrote = true;
    }
    return wrote;
}

// The record holds the file's values now: before each marked edit it held what the file held.
void recordTakesFileNotes(const MetadataFieldEdits& edits)
{
    for (const auto& [field, text] : edits) {
        if (!EditFields::fieldOf(field))
            continue;
        auto [mark, undone] = EditFields::marksOf(field, text.value_or(String()));
        for (const String& each : { mark, undone })
            if (!each.isEmpty())
                ValuesBeforeEdit::ofMark(each)->recordTakesFileNotes();
    }
}

void replaceCopy(MBMetadata*& copy, MBMetadata* changed)
{
    if (!changed)
        return;
    copy->release();
    copy = changed;
}

void takeEdits(int urlID, MBMetadata*& copy, const MetadataFieldEdits& edits, ReplacedValues* replaced, long long madeAt)
{
    if (replaced)
        replaced->take(*copy, edits);
    MBMetadata* edited = copy->withEdits(edits, madeAt);
    EditsJournal::editsResolved(urlID, edits, *edited);
    replaceCopy(copy, edited);
}

// What the panels show of a step waiting for the file's values: its words added and removed, its
// rating, its other fields, with no holder's note and nothing marked for a write. An undo shows
// nothing until the file's values come. False when the record shows it already.
bool showWaitingStep(MBMetadata*& copy, const MetadataFieldEdits& edits, long long madeAt)
{
    MetadataFieldEdits shown;
    for (const auto& [field, text] : edits) {
        int target = EditFields::fieldOf(field);
        String given = text.value_or(String());
        if (!target) {
            shown.emplace(field, text);
        } else if (!EditFields::undoneMarkOf(field, given).isEmpty()) {
            continue;
        } else if (KeywordListEdit::isListField(target)) {
            KeywordListEdit edit = KeywordListEdit::ofText(given);
            shown[field] = KeywordListEdit { edit.added, edit.removed }.text();
        } else if (std::optional<String> rating = RatingEdit::ofText(given).value) {
            shown[target] = rating;
        }
    }
    if (shown.empty())
        return false;
    MBMetadata* edited = copy->withEdits(shown, madeAt);
    edited->unwrittenFields = copy->unwrittenFields;
    edited->unwrittenSince = copy->unwrittenSince;
    bool changed = edited->fields != copy->fields || edited->keywords != copy->keywords;
    replaceCopy(copy, edited);
    return changed;
}

// A step the writer took on the file: its marked edits' fields hold what the file's became, its
// other fields go on as edits the write holds.
void takeWrittenStep(int urlID, MBMetadata*& copy, const MetadataFieldEdits& edits, ReplacedValues* replaced,
    const MetadataFields& written, long long writtenAt, long long madeAt)
{
    recordTakesFileNotes(edits);
    if (replaced)
        replaced->take(*copy, edits);
    MetadataFieldEdits others;
    bool keywords = false;
    for (const auto& [field, text] : edits) {
        int target = EditFields::fieldOf(field);
        if (!target) {
            others.emplace(field, text);
            continue;
        }
        long long key = written.at(target);
        if (key)
            copy->fields[target] = key;
        else
            copy->fields.erase(target);
        keywords = keywords || KeywordListEdit::isListField(target);
    }
    if (keywords)
        copy->rebuildKeywordsFromTexts();
    if (!others.empty())
        takeEdits(urlID, copy, others, nullptr, madeAt);
    replaceCopy(copy, withWriteNoted(*copy, written, writtenAt));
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
    return storeRecord(urlID, path, record, expected, true);
}

bool MBMetadataDatabaseStream::storeRecord(int urlID, const String& path, MBMetadata* record,
    std::optional<MBMetadata*> expected, bool fromFile)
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
    // Edits given before any record was held go onto the first one stored; those waiting for
    // the file's values, onto the first that holds them.
    MBMetadata* given = nullptr;
    if (MBMetadata* edited = record ? withWaitingEdits(urlID, record, fromFile) : nullptr) {
        given = record;
        record = edited;
    } else if (!record) {
        waitingEdits.erase(urlID);
    }
    if (fromFile || !record)
        m_withoutFileValues.erase(urlID);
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

void MBMetadataDatabaseStream::editFieldsOnFileValues(int urlID, const String& path, const MetadataFieldEdits& edits,
    long long madeAt, bool everyEdit)
{
    edit(urlID, path, { { { edits, {} } }, madeAt, std::nullopt },
        everyEdit ? OnFileValues::everyEdit : OnFileValues::markedEdits);
}

void MBMetadataDatabaseStream::dropEditsWaitingForFileValues(int urlID)
{
    dataLock.lock();
    auto waiting = waitingEdits.find(urlID);
    if (waiting != waitingEdits.end() && waiting->second.untilFileValues) {
        std::erase_if(waiting->second.steps, [](const WaitingEdits::Step& step) { return !step.written; });
        waiting->second.untilFileValues = false;
        if (waiting->second.done())
            waitingEdits.erase(waiting);
    }
    dataLock.unlock();
}

bool MBMetadataDatabaseStream::holdsFileValues(int urlID)
{
    dataLock.lock();
    bool holds = !m_withoutFileValues.contains(urlID);
    dataLock.unlock();
    return holds;
}

std::vector<MetadataFieldEdits> MBMetadataDatabaseStream::editsWaitingForFileValues(int urlID, long long& madeAt)
{
    std::vector<MetadataFieldEdits> edits;
    dataLock.lock();
    auto waiting = waitingEdits.find(urlID);
    if (waiting != waitingEdits.end() && waiting->second.untilFileValues) {
        madeAt = waiting->second.madeAt;
        for (const WaitingEdits::Step& step : waiting->second.steps)
            if (!step.written)
                edits.push_back(step.edits);
    }
    dataLock.unlock();
    return edits;
}

void MBMetadataDatabaseStream::editOrientation(int urlID, const String& path, int orientation)
{
    edit(urlID, path, { {}, 0, orientation });
}

void MBMetadataDatabaseStream::edit(int urlID, const String& path, const WaitingEdits& edits, OnFileValues onFileValues)
{
    dataLock.lock();
    notePath(urlID, path);
    auto held = records.find(urlID);
    MBMetadata* previous = held != records.end() ? held->second : nullptr;
    auto waiting = waitingEdits.find(urlID);
    bool behindOthers = waiting != waitingEdits.end() && waiting->second.untilFileValues;
    bool onFile = onFileValues != OnFileValues::no || m_withoutFileValues.contains(urlID);
    bool everyEdit = onFileValues == OnFileValues::everyEdit;
    bool waitsForFile = onFile && (everyEdit || std::any_of(edits.steps.begin(), edits.steps.end(),
        [](const WaitingEdits::Step& step) { return carriesMarkedEdit(step.edits); }));
    if (!previous || behindOthers || waitsForFile) {
        WaitingEdits& entry = waitingEdits[urlID];
        for (WaitingEdits::Step step : edits.steps) {
            step.waitsWhole = everyEdit;
            entry.steps.push_back(std::move(step));
        }
        entry.madeAt = std::max(entry.madeAt, edits.madeAt);
        if (edits.orientation)
            entry.orientation = edits.orientation;
        entry.untilFileValues = entry.untilFileValues || waitsForFile;
    }
    if (!previous) {
        // Not in place of the batch being loaded: other requesters wait for that one.
        urgentIDs.insert(urlID);
        dataLock.unlock();
        wakeLock.signal();
        return;
    }
    bool replaced = true;
    if (behindOthers || waitsForFile)
        replaced = takeWaitingEdits(urlID, held->second);
    else
        putInPlace(urlID, held->second, WaitingEdits(edits).takenBy(urlID, *previous, valuesHeld(urlID, false)));
    dataLock.unlock();
    if (replaced)
        previous->release();
    wakeLock.signal();
}

MBMetadata* MBMetadataDatabaseStream::WaitingEdits::takenBy(int urlID, const MBMetadata& record, RecordValues values)
{
    bool fromFile = values == RecordValues::theFiles;
    bool waitsForFile = !fromFile && (untilFileValues || values == RecordValues::notTheFiles);
    MBMetadata* copy = record.duplicate();
    std::deque<Step> queue(steps.begin(), steps.end());
    // A marked step waiting for the file's values, and those given after it.
    std::vector<Step> still;
    bool taken = orientation.has_value();
    while (!queue.empty()) {
        Step step = std::move(queue.front());
        queue.pop_front();
        if (!still.empty()) {
            if (step.written && wroteStep(still.front().edits, *step.written)) {
                const Step& front = still.front();
                takeWrittenStep(urlID, copy, front.edits, front.replaced.get(), *step.written, step.writtenAt, madeAt);
                taken = true;
                // Those behind it go on in their order.
                queue.insert(queue.begin(), std::make_move_iterator(still.begin() + 1), std::make_move_iterator(still.end()));
                still.clear();
            } else {
                taken = (!step.written && showWaitingStep(copy, step.edits, madeAt)) || taken;
                still.push_back(std::move(step));
            }
        } else if (step.written) {
            replaceCopy(copy, withWriteNoted(*copy, *step.written, step.writtenAt));
            taken = true;
        } else if (waitsForFile && (step.waitsWhole || carriesMarkedEdit(step.edits))) {
            taken = showWaitingStep(copy, step.edits, madeAt) || taken;
            still.push_back(std::move(step));
        } else {
            if (fromFile)
                recordTakesFileNotes(step.edits);
            takeEdits(urlID, copy, step.edits, step.replaced.get(), madeAt);
            taken = true;
        }
    }
    steps = std::move(still);
    untilFileValues = !steps.empty();
    if (orientation)
        copy->orientation = *orientation;
    orientation.reset();
    if (!taken) {
        copy->release();
        return nullptr;
    }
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

MBMetadata* MBMetadataDatabaseStream::withWaitingEdits(int urlID, MBMetadata* record, bool fromFile)
{
    auto waiting = waitingEdits.find(urlID);
    if (waiting == waitingEdits.end())
        return nullptr;
    MBMetadata* edited = waiting->second.takenBy(urlID, *record, valuesHeld(urlID, fromFile));
    if (waiting->second.done())
        waitingEdits.erase(waiting);
    if (!edited)
        return nullptr;
    edited->retain();
    changedIDs.insert(urlID);
    return edited;
}

MBMetadataDatabaseStream::WaitingEdits::RecordValues MBMetadataDatabaseStream::valuesHeld(int urlID, bool fromFile) const
{
    using Values = WaitingEdits::RecordValues;
    if (fromFile)
        return Values::theFiles;
    return m_withoutFileValues.contains(urlID) ? Values::notTheFiles : Values::asHeld;
}

bool MBMetadataDatabaseStream::takeWaitingEdits(int urlID, MBMetadata*& held)
{
    MBMetadata* edited = withWaitingEdits(urlID, held);
    if (!edited)
        return false;
    putInPlace(urlID, held, edited);
    edited->release();
    return true;
}

void MBMetadataDatabaseStream::markWritten(int urlID, const String& path, const MetadataFields& written)
{
    long long writtenAt = MBMetadata::fileClockNow();
    dataLock.lock();
    notePath(urlID, path);
    auto entry = records.find(urlID);
    MBMetadata* previous = entry != records.end() ? entry->second : nullptr;
    auto waiting = waitingEdits.find(urlID);
    bool behindOthers = waiting != waitingEdits.end() && waiting->second.untilFileValues;
    if (!previous || behindOthers) {
        // After the edits already waiting, before any given later: a later edit keeps its mark.
        // A write of a step waiting for the file's values brings them.
        waitingEdits[urlID].steps.push_back({ {}, {}, written, writtenAt });
        if (previous) {
            bool replaced = takeWaitingEdits(urlID, entry->second);
            dataLock.unlock();
            if (replaced)
                previous->release();
        } else {
            urgentIDs.insert(urlID);
            dataLock.unlock();
        }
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

MBMetadataDatabaseStream::LeftBehind MBMetadataDatabaseStream::forgetPath(int urlID, const String& oldPath)
{
    LeftBehind left;
    dataLock.lock();
    leftPaths.push_back(oldPath);
    auto path = paths.find(urlID);
    if (path != paths.end() && path->second == oldPath) {
        paths.erase(path);
        auto record = records.find(urlID);
        if (record != records.end()) {
            left.record = record->second;
            records.erase(record);
        }
        changedIDs.erase(urlID);
        requestedIDs.erase(urlID);
        urgentIDs.erase(urlID);
        if (auto waiting = waitingEdits.find(urlID); waiting != waitingEdits.end()) {
            left.waiting = std::move(waiting->second);
            waitingEdits.erase(waiting);
        }
        left.withoutFileValues = m_withoutFileValues.erase(urlID) > 0;
    }
    dataLock.unlock();
    wakeLock.signal();
    return left;
}

void MBMetadataDatabaseStream::takeOverMoved(int urlID, const String& newPath, MBMetadata* record, LeftBehind& left)
{
    dataLock.lock();
    notePath(urlID, newPath);
    if (left.waiting) {
        WaitingEdits& entry = waitingEdits[urlID];
        // Those given here since the file's id named its new path are the newer ones.
        entry.steps.insert(entry.steps.begin(), std::make_move_iterator(left.waiting->steps.begin()),
            std::make_move_iterator(left.waiting->steps.end()));
        entry.madeAt = std::max(entry.madeAt, left.waiting->madeAt);
        if (!entry.orientation)
            entry.orientation = left.waiting->orientation;
        entry.untilFileValues = entry.untilFileValues || left.waiting->untilFileValues;
    }
    if (left.withoutFileValues)
        m_withoutFileValues.insert(urlID);
    bool waits = waitingEdits.contains(urlID);
    bool stored = record && (!record->isEmpty() || waits);
    // Without a record the edits wait for the one the new path's read brings.
    if (waits && !stored)
        urgentIDs.insert(urlID);
    dataLock.unlock();
    if (stored) {
        setMetadataForURL(urlID, newPath, record);
    } else {
        if (record) {
            // Nobody's: an empty record is not kept.
            record->retain();
            record->release();
        }
        if (waits)
            wakeLock.signal();
    }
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
    nameWrittenChunks();
    noteSaveProblem(!unsaved.empty() && !m_damaged);
    if (idleTimer.isStopped())
        idleTimer.start();
}

// The header names the chunks just written, so that a killed program finds them; it reaches
// the disk once the run of changes pauses (see syncHeaderWhenQuiet).
void MBMetadataDatabaseStream::nameWrittenChunks()
{
    if (!stream)
        return;
    stream->writeHeaderForNow();
    double now = Timer::timeStamp();
    m_lastSaveTime = now;
    if (m_headerUnsyncedSince < 0)
        m_headerUnsyncedSince = now;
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

// A run of changes (a batch move, a keyword given to thousands of files) comes in one pass of
// the thread after another; the header that names their chunks goes to the disk once, when the
// shard has had no change for a moment, and never later than a bound after the first. True when
// it waited for more work instead.
bool MBMetadataDatabaseStream::syncHeaderWhenQuiet()
{
    if (!stream || !stream->awaitsDiskSave()) {
        m_headerUnsyncedSince = -1;
        return false;
    }
    double now = Timer::timeStamp();
    double due = std::min(m_lastSaveTime + quietSecondsBeforeHeaderSync, m_headerUnsyncedSince + secondsBeforeHeaderSync);
    if (now < due) {
        wakeLock.waitSignal(due - now);
        return true;
    }
    stream->writeHeader();
    m_headerUnsyncedSince = -1;
    return false;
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
        if (syncHeaderWhenQuiet())
            continue;
        wakeLock.waitSignal();
    }
}

} // namespace orvel
