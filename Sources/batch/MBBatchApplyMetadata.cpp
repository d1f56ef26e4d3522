#include "batch/MBBatchApplyMetadata.h"

#include "batch/BatchPaths.h"
#include "batch/FileFailureReasons.h"
#include "batch/MetadataWriteFailures.h"
#include "batch/MediaRelink.h"
#include "catalog/MediaBrowserFile.h"
#include "catalog/MediaBrowserLibrary.h"
#include "core/List.h"
#include "core/Timer.h"
#include "media/AppIntrospect.h"
#include "media/MediaPreviewCache.h"
#include "media/MediaServer.h"
#include "metadata/KeywordListEdit.h"
#include "metadata/LeftUnwrittenEdits.h"
#include "metadata/MBMetadata.h"
#include "metadata/MBMetadataDatabase.h"
#include "metadata/MetadataFieldID.h"
#include "metadata/MetadataFileWriter.h"
#include "metadata/ProgramFileWrites.h"
#include "metadata/RatingEdit.h"
#include "platform/linux/File.h"
#include "platform/linux/Language.h"
#include "platform/linux/Workspace.h"

#include <cerrno>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <set>

namespace orvel {

namespace {

// Metadata write jobs run one after another, in the order they were made: two ratings of one
// file in a row leave it with the second, however the workers' threads get going.
class WriteTurns {
public:
    uint64_t take()
    {
        std::lock_guard hold(m_lock);
        return m_next++;
    }
    void wait(uint64_t turn)
    {
        std::unique_lock hold(m_lock);
        m_turnChanged.wait(hold, [&] { return m_serving == turn; });
    }
    void done()
    {
        std::lock_guard hold(m_lock);
        ++m_serving;
        m_turnChanged.notify_all();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_turnChanged;
    uint64_t m_next { 0 };
    uint64_t m_serving { 0 };
};

WriteTurns& writeTurns()
{
    static WriteTurns* turns = new WriteTurns;
    return *turns;
}

constexpr const char* sequenceNote = "an image sequence takes no metadata into its files";

// Why the file cannot be written, as copies and moves say it; empty when it can.
String whyNotWritable(const String& path)
{
    File probe;
    if (probe.open(path, FileReadWrite, false, false)) {
        probe.close();
        return String();
    }
    int error = errno;
    if (withoutImageSequenceComponent(path) != path)
        return String(sequenceNote);
    String reason = FileFailureReasons::forSystemError(error, path);
    // A path that names a folder opens nothing without an error number.
    return reason.isEmpty() ? FileFailureReasons::forSystemError(EISDIR, path) : reason;
}

// A file that took the other fields but refused some says so: it was written.
std::string reportedReason(const MetadataWriteResult& result)
{
    if (result.where == MetadataWriteResult::Where::File && !result.written.empty())
        return String(localized("written, except what follows: ", "écrit, sauf ce qui suit : ", "geschrieben, außer dem Folgenden: "))
                   .asCString()
            + result.message;
    return result.message;
}

} // namespace

struct MBBatchApplyMetadata::Entry {
    MediaBrowserFile* item;
    // The path the item was made with; the file may have moved since (currentPath).
    String path;
    String volume;
    long long size { 0 };
    bool done { false };
};

const BatchJobLook MBBatchApplyMetadata::look { 450, 227, 302, 39, { 100, 44, 370, 53 }, 146, -1, -1, 5, 53 };

MBBatchApplyMetadata::MBBatchApplyMetadata(View* parent, MediaBrowserLibrary* catalogue, List& items)
    : MBBatchJob(parent, catalogue, items, look)
    , m_turn(writeTurns().take())
{
    // The ids are taken now, while the paths are the files': a file the program moves before
    // its turn is written where it went.
    for (int i = 0; i < this->items->length(); ++i)
        if (auto* item = dynamic_cast<MediaBrowserFile*>(this->items->objectAtPosNoRetain(i)))
            item->urlID();
    startUpdate();
}

MBBatchApplyMetadata::~MBBatchApplyMetadata() = default;

void MBBatchApplyMetadata::startUpdate() { startWorker(); }

void MBBatchApplyMetadata::threadEntry()
{
    m_startTime = Timer::timeStamp();
    std::vector<String> failures;
    // Waiting for another job counts towards the silent time.
    writeTurns().wait(m_turn);
    runBody(failures);
    writeTurns().done();
    commonEnd(failures, m_reasons);
}

void MBBatchApplyMetadata::showWindowAfterSilence()
{
    if (m_shown || Timer::timeStamp() - m_startTime <= silentSeconds)
        return;
    m_shown = true;
    setVisible(true);
}

void MBBatchApplyMetadata::runBody(std::vector<String>& failures)
{
    std::vector<Entry> entries;
    std::set<String, StringLess> taken;
    std::set<String, StringLess> volumes;
    long long total = 0;
    for (int i = 0; i < itemCount(); ++i) {
        ItemFacts facts = factsOfItem(i);
        String key = diskPathOf(facts.path);
        if (!facts.path.isEmpty() && taken.insert(key).second) {
            Entry entry { static_cast<MediaBrowserFile*>(items->objectAtPosNoRetain(i)), facts.path, String(), facts.size };
            File::extractVolumeName(key, entry.volume);
            volumes.insert(entry.volume);
            total += facts.size;
            entries.push_back(std::move(entry));
        }
        if (shouldStop())
            return;
    }

    long long done = 0;
    for (const String& volume : volumes) {
        for (Entry& entry : entries) {
            if (shouldStop())
                return;
            showWindowAfterSilence();
            if (entry.done || entry.volume != volume)
                continue;
            showCurrentFile(entry.path);
            if (!waitForVolume(volume, entry.path))
                return;
            writeEntry(entry, failures);
            done += entry.size;
            showProgress(done, total);
            entry.done = true;
        }
    }
}

String MBBatchApplyMetadata::currentPath(const Entry& entry)
{
    String path = MediaServer::server()->IDtoUrl(entry.item->urlID());
    return path.isEmpty() ? entry.path : path;
}

bool MBBatchApplyMetadata::writeEntry(const Entry& entry, std::vector<String>& failures)
{
    // No move or rename of the file runs while it is written, and one done before is followed.
    std::unique_lock writing(cataloguedFileLock());
    String path = currentPath(entry);
    MBMetadata* record = entry.item->getFileMetadata();
    // An image sequence's path names no file and fails here.
    if (String refusal = whyNotWritable(path); !refusal.isEmpty()) {
        failures.push_back(path);
        m_reasons.push_back(refusal);
        if (record && !record->unwrittenFields.empty())
            MetadataWriteFailures::note(path, refusal);
        return false;
    }
    // Only what the user changed goes into the file: nothing else it holds is touched.
    if (!record || record->unwrittenFields.empty())
        return true;

    MediaPreviewCache* cache = MediaServer::server()->previewCache();
    double stamp = Timer::timeStamp();
    // The cache keeps its previews of the file from being rebuilt while the file changes.
    if (cache)
        cache->urlRelaxModifyLock(path);
    // Once the file is in place its sidecar follows: should the run end between the two, the
    // next start knows the file's change as the program's own, not another program's. Noted
    // with the new file's stamp right before it goes into place, which the rename keeps.
    String action(LeftUnwrittenEdits::writeAction);
    bool noted = false;
    MetadataWriteResult result = MetadataFileWriter::write(path, *record, record->unwrittenFields,
        [&](const std::string& newFile) {
            AppIntrospect::beginAction(
                action, String((path.asCString() + "\n" + LeftUnwrittenEdits::stampOfSystemPath(newFile)).c_str()));
            noted = true;
        });
    if (noted)
        AppIntrospect::finishAction(action);
    // Before the marks are cleared: a read begun before this write must not be taken after.
    ProgramFileWrites::fileWritten(path);
    if (cache)
        cache->urlRelaxModifyUnlock(path, stamp);
    // Before the marks change: the record may be the store's own.
    bool allWritten = std::includes(result.written.begin(), result.written.end(), record->unwrittenFields.begin(),
        record->unwrittenFields.end());
    // Still before any move of the file: a move between the write and its marks took the record
    // to the new path without them, and the edits given after the one written waited for good.
    if (!result.written.empty())
        markWritten(entry.item->urlID(), *record, result);
    if (allWritten)
        MetadataWriteFailures::written(path);
    else
        MetadataWriteFailures::note(path, String(reportedReason(result).c_str()));
    writing.unlock();

    // A file written elsewhere than asked, or not at all, or without some of its fields, is
    // listed with the reason; one written whole is not.
    if (!result.message.empty()) {
        failures.push_back(path);
        m_reasons.push_back(String(reportedReason(result).c_str()));
    }
    if (result.where == MetadataWriteResult::Where::File)
        refreshCatalogueItem(path);
    // What another program wrote meanwhile is shown, not the program's older values; edits that
    // did not reach the file stay marked unwritten and win over the file's values.
    if (result.changedByOthers)
        MediaServer::server()->reloadMedia(entry.item->urlID(), false, true);
    return result.succeeded();
}

void MBBatchApplyMetadata::markWritten(int urlID, const MBMetadata& record, const MetadataWriteResult& result)
{
    MBMetadataDatabase* store = MBMetadataDatabase::mainDatabase();
    if (!store)
        return;
    MetadataFields values;
    for (int id : result.written) {
        auto found = record.fields.find(id);
        values[id] = found == record.fields.end() ? 0 : found->second;
        // A field given as an edit resolved on the file's values holds what the file's became,
        // and the edit itself is done.
        if (auto resolved = result.resolvedEdits.find(id); resolved != result.resolvedEdits.end()) {
            values[id] = resolved->second;
            int editField = id == StaticMetadata_IPTCXapRating ? RatingEdit::editField : KeywordListEdit::editFieldOf(id);
            if (auto edit = record.fields.find(editField); edit != record.fields.end())
                values[edit->first] = edit->second;
        }
    }
    store->markWritten(urlID, values);
}

void MBBatchApplyMetadata::refreshCatalogueItem(const String& path)
{
    library->lock(true);
    int urlID = MediaServer::server()->urlToID(path, false);
    auto found = library->items().find(urlID);
    if (found != library->items().end() && found->second) {
        MediaBrowserFile* item = found->second;
        // The file was replaced by a new one, born now: the item keeps the creation it had.
        Date created;
        Date modified = item->modifDate;
        RacyFileTime look;
        File::dates(path, &created, &modified, &look);
        item->modifDate = modified;
        item->setModificationLook(look);
        item->creationDate = Date::keptCreation(item->creationDate, created);
        // A size that cannot be measured now leaves the one known.
        if (long long size = File::fileSize(path); size >= 0)
            item->fileSize = size;
        item->recutCaptions();
        // The catalogue must keep the new facts: a save that came before this write holds the
        // old ones, which the file's stored preview (patched with the new) would contradict
        // at the next start.
        library->setDirty();
    }
    bool held = found != library->items().end() && found->second;
    library->unlock(true);
    // The panes show the new size and dates at once, not after the next preview.
    if (held)
        library->fileDidChange(path);
}

} // namespace orvel
