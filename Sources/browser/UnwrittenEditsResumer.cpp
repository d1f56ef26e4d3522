#include "browser/UnwrittenEditsResumer.h"

#include "browser/MBBatchJobStarter.h"
#include "catalog/MediaBrowserFile.h"
#include "catalog/MediaBrowserLibrary.h"
#include "core/List.h"
#include "media/EditsJournalReplay.h"
#include "metadata/EditFields.h"
#include "metadata/EditsJournal.h"
#include "metadata/LeftUnwrittenEdits.h"
#include "metadata/MBMetadata.h"
#include "media/MediaServer.h"
#include "platform/linux/File.h"
#include "platform/linux/Workspace.h"
#include "metadata/MBMetadataDatabase.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace orvel {

namespace {

// The edits of a step, and when they were made.
using Step = std::pair<MetadataFieldEdits, long long>;

// What goes into the file as it is, in its order, for the writer to take on what the file holds:
// the steps waiting for the file's values, or those a start gave back to a file with marked edits
// that its record took on them.
std::vector<Step> stepsToWrite(MBMetadataDatabase& store, int urlID)
{
    std::vector<Step> steps = EditsJournalReplay::takeEditsOfMarkedFile(urlID);
    long long madeAt = 0;
    std::vector<MetadataFieldEdits> waiting = store.editsWaitingForFileValues(urlID, madeAt);
    if (waiting.empty())
        return steps;
    steps.clear();
    for (MetadataFieldEdits& edits : waiting)
        steps.emplace_back(std::move(edits), madeAt);
    return steps;
}

// The record's copy without the marks of the fields the steps carry; null when no mark is left.
MBMetadata* withoutFieldsOf(const MBMetadata& record, const std::vector<Step>& steps)
{
    MBMetadata* rest = record.duplicate();
    for (const auto& [edits, madeAt] : steps)
        for (const auto& [field, value] : edits) {
            int target = EditFields::fieldOf(field);
            rest->unwrittenFields.erase(target ? target : field);
        }
    if (!rest->unwrittenFields.empty()) {
        rest->retain();
        return rest;
    }
    rest->release();
    return nullptr;
}

// A detached item carrying the record, as the panels hand them to the writer.
MediaBrowserFile* detachedWith(const MediaBrowserFile& item, MBMetadata* record)
{
    auto* detached = new MediaBrowserFile;
    detached->setURL(item.url(), false);
    detached->setMetadata(record);
    detached->fileSize = item.fileSize;
    return detached;
}

} // namespace

void UnwrittenEditsResumer::serve(MediaBrowserLibrary* current, View* dialogRoot)
{
    for (int urlID : LeftUnwrittenEdits::take())
        m_waiting.insert(urlID);
    MBBatchJobStarter* starter = MBBatchJobStarter::installed();
    MBMetadataDatabase* store = MBMetadataDatabase::mainDatabase();
    if (m_waiting.empty() || !current || !starter || !store || current->loadState() != LibraryLoaded)
        return;
    auto* toWrite = new List;
    toWrite->retain();
    // The steps waiting for a file's own values, by their place: each goes to the file as it
    // is, in a job after the one before, for the writer to take on what the file holds.
    std::vector<List*> waitingSteps;
    // Edits that a later change of the file by another program has overtaken.
    std::vector<std::pair<int, MBMetadata*>> overtaken;
    current->lock(false);
    for (auto id = m_waiting.begin(); id != m_waiting.end();) {
        auto found = current->items().find(*id);
        if (found == current->items().end()) {
            ++id;
            continue;
        }
        // A file that is away keeps its edits for the day it is found: the search for missing
        // files writes them then.
        bool away = !File::exists(withoutImageSequenceComponent(found->second->url()));
        MBMetadata* record = away ? nullptr : store->metadataForURL(*id);
        // Asked for now, the record comes with a later tick.
        if (!away && !record) {
            ++id;
            continue;
        }
        if (record) {
            std::vector<Step> steps = stepsToWrite(*store, *id);
            bool unwritten = !record->unwrittenFields.empty() || !steps.empty();
            long long since = record->unwrittenSince;
            for (const auto& [edits, madeAt] : steps)
                since = std::max(since, madeAt);
            if (unwritten && LeftUnwrittenEdits::fileIsNewer(since, found->second->url())) {
                record->retain();
                overtaken.emplace_back(*id, record);
                steps.clear();
            } else if (MBMetadata* rest = withoutFieldsOf(*record, steps)) {
                // The fields the steps carry are written by them, in their order, not whole.
                toWrite->add(detachedWith(*found->second, rest));
                rest->release();
            }
            record->release();
            for (size_t step = 0; step < steps.size(); ++step) {
                if (waitingSteps.size() <= step) {
                    waitingSteps.push_back(new List);
                    waitingSteps.back()->retain();
                }
                MBMetadata* alone = MBMetadata::editsAlone(steps[step].first, steps[step].second);
                alone->retain();
                waitingSteps[step]->add(detachedWith(*found->second, alone));
                alone->release();
            }
        }
        id = m_waiting.erase(id);
    }
    current->unlock(false);
    for (auto& [urlID, record] : overtaken) {
        // The file's values win: the edits are no longer to be written, and the file is read
        // again so that its values come into the record.
        MBMetadata* kept = record->duplicate();
        kept->unwrittenFields.clear();
        kept->unwrittenSince = 0;
        store->dropEditsWaitingForFileValues(urlID);
        store->setMetadataForURL(urlID, kept);
        EditsJournal::overtaken(urlID);
        record->release();
        MediaServer::server()->reloadMedia(urlID, false, true);
    }
    if (toWrite->length() > 0)
        starter->start(MBBatchJobKind::WriteMetadata, dialogRoot, current, *toWrite);
    toWrite->release();
    for (List* step : waitingSteps) {
        starter->start(MBBatchJobKind::WriteMetadata, dialogRoot, current, *step);
        step->release();
    }
}

} // namespace orvel
