#include "catalog/MBImportPathThread.h"

#include "core/Preferences.h"
#include "catalog/AddedItemsRecord.h"
#include "catalog/FileMapAdditions.h"
#include "catalog/FolderEntry.h"
#include "catalog/MediaBrowserFile.h"
#include "catalog/MediaBrowserGroup.h"
#include "catalog/MediaBrowserLibrary.h"
#include "core/Dictionary.h"
#include "core/List.h"
#include "core/Thread.h"
#include "media/Media.h"
#include "media/MediaPreview.h"
#include "media/MediaPreviewCache.h"
#include "media/MediaServer.h"
#include "platform/linux/Language.h"

#include <map>
#include <memory>

namespace orvel {

namespace {

constexpr int untitledNameSlot = 407;
// Preview wanted and preview only; a file never imported is also checked again.
constexpr int knownMediaFlags = 17;
constexpr int notImportedMediaFlags = 21;

void askPreviewCache(const String& url)
{
    if (MediaPreviewCache* cache = MediaServer::server()->previewCache())
        if (MediaPreview* preview = cache->findPreview(url))
            preview->release();
}

} // namespace

MediaBrowserGroup* MBImportPathThread::contentGroupFor(MediaBrowserGroup* group)
{
    for (MediaBrowserGroup* subgroup : group->subgroups)
        if (itsCreatedGroups.count(subgroup))
            return subgroup;
    auto* content = new MediaBrowserGroup(itsLibrary, group);
    content->name = (itsImportFlags & nameContentGroupUntitled) ? tableText(untitledNameSlot) : contentGroupName(group->name);
    content->retain();
    itsCreatedGroups.insert(content);
    group->appendSubgroup(content);
    recordNewGroup(group, content);
    return content;
}

void MBImportPathThread::recordAddedItem(MediaBrowserGroup* destination, int urlID)
{
    if (itsNewClipList)
        itsNewClipList->add(destination, urlID);
}

void MBImportPathThread::emptyLastImport()
{
    FilesByURLID taken;
    taken.swap(itsLibrary->itsLastImportFiles());
    for (auto& [urlID, item] : taken) {
        --item->nGroup;
        item->release();
    }
}

void MBImportPathThread::flushFlatList(FlatList& flatList)
{
    if (shouldStop() || flatList.empty())
        return;
    for (auto& pair : flatList)
        if (auto* item = dynamic_cast<MediaBrowserFile*>(pair.first))
            item->urlID();

    MediaBrowserGroup* root = itsLibrary->rootGroup();
    bool lastImportReset = false;
    bool added = false;
    itsLibrary->lock(true);
    // An undo that came meanwhile has already taken back what was recorded: nothing more goes in.
    if (itsCancelled.load()) {
        itsLibrary->unlock(true);
        return;
    }
    // Each map takes the flush's items in one merge at the end: a drop of many items on a large
    // group stays linear. Until then the additions answer for the maps.
    std::map<FilesByURLID*, std::unique_ptr<FileMapAdditions>> additions;
    auto pending = [&additions](FilesByURLID& map) -> FileMapAdditions& {
        auto& slot = additions[&map];
        if (!slot)
            slot = std::make_unique<FileMapAdditions>(map);
        return *slot;
    };
    for (size_t index = 0; index < flatList.size();) {
        auto* item = static_cast<MediaBrowserFile*>(flatList[index].first);
        MediaBrowserGroup* group = flatList[index].second;
        int urlID = item->urlID();
        MediaBrowserGroup* destination = group;
        // A mirror holds its folder's files itself, beside any group of the user's it keeps.
        bool splits = group != root && group->type != DISKGROUP && !group->subgroups.empty();
        if (splits && !pending(group->files()).holds(urlID))
            destination = contentGroupFor(group);
        // The content group is checked too: the same file twice in one drop on a group with
        // subgroups would otherwise be counted twice.
        bool held = pending(group->files()).holds(urlID) || pending(destination->files()).holds(urlID);
        // A mirror follows its folder: a file deleted since the walk took it is no item of it.
        // The folder's report of the deletion may have come before this flush, and none follows.
        bool leftMirror = group->type == DISKGROUP && FolderEntry::kindOf(item->url()) != FolderEntry::Kind::other;
        if (held || leftMirror) {
            item->release();
            group->release();
            flatList.erase(flatList.begin() + std::ptrdiff_t(index));
            continue;
        }

        bool newToCatalogue = !itsLibrary->items().count(urlID);
        MediaBrowserFile* owned = itsLibrary->subscribeFile(item, false);
        if (destination == root) {
            --owned->nGroup;
        } else {
            owned->retain();
            pending(destination->files()).add(urlID, owned);
        }
        recordAddedItem(destination, urlID);
        added = true;

        if (newToCatalogue) {
            if (!itsLastImportUpdated && !(itsImportFlags & leaveLastImportAlone)) {
                itsLastImportUpdated = true;
                if (Preferences::stringValue(String("MBLastImportClearMode"), String("auto")) == String("auto")) {
                    // What this flush gave the last import goes with the rest.
                    if (auto given = additions.find(&itsLibrary->itsLastImportFiles()); given != additions.end())
                        given->second->commit();
                    emptyLastImport();
                }
                lastImportReset = true;
            }
            recordAddedItem(nullptr, urlID);
            if (!(itsImportFlags & leaveLastImportAlone)) {
                ++owned->nGroup;
                owned->retain();
                pending(itsLibrary->itsLastImportFiles()).add(urlID, owned);
            }
            // Until the media server answers, its kind is not known, not "Not Imported".
            if (owned->mediaType == MediaTypeNotImported)
                owned->firstReadPending = true;
            askPreviewCache(owned->url());
        }
        ++index;
    }
    additions.clear();
    itsLibrary->unlock(true);
    if (added)
        itsLibrary->setDirty();

    if (lastImportReset)
        itsLibrary->notifyLastImportCleared();
    itsLibrary->notifyGroupModified(itsGroup);
    askMediaAndRefresh(flatList);
}

void MBImportPathThread::askMediaAndRefresh(FlatList& flatList)
{
    FlatList pairs;
    pairs.swap(flatList);
    for (auto& [object, group] : pairs) {
        auto* item = static_cast<MediaBrowserFile*>(object);
        // Under the catalogue's lock: an arriving preview gives the item its kind meanwhile.
        itsLibrary->lock(false);
        bool notImported = item->mediaType == MediaTypeNotImported;
        itsLibrary->unlock(false);
        int flags = notImported ? notImportedMediaFlags : knownMediaFlags;
        if (Media* media = MediaServer::server()->getMedia(item->urlID(), flags))
            media->release();
        itsLibrary->notifyGroupRefresh(group);
        group->release();
        object->release();
        Thread::sleep(0.001);
    }
}

} // namespace orvel
