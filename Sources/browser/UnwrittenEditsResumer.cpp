#include "browser/UnwrittenEditsResumer.h"

#include "browser/MBBatchJobStarter.h"
#include "catalog/MediaBrowserFile.h"
#include "catalog/MediaBrowserLibrary.h"
#include "core/List.h"
#include "metadata/LeftUnwrittenEdits.h"
#include "metadata/MBMetadata.h"
#include "metadata/MBMetadataDatabase.h"

namespace orvel {

void UnwrittenEditsResumer::serve(MediaBrowserLibrary* current, View* dialogRoot)
{
    for (int urlID : LeftUnwrittenEdits::take())
        m_waiting.insert(urlID);
    MBBatchJobStarter* starter = MBBatchJobStarter::installed();
    MBMetadataDatabase* store = MBMetadataDatabase::mainDatabase();
    if (m_waiting.empty() || !current || !starter || !store || current->loadState() != LibraryLoaded)
        return;
    // Detached items carrying the records, as the panels hand them to the writer.
    auto* toWrite = new List;
    toWrite->retain();
    current->lock(false);
    for (auto id = m_waiting.begin(); id != m_waiting.end();) {
        auto found = current->items().find(*id);
        if (found == current->items().end()) {
            ++id;
            continue;
        }
        if (MBMetadata* record = store->metadataForURL(*id)) {
            if (!record->unwrittenFields.empty()) {
                auto* detached = new MediaBrowserFile;
                detached->setURL(found->second->url(), false);
                detached->setMetadata(record);
                detached->fileSize = found->second->fileSize;
                toWrite->add(detached);
            }
            record->release();
        }
        id = m_waiting.erase(id);
    }
    current->unlock(false);
    if (toWrite->length() > 0)
        starter->start(MBBatchJobKind::WriteMetadata, dialogRoot, current, *toWrite);
    toWrite->release();
}

} // namespace orvel
