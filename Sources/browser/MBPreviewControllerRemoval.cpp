#include "browser/MBPreviewContentSources.h"
#include "browser/MBPreviewController.h"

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

namespace orvel {

namespace {

constexpr int removalKind = 1;
constexpr int manualOrderKind = 4;

void recordLastImportRemoval(List* removed, MediaBrowserFile* item)
{
    if (!removed)
        return;
    auto* entry = new Dictionary;
    entry->setObject("lastImport", new Integer(1));
    entry->setObject("file", item);
    removed->add(entry);
}

// Releases and erases the entries of the ids, each first handed to `leaving`.
template <typename Leaving>
void eraseItems(std::map<int, MediaBrowserFile*>& content, const std::set<int>& ids, Leaving&& leaving)
{
    for (auto it = content.begin(); it != content.end();) {
        if (!ids.count(it->first)) {
            ++it;
            continue;
        }
        leaving(it->first, it->second);
        it->second->release();
        it = content.erase(it);
    }
}

// Takes the items of the ids out of the catalogue's last-import set.
void removeFromLastImports(MediaBrowserLibrary* catalogue, const std::set<int>& ids, List* removed)
{
    eraseItems(catalogue->itsLastImportFiles(), ids, [&](int, MediaBrowserFile* item) {
        recordLastImportRemoval(removed, item);
        catalogue->unsubscribeFile(item);
    });
}

} // namespace

bool MBPreviewController::forceRemoveFilesToAcceptLibrary = false;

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
    for (MediaBrowserGroup* subgroup : group->subgroups)
        objectsHieraRemoveFiles(subgroup, ids, acceptLibrary, removed);
    if (!catalogue)
        return;
    if (root)
        removeFromLastImports(catalogue, ids, removed);
    eraseItems(group->files(), ids, [&](int urlID, MediaBrowserFile* item) {
        if (removed) {
            auto* entry = new Dictionary;
            entry->setObject("superGroup", group);
            entry->setObject("file", item);
            removed->add(entry);
        }
        if (root)
            catalogue->mediaShouldNotBeUsedAnymore(urlID);
        else
            catalogue->unsubscribeFile(item);
    });
}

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
        for (MediaBrowserFile* item : selectedItemsNoLock(view))
            ids.insert(item->urlID());
        if (m_displayLastImportMode) {
            removeFromLastImports(catalogue, ids, removed);
        } else {
            std::vector<MediaBrowserGroup*> groups;
            if (!m_lockedGroups.empty()) {
                groups = m_lockedGroups;
                for (MediaBrowserGroup* group : groups)
                    group->retain();
            } else {
                groups = selectedFolderGroups();
            }
            for (MediaBrowserGroup* group : groups) {
                objectsHieraRemoveFiles(group, ids, true, removed);
                m_sources->markSmartGroupsForUpdate(group->superGroup() ? group->superGroup() : group);
                group->release();
            }
        }
        m_dataLock.writeUnlock();
        catalogue->unlock(true);
        catalogue->setDirty();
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

std::vector<MediaBrowserGroup*> MBPreviewController::selectedFolderGroups()
{
    std::set<int> rows;
    m_sources->folderSelection(rows);
    m_sources->lockFolders();
    std::vector<MediaBrowserGroup*> listed = m_sources->groups();
    std::vector<MediaBrowserGroup*> groups;
    for (int row : rows) {
        if (row >= 0 && row < int(listed.size()) && listed[size_t(row)]) {
            listed[size_t(row)]->retain();
            groups.push_back(listed[size_t(row)]);
        }
    }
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
    for (Object* object : items.getVectorAndLock())
        ids.insert(static_cast<MediaBrowserFile*>(object)->urlID());
    items.unlock();
    GetCurrentLibraryAutoRelease current;
    MediaBrowserLibrary* catalogue = current.library;
    if (!catalogue)
        return;
    catalogue->lock(true);
    m_dataLock.writeLock();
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

void MBPreviewController::processUndoFileRemoved(bool undo, UndoAction* action)
{
    auto* record = action ? static_cast<Dictionary*>(action->object()) : nullptr;
    if (!record)
        return;
    auto* removed = static_cast<List*>(record->object("filesRemoved"));
    auto* catalogue = static_cast<MediaBrowserLibrary*>(record->object("library"));
    if (removed && catalogue) {
        catalogue->lock(true);
        for (Object* object : removed->getVectorAndLock()) {
            auto* entry = static_cast<Dictionary*>(object);
            auto* item = static_cast<MediaBrowserFile*>(entry->object("file"));
            if (!item)
                continue;
            bool lastImport = entry->objectAsInt("lastImport", 0) == 1;
            auto* group = lastImport ? nullptr : static_cast<MediaBrowserGroup*>(entry->object("superGroup"));
            std::map<int, MediaBrowserFile*>* target = lastImport ? &catalogue->itsLastImportFiles()
                : group ? &group->files() : nullptr;
            bool counts = lastImport || (group && group->type != LIBRARY);
            int urlID = item->urlID();
            if (target && !undo) {
                auto it = target->find(urlID);
                if (it != target->end()) {
                    if (counts)
                        catalogue->unsubscribeFile(it->second);
                    it->second->release();
                    target->erase(it);
                }
            } else if (target && !target->count(urlID)) {
                MediaBrowserFile* own = counts ? catalogue->subscribeFile(item, false) : item;
                own->retain();
                (*target)[urlID] = own;
            }
            if (group)
                group->release();
            item->release();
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
        auto known = item->manualPositions.find(sorterID);
        if (known != item->manualPositions.end())
            entry->setObject("oldS", new Integer(known->second));
        entry->setObject("newS", new Integer(position));
        clips->add(entry);
        item->manualPositions[sorterID] = position++;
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
    MediaBrowserLibrary* catalogue = forEachRecordedClip(record, [&](Dictionary* entry, MediaBrowserFile* item) {
        int oldPosition = entry->objectAsInt("oldS", -1);
        if (!undo)
            item->manualPositions[sorterID] = entry->objectAsInt("newS", 0);
        else if (oldPosition < 0)
            item->manualPositions.erase(sorterID);
        else
            item->manualPositions[sorterID] = oldPosition;
        item->release();
    });
    finishReplayedStep(catalogue);
}

} // namespace orvel
