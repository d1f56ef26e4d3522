// A shard's two files: opening and closing them, and the chunks that hold the records and
// the field table.
#include "metadata/MBMetadataDatabaseStream.h"

#include "core/Data.h"
#include "core/FSSideHeaderFile.h"
#include "core/FormattedStream.h"
#include "metadata/KeywordKeys.h"
#include "metadata/LeftUnwrittenEdits.h"
#include "metadata/MBMetadata.h"
#include "platform/linux/File.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <vector>

namespace orvel {

namespace {

// Once per process: the first shard that opens its file pulls it into the system's cache.
std::atomic<bool> cacheForced { false };

constexpr long long framingSize = 8;

void warmSystemCache(File& file)
{
    long long count = std::min(file.size(), MBMetadataDatabaseStream::cacheWarmingBytes);
    if (count > 0) {
        std::vector<uint8_t> scratch(static_cast<size_t>(count));
        file.read(scratch.data(), count);
    }
    file.setPosition(0, StreamFromStart);
}

// A container whose header side file is gone but which holds chunks: its chunks can no longer
// be found, and a new header would let new chunks overwrite them. Such a file is kept under
// another name and the shard starts afresh.
String keepUnindexedFile(const String& path)
{
    for (int attempt = 1; attempt < 1000; ++attempt) {
        String kept((path.asCString() + ".unindexed" + (attempt > 1 ? std::to_string(attempt) : "")).c_str());
        if (!File::exists(kept) && File::moveFile(path, kept))
            return kept;
    }
    return String();
}

uint32_t readMark(Stream& stream)
{
    unsigned int mark = 0;
    stream >> mark;
    return mark;
}

} // namespace

MBMetadataDatabaseStream::ProblemKind MBMetadataDatabaseStream::problemKind()
{
    m_problemLock.lock();
    ProblemKind kind = m_problemKind;
    m_problemLock.unlock();
    return kind;
}

std::string MBMetadataDatabaseStream::problem()
{
    m_problemLock.lock();
    std::string text = m_problem;
    m_problemLock.unlock();
    return text;
}

// `why` is a copy: it may come from the container deleted here.
void MBMetadataDatabaseStream::refuseFiles(std::string why)
{
    delete stream;
    stream = nullptr;
    delete file;
    file = nullptr;
    m_damaged = true;
    std::string text = "the metadata file " + dbPath.asCString() + " is not used: " + why;
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
    m_problemLock.lock();
    m_problem = text;
    m_problemKind = ProblemKind::damaged;
    m_problemLock.unlock();
}

void MBMetadataDatabaseStream::openDB()
{
    if (stream || m_damaged)
        return;
    FSSideHeaderFile side(headerPath);
    side.restoreInterruptedSave();
    bool hasHeader = File::exists(headerPath);
    if (!hasHeader && File::fileSize(dbPath) > FormattedStream::firstChunkByte) {
        String kept = keepUnindexedFile(dbPath);
        if (kept.isEmpty()) {
            refuseFiles("its header file " + headerPath.asCString() + " is missing");
            return;
        }
        std::printf("the metadata file %s had no header file; it is kept as %s\n", dbPath.asCString().c_str(),
            kept.asCString().c_str());
        std::fflush(stdout);
    }
    if (hasHeader) {
        Data header;
        long long dataEnd = 0;
        if (!side.read(header, dataEnd)) {
            refuseFiles("its header file " + headerPath.asCString() + " is damaged");
            return;
        }
    }

    file = new File;
    if (!file->open(dbPath, FileReadWrite, true, false)) {
        // Tried again at the next need.
        delete file;
        file = nullptr;
        return;
    }
    file->setBufferSize(0);
    if (!cacheForced.exchange(true))
        warmSystemCache(*file);
    file->setPosition(0, StreamFromStart);
    stream = new FormattedStream(file, headerPath);
    if (stream->refusesWrites()) {
        refuseFiles(stream->loadProblem());
        return;
    }
    stream->mode = StreamModeBinary;
}

void MBMetadataDatabaseStream::closeDB()
{
    if (stream && !stream->saveProblem().empty())
        std::printf("the metadata file %s: %s\n", dbPath.asCString().c_str(), stream->saveProblem().c_str());
    // Deleting the container writes its header.
    delete stream;
    stream = nullptr;
    delete file;
    file = nullptr;
}

bool MBMetadataDatabaseStream::openChunkForSaveBegin(uint32_t type, const String& name)
{
    if (!stream)
        return false;
    int32_t id = -1;
    stream->openChunk(type, name, &id);
    if (id < 0)
        return false;
    stream->setSize(0);
    stream->setPosition(0, StreamFromStart);
    stream->clearFailure();
    *stream << (unsigned int)chunkStartMark;
    return true;
}

bool MBMetadataDatabaseStream::openChunkForSaveEnd()
{
    *stream << (unsigned int)chunkEndMark;
    stream->closeChunk();
    return true;
}

bool MBMetadataDatabaseStream::openValidateChunk(uint32_t type, const String& name)
{
    if (!stream)
        return false;
    FSChunkTypeNode* node = stream->getChunkTypeNode(type);
    FSChunk* chunk = node ? stream->getChunk(node, name) : nullptr;
    if (!chunk)
        return false;
    stream->openChunk(type, chunk->id);
    stream->clearFailure();
    long long size = stream->size();
    if (size < framingSize)
        return false;
    stream->setPosition(0, StreamFromStart);
    uint32_t start = readMark(*stream);
    stream->setPosition(size - 4, StreamFromStart);
    uint32_t end = readMark(*stream);
    if (stream->hasFailed() || start != chunkStartMark || end != chunkEndMark)
        return false;
    stream->setPosition(4, StreamFromStart);
    return true;
}

MBMetadataDatabaseStream::ReadOutcome MBMetadataDatabaseStream::readRecord(int urlID)
{
    ReadOutcome outcome;
    outcome.record = new MBMetadata;
    outcome.record->retain();
    String path = pathOf(urlID);
    if (path.isEmpty() || !openValidateChunk(metadataChunkType, path)) {
        outcome.complete = true;
        outcome.withoutFileValues = true;
        return outcome;
    }
    // Only the payload counts: the end mark must not be taken for values.
    Stream& in = *stream;
    long long payloadEnd = in.size() - 4;
    MBMetadata& record = *outcome.record;
    int count = 0;
    in >> count;
    bool sound = !in.hasFailed() && count >= 0;
    for (int index = 0; sound && index < count; ++index) {
        int id = 0;
        String value;
        in >> id;
        in >> value;
        sound = !in.hasFailed() && in.position() <= payloadEnd;
        if (sound)
            record.fields[id] = MBMetadata::stringToKey(value);
    }
    if (sound) {
        in >> count;
        sound = !in.hasFailed() && count >= 0;
    }
    for (int index = 0; sound && index < count; ++index) {
        String word;
        in >> word;
        sound = !in.hasFailed() && in.position() <= payloadEnd;
        if (sound)
            record.keywords.insert(KeywordKeys::stringToKey(word));
    }
    if (sound) {
        int orientation = 0;
        in >> orientation;
        sound = !in.hasFailed() && in.position() <= payloadEnd;
        if (sound)
            record.orientation = orientation;
    }
    // The fields not written into the file yet follow in records written since they were kept;
    // older records end at the orientation.
    if (sound && in.position() < payloadEnd) {
        in >> count;
        sound = !in.hasFailed() && count >= 0 && in.position() <= payloadEnd;
        for (int index = 0; sound && index < count; ++index) {
            int id = 0;
            in >> id;
            sound = !in.hasFailed() && in.position() <= payloadEnd;
            if (sound)
                record.unwrittenFields.insert(id);
        }
        // Their time follows in records written since it was kept.
        if (sound && in.position() < payloadEnd) {
            long long since = 0;
            in >> since;
            sound = !in.hasFailed() && in.position() <= payloadEnd;
            if (sound)
                record.unwrittenSince = since;
        }
        // Then, in records saved without the file's values, a mark that says so.
        if (sound && in.position() < payloadEnd) {
            int marks = 0;
            in >> marks;
            sound = !in.hasFailed() && in.position() <= payloadEnd;
            outcome.withoutFileValues = sound && (marks & withoutFileValuesMark);
        }
    }
    stream->closeChunk();
    // What a damaged chunk gives is not the file's values.
    outcome.withoutFileValues = outcome.withoutFileValues || !sound;
    if (!sound) {
        std::printf("Corrupted metadata\n");
        std::fflush(stdout);
    }
    outcome.complete = sound;
    return outcome;
}

void MBMetadataDatabaseStream::enterLoadedRecord(int urlID, const ReadOutcome& outcome)
{
    MBMetadata* delivered = outcome.record;
    MBMetadata* dropped = nullptr;
    MBMetadata* replaced = nullptr;
    dataLock.lock();
    dropIdleWriteMarks(urlID, outcome);
    if (m_loadingOverridden) {
        // Set while the chunk was read: that record is newer than the file.
        MBMetadata* current = records[urlID];
        if (current) {
            current->retain();
            dropped = delivered;
            delivered = current;
        }
    } else if (outcome.complete || waitingEdits.contains(urlID)) {
        MBMetadata*& entry = records[urlID];
        replaced = entry;
        // Read from the file, not set in this run: edits that an earlier run did not write.
        if (!delivered->unwrittenFields.empty())
            LeftUnwrittenEdits::note(urlID);
        if (outcome.withoutFileValues)
            m_withoutFileValues.insert(urlID);
        else
            m_withoutFileValues.erase(urlID);
        // Edits given while it was read are newer than what the read brings. A damaged chunk
        // takes them on what it gave, as a requester that waited for it would have made it.
        if (MBMetadata* edited = withWaitingEdits(urlID, delivered)) {
            dropped = delivered;
            delivered = edited;
        }
        entry = delivered;
        delivered->retain();
    }
    m_loadingID = 0;
    m_loadingOverridden = false;
    dataLock.unlock();
    if (replaced)
        replaced->release();
    if (dropped)
        dropped->release();
    deliver(urlID, delivered);
    delivered->release();
}

void MBMetadataDatabaseStream::dropIdleWriteMarks(int urlID, const ReadOutcome& outcome)
{
    auto waiting = waitingEdits.find(urlID);
    // Written marks alone change nothing in a record without marks, and make none of a damaged
    // read.
    if (waiting != waitingEdits.end() && !waiting->second.changesRecord()
        && (!outcome.complete || outcome.record->unwrittenFields.empty()))
        waitingEdits.erase(waiting);
}

void MBMetadataDatabaseStream::load(int urlID)
{
    dataLock.lock();
    auto found = records.find(urlID);
    if (found != records.end() && found->second) {
        MBMetadata* record = found->second;
        record->retain();
        dataLock.unlock();
        deliver(urlID, record);
        record->release();
        return;
    }
    // A removal not saved yet: the chunk still on disk is already gone for the file.
    bool removalPending = found != records.end() && changedIDs.contains(urlID);
    m_loadingID = urlID;
    m_loadingOverridden = false;
    dataLock.unlock();

    ReadOutcome outcome;
    if (removalPending) {
        outcome.record = new MBMetadata;
        outcome.record->retain();
        outcome.complete = true;
        outcome.withoutFileValues = true;
    } else {
        outcome = readRecord(urlID);
    }
    enterLoadedRecord(urlID, outcome);
}

bool MBMetadataDatabaseStream::writeRecord(const MBMetadata& record, const String& path, bool withoutFileValues)
{
    if (!openChunkForSaveBegin(metadataChunkType, path))
        return false;
    Stream& out = *stream;
    out << int(record.fields.size());
    for (const auto& [id, key] : record.fields) {
        out << id;
        out << MBMetadata::keyToString(key);
    }
    out << int(record.keywords.size());
    for (int key : record.keywords)
        out << KeywordKeys::keyToString(key);
    // An orientation alone is no content.
    out << (record.isEmpty() ? 0 : record.orientation);
    if (!record.unwrittenFields.empty() || withoutFileValues) {
        out << int(record.unwrittenFields.size());
        for (int id : record.unwrittenFields)
            out << id;
        out << record.unwrittenSince;
    }
    if (withoutFileValues)
        out << int(withoutFileValuesMark);
    bool written = !out.hasFailed();
    openChunkForSaveEnd();
    return written && !stream->hasFailed();
}

void MBMetadataDatabaseStream::removeChunk(const String& path)
{
    if (!stream)
        return;
    FSChunkTypeNode* node = stream->getChunkTypeNode(metadataChunkType);
    FSChunk* chunk = node ? stream->getChunk(node, path) : nullptr;
    if (chunk)
        stream->deleteChunk(metadataChunkType, chunk->id);
}

bool MBMetadataDatabaseStream::save(int urlID)
{
    dataLock.lock();
    auto found = records.find(urlID);
    if (found == records.end()) {
        dataLock.unlock();
        return true;
    }
    // Records are read-only once stored, so holding one is as good as a private copy.
    MBMetadata* record = found->second;
    if (record)
        record->retain();
    bool withoutFileValues = m_withoutFileValues.contains(urlID);
    dataLock.unlock();
    String path = pathOf(urlID);
    bool saved = true;
    // An id the media server never named has no chunk to write or remove.
    if (!path.isEmpty()) {
        if (!stream)
            saved = false;
        // An empty record of the file's values is kept: the next run knows the file was read.
        else if (!record || (record->isEmpty() && withoutFileValues))
            removeChunk(path);
        else
            saved = writeRecord(*record, path, withoutFileValues);
    }
    if (record)
        record->release();
    return saved;
}

void MBMetadataDatabaseStream::noteSaveProblem(bool failed)
{
    // A damaged shard's own problem stays the one reported.
    if (failed == m_saveFailed || m_damaged)
        return;
    m_saveFailed = failed;
    std::string text = failed ? "the metadata file " + dbPath.asCString() + " cannot be written; its changes are kept and tried again"
                              : std::string();
    if (failed) {
        std::printf("%s\n", text.c_str());
        std::fflush(stdout);
    }
    m_problemLock.lock();
    m_problem = text;
    m_problemKind = failed ? ProblemKind::notWritten : ProblemKind::none;
    m_problemLock.unlock();
}

void MBMetadataDatabaseStream::loadMetadataFields()
{
    if (!stream)
        return;
    fields.setDefaultMetadataFields();
    if (!openValidateChunk(fieldsChunkType, String("0")))
        return;
    if (!fields.readStoredFields(*stream)) {
        std::printf("Corrupted metadata\n");
        std::fflush(stdout);
    }
    stream->closeChunk();
}

void MBMetadataDatabaseStream::saveMetadataFields()
{
    if (!openChunkForSaveBegin(fieldsChunkType, String("0"))) {
        // Nothing can be written now: the table counts as saved, as its changes would be lost
        // with a closed shard anyway.
        Data scratch;
        scratch.mode = StreamModeBinary;
        fields.writeFields(scratch);
        return;
    }
    fields.writeFields(*stream);
    openChunkForSaveEnd();
    // Named at once like the records: a field table written into a shard that no record named
    // since left, after a kill, a container without its header, set aside at the next start.
    nameWrittenChunks();
}

} // namespace orvel
