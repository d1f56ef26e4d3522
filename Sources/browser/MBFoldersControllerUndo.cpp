/*
 * Replays the folders panel's recorded actions backwards or forwards. processUndoRedo takes the
 * record and its library out of the action and hands both to one handler per kind of action. The
 * handlers change the group tree and the file maps under the catalogue's write lock, keeping the
 * reference counts in step by hand, because the lists and maps hold plain pointers. Refreshing the
 * panel and leaving a level that has vanished wait until that lock is released. A group to fall
 * back to is therefore retained under the lock and given to fallBackToLevel, which releases it.
 */
#include "browser/MBFoldersController.h"

#include "browser/MBPreviewController.h"
#include "browser/MediaBrowser.h"
#include "catalog/AddedItemsRecord.h"
#include "catalog/DirectoryWatcher.h"
#include "catalog/FileMapAdditions.h"
#include "catalog/GetCurrentLibraryAutoRelease.h"
#include "catalog/MediaBrowserFile.h"
#include "catalog/MediaBrowserGroup.h"
#include "catalog/MediaBrowserLibrary.h"
#include "core/Dictionary.h"
#include "core/Integer.h"
#include "core/List.h"
#include "core/RWLockGuards.h"
#include "core/UndoAction.h"
#include "media/MediaServer.h"
#include "platform/linux/File.h"
#include "ui/ColumnListView.h"
#include "ui/TreeView.h"

#include <algorithm>
#include <map>
#include <memory>
#include <unordered_set>

namespace orvel {

namespace {

// A value of the record, retained until the end of the scope.
template <typename T> struct Held {
    // The lookup hands over a reference, which the destructor gives back. A missing key leaves
    // object null, so test the holder before using it.
    Held(Dictionary* record, const char* key)
        : object(dynamic_cast<T*>(record->object(String(key))))
        , raw(object ? nullptr : record->object(String(key)))
    {
    }
    ~Held()
    {
        if (object)
            object->release();
        if (raw)
            raw->release();
    }
    // A copy would release the same reference a second time.
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    T* operator->() const { return object; }
    explicit operator bool() const { return object != nullptr; }
    T* object;
    // A value of another class, released all the same.
    Object* raw;
};

// Snapshots the list so that its lock is not held while the groups are changed. The pointers are
// not retained here: the list must stay held for as long as the result is used.
std::vector<Object*> elements(List* list)
{
    if (!list)
        return { };
    std::vector<Object*> copy = list->getVectorAndLock();
    list->unlock();
    return copy;
}

// Returns false for a null group or one without a super. It does not reset the group's super
// itself; callers that need it cleared call setSuperGroup.
bool takeOut(MediaBrowserGroup* group)
{
    MediaBrowserGroup* super = group ? group->superGroup() : nullptr;
    return super && super->removeSubgroup(group);
}

// Asks the super's own list, because a group that was taken out can still name its former super.
bool listedIn(MediaBrowserGroup* group, MediaBrowserGroup* super)
{
    return super && std::find(super->subgroups.begin(), super->subgroups.end(), group) != super->subgroups.end();
}

// Moves every item of `from` into `to`, keeping the references, in one merge.
void moveContent(MediaBrowserGroup* from, MediaBrowserGroup* to)
{
    // A map cannot be merged into itself.
    if (from == to)
        return;
    // When both maps hold urlID 7, insert keeps the entry of `to`, so the reference held by `from`
    // has to be released here. The other references pass over with their pointers, neither
    // retained nor released.
    for (auto& [urlID, item] : from->content) {
        if (to->content.count(urlID))
            item->release();
    }
    to->content.insert(from->content.begin(), from->content.end());
    from->content.clear();
}

} // namespace

void MBFoldersController::processUndoRedo(bool undo, UndoAction* action)
{
    // The range test relies on GroupsDeleted and GroupsFlattened being the first and last of the
    // kinds handled here. A new kind must fall between them and get its own case below.
    if (!action || action->kind < GroupsDeleted || action->kind > GroupsFlattened)
        return;
    // object() returns a reference that this method owns, so each way out below releases it, even
    // when the target is not a Dictionary.
    Object* target = action->object();
    auto* record = dynamic_cast<Dictionary*>(target);
    if (!record) {
        if (target)
            target->release();
        return;
    }
    // The library is held for the whole handler. A record without one changes nothing.
    Held<MediaBrowserLibrary> catalogue(record, "library");
    if (catalogue) {
        switch (action->kind) {
        case GroupsDeleted:
            undoRedoDeleted(undo, action, record, catalogue.object);
            break;
        case GroupsReordered:
            undoRedoReordered(undo, record, catalogue.object);
            break;
        case GroupRenamed:
            undoRedoRenamed(undo, record, catalogue.object);
            break;
        case GroupCreated:
            undoRedoCreated(undo, record, catalogue.object);
            break;
        case GroupsDropped:
            undoRedoGroupsDropped(undo, record, catalogue.object);
            break;
        case FilesDropped:
            undoRedoFilesDropped(undo, action, record, catalogue.object);
            break;
        case GroupsFlattened:
            undoRedoFlattened(undo, record, catalogue.object);
            break;
        default:
            break;
        }
    }
    // Released after the handler, which reads the record throughout. The library outlives this
    // line, since its holder has a reference of its own.
    record->release();
}

// Consumes the caller's reference to super, whether or not the level changes. With currentOnly,
// the panel moves just when the catalogue is the current library, so undoing in another library
// does not pull the panel over to it.
void MBFoldersController::fallBackToLevel(MediaBrowserGroup* super, MediaBrowserLibrary* catalogue, bool currentOnly)
{
    if (!super)
        return;
    bool isCurrent = true;
    if (currentOnly) {
        // The inner scope lets go of the current library before setNewLevel runs.
        GetCurrentLibraryAutoRelease current;
        isCurrent = current.library == catalogue;
    }
    if (isCurrent)
        setNewLevel(super, true, false);
    super->release();
}

void MBFoldersController::undoRedoDeleted(bool undo, UndoAction* action, Dictionary* record, MediaBrowserLibrary* catalogue)
{
    // Files removed along with the groups are handled by the preview controller, before the
    // catalogue is locked below.
    if (record->keyExists(String("filesRemoved")) && browser && browser->previewController)
        browser->previewController->processUndoFileRemoved(undo, action);
    Held<List> removed(record, "groups");
    std::vector<Object*> groups = elements(removed.object);
    MediaBrowserGroup* fallback = nullptr;
    catalogue->lock(true);
    for (Object* object : groups) {
        auto* group = static_cast<MediaBrowserGroup*>(object);
        if (undo) {
            group->reattach(catalogue);
            continue;
        }
        MediaBrowserGroup* super = group->superGroup();
        // On redo, a group that has already left its super is skipped, so found below is a real
        // position in the list.
        if (!listedIn(group, super))
            continue;
        auto found = std::find(super->subgroups.begin(), super->subgroups.end(), group);
        // The level on display is about to go. Its super is retained now because it is used after
        // the unlock.
        if (group == currentLevel && !fallback) {
            fallback = super;
            fallback->retain();
        }
        // The index has to be worked out while the group is still listed: the third subgroup is
        // detached with 2, and only then removed.
        group->detach(true, int(found - super->subgroups.begin()));
        super->removeSubgroup(group);
    }
    catalogue->unlock(true);
    fallBackToLevel(fallback, catalogue, true);
    catalogue->setDirty();
    refreshPanel();
}

void MBFoldersController::undoRedoReordered(bool undo, Dictionary* record, MediaBrowserLibrary* catalogue)
{
    // The record keeps two complete orders, one for each direction.
    Held<List> order(record, undo ? "undo" : "redo");
    std::vector<Object*> groups = elements(order.object);
    catalogue->lock(true);
    // The super is taken from the first group, so all groups in the list must share it. An empty
    // list leaves the order as it is.
    MediaBrowserGroup* super = groups.empty() ? nullptr : static_cast<MediaBrowserGroup*>(groups.front())->superGroup();
    if (super) {
        // The subgroup list owns one reference per entry: those of the old order are given up
        // here, and the loop below takes one for each entry of the new order.
        for (MediaBrowserGroup* group : super->subgroups)
            group->release();
        super->subgroups.clear();
        for (Object* object : groups) {
            object->retain();
            super->subgroups.push_back(static_cast<MediaBrowserGroup*>(object));
        }
    }
    catalogue->unlock(true);
    catalogue->setDirty();
    refreshPanel();
}

void MBFoldersController::undoRedoRenamed(bool undo, Dictionary* record, MediaBrowserLibrary* catalogue)
{
    // Open name fields are closed before the name changes beneath them.
    if (listView)
        listView->endFieldEdit();
    if (treeView)
        treeView->endFieldEdit();
    Held<MediaBrowserGroup> group(record, "group");
    if (!group)
        return;
    catalogue->lock(true);
    group->name = record->objectAsString(String(undo ? "old" : "new"), String());
    // The folder goes back (or forth) only when the rename had moved it.
    String from = record->objectAsString(String(undo ? "newPath" : "oldPath"), String());
    String to = record->objectAsString(String(undo ? "oldPath" : "newPath"), String());
    // Undoing a rename from A to B has B as `from` and A as `to`. The disk is left alone if either
    // path is missing from the record, if the group has since moved elsewhere, or if something
    // already exists at the target. The move comes last in the condition, so path changes only
    // once it has succeeded.
    if (!from.isEmpty() && !to.isEmpty() && group->path == from && !File::exists(to) && File::moveFile(from, to)) {
        group->path = to;
        // The folder now lives under another path, which the watcher has to be told about.
        if (DirectoryWatcher* watcher = DirectoryWatcher::mainWatcher())
            watcher->addPath(to);
    }
    catalogue->unlock(true);
    catalogue->setDirty();
    if (treeView)
        treeView->calibrate();
    if (listView)
        listView->refresh(false);
    if (treeView)
        treeView->refresh(false);
}

void MBFoldersController::undoRedoCreated(bool undo, Dictionary* record, MediaBrowserLibrary* catalogue)
{
    Held<MediaBrowserGroup> group(record, "group");
    Held<MediaBrowserGroup> split(record, "splitgroup");
    bool moved = record->objectAsInt(String("contentMoved"), 0) != 0;
    // Redo depends on the group still naming its super after undo took it out; with a null super,
    // neither branch runs.
    MediaBrowserGroup* super = group ? group->superGroup() : nullptr;
    MediaBrowserGroup* fallback = nullptr;
    catalogue->lock(true);
    if (super) {
        // The files that were in super went to the split group if there was one, otherwise to the
        // new group itself. Both directions use the same holder.
        MediaBrowserGroup* holder = split ? split.object : group.object;
        if (undo) {
            if (listedIn(group.object, super)) {
                // The files go back to super before the holder is taken out of the tree.
                if (moved)
                    moveContent(holder, super);
                if (group.object == currentLevel)
                    fallback = super;
                takeOut(group.object);
            }
            if (split && listedIn(split.object, super)) {
                if (split.object == currentLevel)
                    fallback = super;
                takeOut(split.object);
            }
        } else {
            // The split group is appended first, so it stands just before the new one.
            if (split)
                super->appendSubgroup(split.object);
            super->appendSubgroup(group.object);
            if (moved)
                moveContent(super, holder);
        }
    }
    // Retained before the unlock, since the level is switched after it.
    if (fallback)
        fallback->retain();
    catalogue->unlock(true);
    catalogue->setDirty();
    fallBackToLevel(fallback, catalogue, true);
    refreshPanel();
}

void MBFoldersController::undoRedoGroupsDropped(bool undo, Dictionary* record, MediaBrowserLibrary* catalogue)
{
    // The three lists run in parallel: entry i of each gives a moved group, its old position and
    // its old super. A negative position marks a group that had no place in the tree before the
    // drop.
    Held<List> moved(record, "objects");
    Held<List> positionList(record, "objectsSuperPos");
    Held<List> formerList(record, "objectsSuperGroup");
    Held<MediaBrowserGroup> source(record, "folderSplitSource");
    Held<MediaBrowserGroup> split(record, "folderSplitDest");
    Held<MediaBrowserGroup> destination(record, "destSuperGroup");
    std::vector<Object*> groups = elements(moved.object);
    std::vector<Object*> positions = elements(positionList.object);
    std::vector<Object*> formers = elements(formerList.object);
    MediaBrowserGroup* fallback = nullptr;
    catalogue->lock(true);
    // The destination's own files had been set apart in a split group. Undo pours them back and
    // removes that group; redo fills and appends it before the dropped groups arrive, so it comes
    // ahead of them when source is also the destination.
    if (source && split) {
        if (undo) {
            moveContent(split.object, source.object);
            takeOut(split.object);
        } else {
            moveContent(source.object, split.object);
            source->appendSubgroup(split.object);
        }
    }
    // Stops at the shortest list, so a record with uneven lists is replayed only as far as all
    // three reach.
    for (size_t i = 0; i < groups.size() && i < positions.size() && i < formers.size(); ++i) {
        auto* group = static_cast<MediaBrowserGroup*>(groups[i]);
        long long position = static_cast<Integer*>(positions[i])->value();
        auto* former = dynamic_cast<MediaBrowserGroup*>(formers[i]);
        // Keeps the group alive between leaving one list and entering the next; the matching
        // release ends the pass.
        group->retain();
        if (undo) {
            MediaBrowserGroup* present = group->superGroup();
            // The group came from outside the tree, so undo removes it altogether. If it is the
            // level on display, the panel falls back to its present super.
            if (position < 0 && present) {
                if (group == currentLevel && !fallback)
                    fallback = present;
                takeOut(group);
                group->setSuperGroup(nullptr);
            } else if (position >= 0 && former && present) {
                takeOut(group);
                // The old super may have shrunk since: position 5 in a list of 3 becomes 3, the
                // end, where inserting is still valid.
                size_t at = std::min(size_t(position), former->subgroups.size());
                // This reference belongs to the subgroup list, which is filled directly here
                // instead of through appendSubgroup. The super must be set by hand for the same
                // reason.
                group->retain();
                former->subgroups.insert(former->subgroups.begin() + long(at), group);
                group->setSuperGroup(former);
            }
        } else if (destination && (position < 0 || former)) {
            // Only a group that had a place is taken from its former super. Removing before
            // appending also puts it last when former and destination are the same group.
            if (position >= 0)
                former->removeSubgroup(group);
            destination->appendSubgroup(group);
        }
        group->release();
    }
    if (fallback)
        fallback->retain();
    catalogue->unlock(true);
    catalogue->setDirty();
    fallBackToLevel(fallback, catalogue, false);
    refreshPanel();
}

void MBFoldersController::undoRedoFilesDropped(bool undo, UndoAction* action, Dictionary* record,
    MediaBrowserLibrary* catalogue)
{
    if (record->keyExists(String("filesRemoved")) && browser && browser->previewController)
        browser->previewController->processUndoFileRemoved(undo, action);
    // Redo does not put the old items back. It runs the drop again with the recorded arguments,
    // and dropObjects gets the action so that it can record the new result.
    if (!undo) {
        // These values are held separately from the record, because the action may have another
        // one by the time dropObjects returns.
        Held<MediaBrowserGroup> superGroup(record, "superGroup");
        Held<List> objectList(record, "objects");
        Held<List> filesRemoved(record, "filesRemoved");
        if (!superGroup)
            return;
        std::vector<Object*> objects = elements(objectList.object);
        // The dropped objects are kept alive across the whole call and released after it.
        for (Object* object : objects)
            object->retain();
        // A flag absent from the record reads as 0, that is, false.
        auto flag = [&](const char* key) { return record->objectAsInt(String(key), 0); };
        dropObjects(superGroup.object, flag("index"), objects, flag("dropFlags"), flag("duplicateObjects") != 0,
            flag("createGroupIfNoIndex") != 0, flag("doNotEditCreatedFolder") != 0, flag("setLevelIfGroupCreated") != 0,
            flag("reproduceHierarchy") != 0, action, flag("createGroupEvenForLibraryLevel") != 0, flag("importFlags"),
            catalogue, nullptr);
        for (Object* object : objects)
            object->release();
        // The list of removed files is carried over to the record the action now has, so that the
        // next undo finds it there.
        if (filesRemoved) {
            if (auto* fresh = dynamic_cast<Dictionary*>(action->object())) {
                fresh->setObject(String("filesRemoved"), filesRemoved.object);
                fresh->release();
            }
        }
        return;
    }
    Held<AddedItemsRecord> clipList(record, "newClipList");
    Held<List> groupList(record, "newGroupList");
    MediaBrowserGroup* fallback = nullptr;
    {
        // The frame lock is taken before the catalogue's and, as the outer of the two, released
        // after it.
        WriteLockHold frameHold(View::setFrameLock());
        catalogue->lock(true);
        // Every map loses its items in one pass at the end: an import of many items into a
        // large catalogue is taken back in linear time.
        std::map<FilesByURLID*, std::unordered_set<int>> erased;
        // Marks an item for erasing and returns it, or null if it is absent or already marked. An
        // urlID listed twice for the same map is thus unsubscribed and released just once.
        auto markGone = [&erased](FilesByURLID& map, int urlID) -> MediaBrowserFile* {
            auto found = map.find(urlID);
            if (found == map.end() || !erased[&map].insert(urlID).second)
                return nullptr;
            return found->second;
        };
        std::vector<AddedItemsRecord::Entry> added;
        if (clipList)
            added = clipList->entries();
        for (const AddedItemsRecord::Entry& entry : added) {
            int urlID = entry.urlID;
            // An entry with a group concerns that group's map alone. One without a group was added
            // at library level and is looked for in the last import and in the main map.
            if (MediaBrowserGroup* holder = entry.group) {
                if (MediaBrowserFile* item = markGone(holder->content, urlID)) {
                    catalogue->unsubscribeFile(item);
                    item->release();
                }
                continue;
            }
            if (MediaBrowserFile* item = markGone(catalogue->itsLastImportFiles(), urlID)) {
                catalogue->unsubscribeFile(item);
                item->release();
            }
            // The main map gives up an item only if nGroup is zero or less; one with a positive
            // count stays in the catalogue.
            auto known = catalogue->items().find(urlID);
            if (known != catalogue->items().end() && !erased[&catalogue->items()].count(urlID)
                && known->second->nGroup <= 0) {
                if (MediaBrowserFile* item = markGone(catalogue->items(), urlID))
                    item->release();
            }
        }
        for (auto& [map, gone] : erased) {
            // A structured binding cannot be captured by a lambda before C++20, hence the plain
            // reference. The test reads keys only, as the items behind them may already have been
            // released.
            const std::unordered_set<int>& ids = gone;
            map->eraseIf([&ids](const auto& entry) { return ids.count(entry.first) != 0; });
        }
        for (Object* object : elements(groupList.object)) {
            auto* entry = dynamic_cast<Dictionary*>(object);
            if (!entry)
                continue;
            Held<MediaBrowserGroup> super(entry, "superGroup");
            Held<MediaBrowserGroup> group(entry, "newGroup");
            if (!super || !group)
                continue;
            Held<List> splitMoved(entry, "splitMovedFiles");
            // Collects the files handed back to super, which had been moved into the new group
            // when super was split.
            std::unordered_set<int> moved;
            {
                // The block ends the batch of additions to super before the group's own map is
                // filtered.
                FileMapAdditions back(super->content);
                for (Object* item : elements(splitMoved.object)) {
                    int urlID = static_cast<MediaBrowserFile*>(item)->urlID();
                    auto found = group->content.find(urlID);
                    if (found == group->content.end() || !moved.insert(urlID).second)
                        continue;
                    // The group's reference passes to super. If super already has that urlID, add
                    // refuses it and the spare reference is released.
                    if (!back.add(urlID, found->second))
                        found->second->release();
                }
            }
            // Erased without a release, because each of these references was passed on or released
            // above.
            group->content.eraseIf([&moved](const auto& entry) { return moved.count(entry.first) != 0; });
            // A group that has since moved to another super stays where it is.
            if (group->superGroup() == super.object) {
                if (group.object == currentLevel && !fallback) {
                    fallback = super.object;
                    fallback->retain();
                }
                takeOut(group.object);
            }
        }
        catalogue->unlock(true);
    }
    catalogue->setDirty();
    fallBackToLevel(fallback, catalogue, false);
    refreshPanel();
    // The earlier mode is saved and put back, so a delay that was already on stays on. The wait
    // for the server comes after both locks are released.
    bool delayed = MediaBrowserLibrary::isDelayImportMode();
    MediaBrowserLibrary::setDelayImportMode(true);
    if (MediaServer* server = MediaServer::server())
        server->waitRelaxedModeApplied();
    MediaBrowserLibrary::setDelayImportMode(delayed);
}

void MBFoldersController::undoRedoFlattened(bool undo, Dictionary* record, MediaBrowserLibrary* catalogue)
{
    Held<List> entries(record, "groups");
    for (Object* object : elements(entries.object)) {
        auto* entry = dynamic_cast<Dictionary*>(object);
        if (!entry)
            continue;
        Held<MediaBrowserGroup> group(entry, "superGroup");
        if (!group)
            continue;
        // flattenSubGroups is called without the catalogue lock, which this method takes only for
        // undo. It gets the entry as well, from which undo reads the subgroups.
        if (!undo) {
            flattenSubGroups(group.object, entry, catalogue);
            continue;
        }
        Held<List> subgroups(entry, "subGroups");
        std::vector<Object*> former = elements(subgroups.object);
        // With no subgroups to bring back, the group's content must not be cleared below.
        if (former.empty())
            continue;
        catalogue->lock(true);
        for (Object* subgroup : former)
            static_cast<MediaBrowserGroup*>(subgroup)->reattach(catalogue);
        // Flattening had left the files in the group itself. Once the subgroups are back, each
        // file is unsubscribed and released before the map is emptied. A group of type LIBRARY
        // keeps its content.
        if (group->type != LIBRARY) {
            for (auto& [urlID, item] : group->content) {
                catalogue->unsubscribeFile(item);
                item->release();
            }
            group->content.clear();
        }
        catalogue->unlock(true);
    }
    catalogue->setDirty();
    refreshPanel();
}

} // namespace orvel
