#include "browser/UnwrittenEditsResumer.h"

#include "browser/MBBatchJobStarter.h"
#include "catalog/MediaBrowserFile.h"
#include "catalog/MediaBrowserLibrary.h"
#include "core/List.h"
#include "metadata/EditsJournal.h"
#include "metadata/LeftUnwrittenEdits.h"
#include "metadata/MBMetadata.h"
#include "media/MediaServer.h"
#include "platform/linux/File.h"
#include "platform/linux/Workspace.h"
#include "metadata/MBMetadataDatabase.h"

#include <utility>
#include <vector>

namespace orvel {

namespace {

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
            bool unwritten = !record->unwrittenFields.empty();
            if (unwritten && LeftUnwrittenEdits::fileIsNewer(*record, found->second->url())) {
                record->retain();
                overtaken.emplace_back(*id, record);
            } else if (unwritten) {
                toWrite->add(detachedWith(*found->second, record));
            }
            record->release();
            long long madeAt = 0;
            std::vector<MetadataFieldEdits> steps = store->editsWaitingForFileValues(*id, madeAt);
            for (size_t step = 0; step < steps.size(); ++step) {
                if (waitingSteps.size() <= step) {
                    waitingSteps.push_back(new List);
                    waitingSteps.back()->retain();
                }
                MBMetadata* alone = MBMetadata::editsAlone(steps[step], madeAt);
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
