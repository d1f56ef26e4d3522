/*
 * Removes items from groups, the library or the last-import set, reorders items by hand, and
 * replays both kinds of step for undo and redo. A removal gathers url ids, walks the group tree
 * and erases the matches from each group's map, adding one dictionary per erased item to a list if
 * the caller gave one. Undo and redo turn that list back into entries and apply them map by map.
 * Where both locks are taken, the catalogue's comes before m_dataLock; keep that order to avoid a
 * deadlock.
 */
#include "browser/MBPreviewContentSources.h"
#include "browser/MBPreviewController.h"

#include "catalog/FileMapAdditions.h"
#include "catalog/GetCurrentLibraryAutoRelease.h"
#include "catalog/MediaBrowserFile.h"
#include "catalog/MediaBrowserGroup.h"
#include "catalog/MediaBrowserLibrary.h"
#include "core/Dictionary.h"
#include "core/Integer.h"
#include "core/List.h"
#include "core/UndoAction.h"
#include "core/UndoManager.h"
#include "platform/linux/Language.h"
#include "ui/ColumnListView.h"

#include <map>
#include <memory>
#include <unordered_set>
#include <vector>

namespace orvel {

namespace {

constexpr int removalKind = 1;
constexpr int manualOrderKind = 4;

// The "lastImport" mark is what lets processUndoFileRemoved tell these entries from those of a
// group, which carry "superGroup" instead. A null list means the removal is not recorded.
void recordLastImportRemoval(List* removed, MediaBrowserFile* item)
{
    if (!removed)
        return;
    auto* entry = new Dictionary;
    entry->setObject("lastImport", new Integer(1));
    entry->setObject("file", item);
    removed->add(entry);
}

// Releases and erases the entries of the ids, each first handed to `leaving` while the map is
// whole; one pass erases them all.
template <typename Leaving>
void eraseItems(FilesByURLID& content, const std::set<int>& ids, Leaving&& leaving)
{
    // Holds the items until the map has let go of them. Releasing them before eraseIf could leave
    // the map pointing at destroyed items.
    std::vector<MediaBrowserFile*> gone;
    for (auto& [urlID, item] : content) {
        if (ids.count(urlID)) {
            leaving(urlID, item);
            gone.push_back(item);
        }
    }
    if (gone.empty())
        return;
    content.eraseIf([&](const auto& entry) { return ids.count(entry.first) != 0; });
    for (MediaBrowserFile* item : gone)
        item->release();
}

// Takes the items of the ids out of the catalogue's last-import set.
void removeFromLastImports(MediaBrowserLibrary* catalogue, const std::set<int>& ids, List* removed)
{
    eraseItems(catalogue->itsLastImportFiles(), ids, [&](int, MediaBrowserFile* item) {
        // Recorded before the unsubscription, while the item is still held by the map.
        recordLastImportRemoval(removed, item);
        catalogue->unsubscribeFile(item);
    });
}

// One item of a removal's record: the map it left, and whether that map counts its items.
struct RemovedEntry {
    MediaBrowserFile* item;
    // Null for a last-import entry. Otherwise kept so that the reference can be released once the
    // step is replayed.
    MediaBrowserGroup* group;
    // Null when the entry names neither the last import nor a group; such an entry is passed over
    // but its item is still released.
    FilesByURLID* target;
    // True for the last-import set and for groups other than the library root, the same maps whose
    // items are unsubscribed on removal.
    bool counts;
};

// Takes the items out again, each map in one pass.
void eraseEntries(MediaBrowserLibrary* catalogue, const std::vector<RemovedEntry>& entries)
{
    // The ids per map serve twice: as the list for the erasing pass, and as a guard against
    // duplicates. Items stay in the map during this loop, so a second entry for one id would still
    // be found, and without the guard would be unsubscribed and released twice.
    std::map<FilesByURLID*, std::unordered_set<int>> erased;
    for (const RemovedEntry& entry : entries) {
        if (!entry.target)
            continue;
        auto it = entry.target->find(entry.item->urlID());
        if (it == entry.target->end() || !erased[entry.target].insert(it->first).second)
            continue;
        // Works on the object in the map rather than the recorded one, since restoring may have
        // stored whatever subscribeFile returned.
        if (entry.counts)
            catalogue->unsubscribeFile(it->second);
        it->second->release();
    }
    for (auto& [target, gone] : erased) {
        // A plain reference, because a lambda cannot capture a structured binding before C++20.
        const std::unordered_set<int>& ids = gone;
        target->eraseIf([&ids](const auto& entry) { return ids.count(entry.first) != 0; });
    }
}

// Puts the items back, each map in one merge. The catalogue's own map goes first, so that the
// groups' items find their catalogue item there.
void restoreEntries(MediaBrowserLibrary* catalogue, const std::vector<RemovedEntry>& entries)
{
    FilesByURLID* own = &catalogue->items();
    for (bool catalogueItems : { true, false }) {
        // Local to the pass, so the additions to the catalogue's own map are finished with before
        // those to the first group begin.
        std::map<FilesByURLID*, std::unique_ptr<FileMapAdditions>> added;
        for (const RemovedEntry& entry : entries) {
            // The first pass takes only entries for the catalogue's own map, the second all the
            // others, the last-import set included.
            if (!entry.target || (entry.target == own) != catalogueItems)
                continue;
            auto& additions = added[entry.target];
            if (!additions)
                additions = std::make_unique<FileMapAdditions>(*entry.target);
            int urlID = entry.item->urlID();
            // Skipped before subscribing and retaining, so no count rises for an item that isn't
            // added.
            if (additions->holds(urlID))
                continue;
            // A counted map gets the object subscribeFile returns, an uncounted one the recorded
            // item. The retain below is the map's own reference, which eraseEntries or eraseItems
            // later releases.
            MediaBrowserFile* kept = entry.counts ? catalogue->subscribeFile(entry.item, false) : entry.item;
            kept->retain();
            additions->add(urlID, kept);
        }
    }
}

} // namespace

// While true, it overrides acceptLibrary in every call, so even the move half of a drag, which
// passes false, can remove from the library root.
bool MBPreviewController::forceRemoveFilesToAcceptLibrary = false;

// Removes the ids from a group and all its accepted subgroups. The callers here hold the
// catalogue's lock and m_dataLock for writing. A library root without acceptLibrary is refused
// before the recursion, so its subgroups stay untouched too.
void MBPreviewController::objectsHieraRemoveFiles(MediaBrowserGroup* group, std::set<int>& ids, bool acceptLibrary,
    List* removed)
{
    if (!group)
        return;
    if (forceRemoveFilesToAcceptLibrary)
        acceptLibrary = true;
    bool root = group->type == LIBRARY;
    if (group->type != GROUP && group->type != SMARTGROUP && !(root && acceptLibrary))
        return;
    GetCurrentLibraryAutoRelease current;
    MediaBrowserLibrary* catalogue = current.library;
    // Subgroups go first, so at the root the groups have given up their items before the
    // catalogue's own entries disappear. Restoring runs the other way round.
    for (MediaBrowserGroup* subgroup : group->subgroups)
        objectsHieraRemoveFiles(subgroup, ids, acceptLibrary, removed);
    if (!catalogue)
        return;
    // Leaving the library also means leaving the last import, whereas removal from a mere group
    // keeps the item there.
    if (root)
        removeFromLastImports(catalogue, ids, removed);
    eraseItems(group->files(), ids, [&](int urlID, MediaBrowserFile* item) {
        if (removed) {
            auto* entry = new Dictionary;
            entry->setObject("superGroup", group);
            entry->setObject("file", item);
            removed->add(entry);
        }
        // The root's items are not subscriptions but the catalogue's own, so they are retired by
        // id. The `counts` value in processUndoFileRemoved has to follow this same distinction.
        if (root)
            catalogue->mediaShouldNotBeUsedAnymore(urlID);
        else
            catalogue->unsubscribeFile(item);
    });
}

// Given an action in `undo`, the removal is recorded there and the caller keeps charge of it. With
// a null pointer or a null action, one is created here and handed to the undo manager at the end.
void MBPreviewController::objectsDeleteSelection(ColumnListView* view, UndoAction** undo)
{
    UndoAction* action = undo ? *undo : nullptr;
    bool ownAction = !action;
    if (ownAction) {
        action = new UndoAction("_MediaLibrary_", tableText(291), removalKind, new Dictionary);
        action->broadcaster().registerListener(this);
    }
    GetCurrentLibraryAutoRelease current;
    MediaBrowserLibrary* catalogue = current.library;
    auto* record = static_cast<Dictionary*>(action->object());
    auto* removed = new List;
    if (record) {
        if (catalogue)
            record->setObject("library", catalogue);
        record->setObject("filesRemoved", removed);
    }
    if (catalogue && m_dragInProgress) {
        // The move half of a drag: the groups and items of the drag's start, whatever the
        // grid shows by now; the end of the drag rebuilds the grid.
        catalogue->lock(true);
        m_dataLock.writeLock();
        if (m_displayLastImportMode) {
            removeFromLastImports(catalogue, m_dragSelectedURLIDs, removed);
        } else {
            // With false a drag out of the library root removes nothing, unless
            // forceRemoveFilesToAcceptLibrary is set.
            for (MediaBrowserGroup* group : m_dragSourceGroups)
                objectsHieraRemoveFiles(group, m_dragSelectedURLIDs, false, removed);
        }
        m_dataLock.writeUnlock();
        catalogue->unlock(true);
        catalogue->setDirty();
    } else if (catalogue) {
        catalogue->lock(true);
        m_dataLock.writeLock();
        std::set<int> ids;
        // The variant without locking, as this thread already holds m_dataLock for writing. The
        // ids are gathered before anything is erased, so the selection can't shift underneath.
        for (MediaBrowserFile* item : selectedItemsNoLock(view))
            ids.insert(item->urlID());
        if (m_displayLastImportMode) {
            removeFromLastImports(catalogue, ids, removed);
        } else {
            std::vector<MediaBrowserGroup*> groups;
            if (!m_lockedGroups.empty()) {
                groups = m_lockedGroups;
                // Matches the references selectedFolderGroups hands out, so the loop below can
                // release each group whichever way the list was made.
                for (MediaBrowserGroup* group : groups)
                    group->retain();
            } else {
                groups = selectedFolderGroups();
            }
            for (MediaBrowserGroup* group : groups) {
                objectsHieraRemoveFiles(group, ids, true, removed);
                // Marks from the parent down to cover siblings; a group without a parent is marked
                // itself.
                m_sources->markSmartGroupsForUpdate(group->superGroup() ? group->superGroup() : group);
                group->release();
            }
        }
        m_dataLock.writeUnlock();
        catalogue->unlock(true);
        catalogue->setDirty();
        // Done after both locks are released: a selection change is answered by
        // notifySelectionChanged, which takes m_dataLock for writing itself.
        if (view)
            view->deselectAll();
        calibrate(false, false);
        m_sources->refreshFolders();
    }
    if (record)
        record->release();
    if (ownAction)
        UndoManager::addActionToCurrentManager(action);
}

// Returns the groups with a reference each, which the caller must release.
std::vector<MediaBrowserGroup*> MBPreviewController::selectedFolderGroups()
{
    std::set<int> rows;
    m_sources->folderSelection(rows);
    m_sources->lockFolders();
    std::vector<MediaBrowserGroup*> listed = m_sources->groups();
    std::vector<MediaBrowserGroup*> groups;
    for (int row : rows) {
        // The rows were read before the folders were locked, so they may no longer fit the list.
        // With three groups, rows 0 to 2 pass, while -1 and 3 are skipped.
        if (row >= 0 && row < int(listed.size()) && listed[size_t(row)]) {
            listed[size_t(row)]->retain();
            groups.push_back(listed[size_t(row)]);
        }
    }
    // With no usable row the level being shown stands in. It is added without a retain, so the
    // caller's release gives back the reference that came from currentLevel.
    if (groups.empty()) {
        if (MediaBrowserGroup* level = m_sources->currentLevel())
            groups.push_back(level);
    }
    m_sources->unlockFolders();
    return groups;
}

void MBPreviewController::removeObjectsFromLibrary(List& items, List* removed)
{
    std::set<int> ids;
    // Only the ids are kept, so the list is unlocked again before the catalogue's lock is taken.
    for (Object* object : items.getVectorAndLock())
        ids.insert(static_cast<MediaBrowserFile*>(object)->urlID());
    items.unlock();
    GetCurrentLibraryAutoRelease current;
    MediaBrowserLibrary* catalogue = current.library;
    if (!catalogue)
        return;
    catalogue->lock(true);
    m_dataLock.writeLock();
    // Starts at the root with acceptLibrary true, so the items leave every accepted group, the
    // last import and the library itself.
    objectsHieraRemoveFiles(catalogue->rootGroup(), ids, true, removed);
    m_dataLock.writeUnlock();
    catalogue->unlock(true);
    catalogue->setDirty();
    m_sources->markSmartGroupsForUpdate(catalogue->rootGroup());
    if (m_listView)
        m_listView->deselectAll();
    calibrate(false, false);
    m_sources->refreshFolders();
}

// Undo puts the recorded items back, redo takes them out again. A record without a library or a
// list changes nothing, but the references taken from it are still released.
void MBPreviewController::processUndoFileRemoved(bool undo, UndoAction* action)
{
    auto* record = action ? static_cast<Dictionary*>(action->object()) : nullptr;
    if (!record)
        return;
    auto* removed = static_cast<List*>(record->object("filesRemoved"));
    auto* catalogue = static_cast<MediaBrowserLibrary*>(record->object("library"));
    if (removed && catalogue) {
        catalogue->lock(true);
        // Gathered by map and applied in one pass each: a removal of many items from a large
        // group stays linear.
        std::vector<RemovedEntry> entries;
        for (Object* object : removed->getVectorAndLock()) {
            auto* entry = static_cast<Dictionary*>(object);
            auto* item = static_cast<MediaBrowserFile*>(entry->object("file"));
            if (!item)
                continue;
            bool lastImport = entry->objectAsInt("lastImport", 0) == 1;
            auto* group = lastImport ? nullptr : static_cast<MediaBrowserGroup*>(entry->object("superGroup"));
            FilesByURLID* target = lastImport ? &catalogue->itsLastImportFiles()
                : group ? &group->files() : nullptr;
            // For example, an item removed from the library root gets counts false and one removed
            // from an ordinary group gets true; a last-import entry is always true.
            entries.push_back({ item, group, target, lastImport || (group && group->type != LIBRARY) });
        }
        if (!undo)
            eraseEntries(catalogue, entries);
        else
            restoreEntries(catalogue, entries);
        // The entries' references are given up only now, since they keep the items alive until the
        // maps hold their own.
        for (RemovedEntry& entry : entries) {
            if (entry.group)
                entry.group->release();
            entry.item->release();
        }
        removed->unlock();
        catalogue->unlock(true);
    }
    if (catalogue)
        catalogue->release();
    if (removed)
        removed->release();
    record->release();
}

void MBPreviewController::objectsReplacedBy(ColumnListView*, const std::vector<Object*>& objects)
{
    GetCurrentLibraryAutoRelease current;
    MediaBrowserLibrary* catalogue = current.library;
    if (!catalogue)
        return;
    catalogue->lock(true);
    int sorterID = 0;
    if (!m_displayLastImportMode) {
        // Locked groups use the sorter id stored when they were locked, not that of the level
        // selected since. In last-import mode the id stays 0.
        if (!m_lockedGroups.empty()) {
            sorterID = m_lockedGroupSorterID;
        } else if (MediaBrowserGroup* level = m_sources->currentSelectedLevel()) {
            sorterID = level->gragGroupSorterID();
            level->release();
        }
    }
    auto* clips = new List;
    auto* record = new Dictionary;
    record->retain();
    record->setObject("clips", clips);
    record->setObject("gID", new Integer(sorterID));
    record->setObject("library", catalogue);

    m_dataLock.writeLock();
    for (MediaBrowserFile* item : m_displayFiles)
        item->release();
    m_displayFiles.clear();
    int position = 0;
    for (Object* object : objects) {
        auto* item = static_cast<MediaBrowserFile*>(object);
        auto* entry = new Dictionary;
        entry->setObject("clip", item);
        // Read before the new position overwrites it. An item with no position yet gets no "oldS",
        // which undoRedoManualOrder reads as -1 and answers by erasing the position.
        auto known = item->manualPositions().find(sorterID);
        if (known != item->manualPositions().end())
            entry->setObject("oldS", new Integer(known->second));
        entry->setObject("newS", new Integer(position));
        clips->add(entry);
        // Positions follow the given order from 0. An item formerly at 5 that now comes second is
        // recorded with oldS 5 and newS 1.
        item->changeManualPositions()[sorterID] = position++;
        item->retain();
        m_displayFiles.push_back(item);
    }
    m_dataLock.writeUnlock();
    catalogue->unlock(true);
    catalogue->setDirty();
    UndoManager::addAction("_MediaLibrary_", tableText(465), manualOrderKind, record, this);
    record->release();
}

void MBPreviewController::undoRedoManualOrder(bool undo, Dictionary* record)
{
    int sorterID = record->objectAsInt("gID", 0);
    // Each item comes with a reference that the callback releases. The returned catalogue is
    // passed on to finishReplayedStep to close the step.
    MediaBrowserLibrary* catalogue = forEachRecordedClip(record, [&](Dictionary* entry, MediaBrowserFile* item) {
        int oldPosition = entry->objectAsInt("oldS", -1);
        if (!undo)
            item->changeManualPositions()[sorterID] = entry->objectAsInt("newS", 0);
        else if (oldPosition < 0)
            item->changeManualPositions().erase(sorterID);
        else
            item->changeManualPositions()[sorterID] = oldPosition;
        item->release();
    });
    finishReplayedStep(catalogue);
}

} // namespace orvel
