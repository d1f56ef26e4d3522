/*
 * Takes in groups and media files dropped on the folder panel, and serves paste and file list
 * imports through the same entry point. Both objectsDropped variants lead to dropObjects, which
 * refuses folder mirrors, takes the locks and picks a path by the type of the first object. Groups
 * are moved or duplicated at once by dropGroups, which adds its undo action itself. Files go
 * through dropItems, which may create a group for them and then hands them to the library's import
 * together with the undo action.
 */
#include "browser/MBFoldersController.h"

#include "browser/MBPreviewController.h"
#include "browser/MediaBrowser.h"
#include "catalog/AddedItemsRecord.h"
#include "catalog/GetCurrentLibraryAutoRelease.h"
#include "catalog/MediaBrowserFile.h"
#include "catalog/MediaBrowserGroup.h"
#include "catalog/MediaBrowserLibrary.h"
#include "core/Dictionary.h"
#include "core/Integer.h"
#include "core/List.h"
#include "core/RWLockGuards.h"
#include "core/UndoAction.h"
#include "core/UndoManager.h"
#include "platform/linux/File.h"
#include "platform/linux/Language.h"
#include "ui/TreeView.h"

#include <algorithm>

namespace orvel {

namespace {

constexpr int untitledSlot = 407;

void setFlag(Dictionary* record, const char* key, long long value) { record->setObject(String(key), new Integer(value)); }

// Anything that is not a media file counts as no folder, which makes the static casts on the found
// items in dropItems valid.
bool isFolderItem(Object* object)
{
    auto* item = dynamic_cast<MediaBrowserFile*>(object);
    return item && File::isFolder(item->url());
}

} // namespace

// The walk starts at the group itself, so a group counts as part of its own subtree. A null group
// is in no subtree.
bool MBFoldersController::isInSubtree(MediaBrowserGroup* group, MediaBrowserGroup* ancestor)
{
    for (MediaBrowserGroup* step = group; step; step = step->superGroup())
        if (step == ancestor)
            return true;
    return false;
}

// For files, the action is created without a record and handed out through undo; dropItems fills
// in the record later. For groups, undo is left untouched, because dropGroups registers an action
// of its own.
void MBFoldersController::objectsDropped(ColumnListView*, int index, const std::vector<Object*>& objects, int dropFlags,
    UndoAction** undo)
{
    UndoAction* action = nullptr;
    if (!objects.empty() && objects.front()->typeAsID() == MediaBrowserFile::classTypeAsID() && undo) {
        action = new UndoAction(String(undoGroup), tableText(462), FilesDropped, nullptr);
        *undo = action;
    }
    dropObjects(currentLevel, index, objects, dropFlags, false, true, false, false, true, action, false, 0, nullptr,
        nullptr);
}

void MBFoldersController::objectsDropped(TreeView* tree, Object* super, int index, const std::vector<Object*>& objects,
    int dropFlags, UndoAction** undo)
{
    UndoAction* action = nullptr;
    if (!objects.empty() && objects.front()->typeAsID() == MediaBrowserFile::classTypeAsID() && undo) {
        action = new UndoAction(String(undoGroup), tableText(462), FilesDropped, nullptr);
        *undo = action;
    }
    // A drag in the tree can ask for copies, whereas the list variant above passes false.
    bool copy = tree && tree->dragIsCopy;
    dropObjects(dynamic_cast<MediaBrowserGroup*>(super), index, objects, dropFlags, copy, true, false, false, true, action,
        false, 0, nullptr, nullptr);
}

// A valid index names a row of superGroup->subgroups, and any other value means superGroup itself.
// The first object decides for the whole drop: if it is a group, dropGroups skips whatever else is
// in the vector.
void MBFoldersController::dropObjects(MediaBrowserGroup* superGroup, int index, const std::vector<Object*>& objects,
    int dropFlags, bool duplicateObjects, bool createGroupIfNoIndex, bool doNotEditCreatedFolder,
    bool setLevelIfGroupCreated, bool reproduceHierarchy, UndoAction* undoAction, bool createGroupEvenForLibraryLevel,
    int importFlags, MediaBrowserLibrary* targetLibrary, MediaBrowserLibrary* sourceLibrary)
{
    if (!superGroup)
        return;
    // The refusal is settled before any of the wider locks is taken, and its message is shown with
    // the panel's lock given back.
    lock();
    bool refused = isFolderMirror(subgroupOrLevel(superGroup, index));
    unlock();
    if (refused) {
        showFolderMirrorRefusal(tableText(groupsTitleSlot));
        return;
    }
    // The frame lock has to come before the library locks. Drawing holds it while taking a
    // library's lock, so the reverse order here could leave both waiting for each other.
    WriteLockHold frameHold(View::setFrameLock());
    GetCurrentLibraryAutoRelease current;
    MediaBrowserLibrary* catalogue = targetLibrary ? targetLibrary : current.library;
    if (!catalogue)
        return;
    catalogue->lock(false);
    if (sourceLibrary)
        sourceLibrary->lock(false);
    if (!objects.empty()) {
        ObjectTypeID type = objects.front()->typeAsID();
        if (type == MediaBrowserGroup::classTypeAsID()) {
            // Groups dropped on a row go inside the group of that row and are not inserted between
            // rows.
            MediaBrowserGroup* destination = superGroup;
            if (index >= 0 && size_t(index) < superGroup->subgroups.size())
                destination = superGroup->subgroups[size_t(index)];
            dropGroups(destination, objects, duplicateObjects, importFlags, catalogue);
        } else if (type == MediaBrowserFile::classTypeAsID()) {
            dropItems(superGroup, index, objects, dropFlags, duplicateObjects, createGroupIfNoIndex,
                doNotEditCreatedFolder, setLevelIfGroupCreated, reproduceHierarchy, undoAction,
                createGroupEvenForLibraryLevel, importFlags, catalogue);
        }
    }
    if (sourceLibrary)
        sourceLibrary->unlock(false);
    catalogue->unlock(false);
    catalogue->setDirty();
}

// The undo record holds three lists that run in parallel: the groups, their former rows and their
// former parents. Each group taken in adds one entry to all three, so an index into one is valid
// for the others.
void MBFoldersController::dropGroups(MediaBrowserGroup* destination, const std::vector<Object*>& objects, bool duplicate,
    int importFlags, MediaBrowserLibrary* catalogue)
{
    auto* first = static_cast<MediaBrowserGroup*>(objects.front());
    // A subfolder of a watched folder is always copied, never moved.
    if (first->type == DISKGROUP && first->superGroup() && first->superGroup()->type == DISKGROUP)
        duplicate = true;
    catalogue->lock(true);
    auto* record = new Dictionary;
    if (duplicate)
        setFlag(record, "duplicateObjects", 1);
    auto* moved = new List;
    auto* positions = new List;
    auto* formers = new List;
    record->setObject(String("objects"), moved);
    record->setObject(String("objectsSuperPos"), positions);
    record->setObject(String("objectsSuperGroup"), formers);
    record->setObject(String("library"), catalogue);
    setFlag(record, "importFlags", importFlags);
    std::vector<MediaBrowserGroup*> leaving;
    std::vector<MediaBrowserGroup*> entering;
    for (Object* object : objects) {
        auto* group = dynamic_cast<MediaBrowserGroup*>(object);
        if (!group)
            continue;
        // A group never goes into its own subtree: that would cut it off the tree.
        if (!duplicate && isInSubtree(destination, group))
            continue;
        if (duplicate)
            group = group->duplicate(true, catalogue);
        moved->add(group);
        // A destination with files of its own first passes them to a new subgroup, so that files
        // and subgroups do not mix. Dropping G1 and G2 on such a group gives the content group
        // first, then G1 and G2. The key check limits this to one split per drop.
        if (!destination->content.empty() && !record->keyExists(String("folderSplitDest"))) {
            record->setObject(String("folderSplitSource"), destination);
            MediaBrowserGroup* split = addFolder(destination, contentGroupName(destination->name), GROUP, nullptr, true, nullptr);
            record->setObject(String("folderSplitDest"), split);
        }
        // Rows are read while all groups are still in place, and removal waits for the next loop.
        // Two neighbours at rows 1 and 2 are recorded as 1 and 2; removing them along the way
        // would record 1 twice.
        MediaBrowserGroup* super = group->superGroup();
        int position = -1;
        if (super) {
            auto found = std::find(super->subgroups.begin(), super->subgroups.end(), group);
            if (found != super->subgroups.end())
                position = int(found - super->subgroups.begin());
        }
        if (position >= 0) {
            positions->add(new Integer(position));
            formers->add(super);
            leaving.push_back(group);
        } else {
            // A group without a former place, such as a fresh duplicate not listed under a parent,
            // gets -1 and the text "none", which keeps the lists equally long.
            positions->add(new Integer(-1));
            formers->add(new String("none"));
        }
        entering.push_back(group);
    }
    for (MediaBrowserGroup* group : leaving) {
        // This reference keeps the group alive between leaving its old parent and joining the new
        // one. It is given back after the append loop.
        group->retain();
        group->superGroup()->removeSubgroup(group);
    }
    record->setObject(String("destSuperGroup"), destination);
    for (MediaBrowserGroup* group : entering) {
        group->relinkToLibrary(catalogue);
        group->convertMetadataToLibraryUsingDescriptor(catalogue);
        group->smartRebuild = true;
        destination->appendSubgroup(group);
    }
    for (MediaBrowserGroup* group : leaving)
        group->release();
    UndoManager::addAction(String(undoGroup), tableText(461), GroupsDropped, record, this);
    catalogue->unlock(true);
}

void MBFoldersController::dropItems(MediaBrowserGroup* superGroup, int index, const std::vector<Object*>& objects,
    int dropFlags, bool duplicateObjects, bool createGroupIfNoIndex, bool doNotEditCreatedFolder,
    bool setLevelIfGroupCreated, bool reproduceHierarchy, UndoAction* undoAction, bool createGroupEvenForLibraryLevel,
    int importFlags, MediaBrowserLibrary* catalogue)
{
    // The record takes the arguments as they came in. Further down, target, index and importFlags
    // may change, and those changes are not written back to these keys.
    auto* record = new Dictionary;
    record->setObject(String("superGroup"), superGroup);
    setFlag(record, "index", index);
    setFlag(record, "dropFlags", dropFlags);
    setFlag(record, "duplicateObjects", duplicateObjects);
    setFlag(record, "createGroupIfNoIndex", createGroupIfNoIndex);
    setFlag(record, "doNotEditCreatedFolder", doNotEditCreatedFolder);
    setFlag(record, "setLevelIfGroupCreated", setLevelIfGroupCreated);
    setFlag(record, "reproduceHierarchy", reproduceHierarchy);
    setFlag(record, "createGroupEvenForLibraryLevel", createGroupEvenForLibraryLevel);
    setFlag(record, "importFlags", importFlags);
    auto* dropped = new List;
    for (Object* object : objects)
        dropped->add(object);
    record->setObject(String("objects"), dropped);
    record->setObject(String("newClipList"), new AddedItemsRecord);
    auto* newGroups = new List;
    record->setObject(String("newGroupList"), newGroups);

    if (browser && browser->previewController)
        browser->previewController->setNextCalibrateSelection(objects);

    MediaBrowserGroup* target = superGroup;
    bool groupNeeded = false;
    bool redirected = false;
    // Files should not end up beside subgroups. A drop on no row of a target with subgroups
    // therefore needs a group, and so does a drop on a row whose group has subgroups, after the
    // panel has moved into it. A row without subgroups takes the files directly.
    if (index < 0) {
        groupNeeded = !target->subgroups.empty();
    } else if (size_t(index) < target->subgroups.size()) {
        MediaBrowserGroup* sub = target->subgroups[size_t(index)];
        if (!sub->subgroups.empty()) {
            setNewLevel(sub, true, false);
            target = sub;
            groupNeeded = true;
            redirected = true;
            // The row counted the old level's subgroups: the drop now lands on the new level.
            index = -1;
        }
    }
    bool considered = (createGroupIfNoIndex && index < 0 && !redirected) || groupNeeded;
    if (considered) {
        // Folders dropped with their hierarchy get no extra group around them. Without the
        // hierarchy, files dropped at the library level stay ungrouped unless the caller insists.
        bool onlyFolders = std::all_of(objects.begin(), objects.end(), isFolderItem);
        bool make = true;
        if (reproduceHierarchy && onlyFolders)
            make = false;
        else if (!reproduceHierarchy && target->type == LIBRARY && !createGroupEvenForLibraryLevel)
            make = false;
        if (make) {
            if (setLevelIfGroupCreated)
                setNewLevel(target, true, false);
            // The library level counts as empty because addFolder leaves its files where they are.
            // With any other target that has files, addFolder moves them into the new group, which
            // is why that group is named after the target's content and not opened for editing. A
            // dropped folder's name takes precedence over both names.
            bool targetEmpty = target->files().empty() || target->type == LIBRARY;
            String name;
            auto folder = std::find_if(objects.begin(), objects.end(), isFolderItem);
            if (folder != objects.end())
                name = folderName(static_cast<MediaBrowserFile*>(*folder)->url());
            else
                name = targetEmpty ? tableText(untitledSlot) : contentGroupName(target->name);
            bool noEdit = doNotEditCreatedFolder || !targetEmpty;
            MediaBrowserGroup* group = addFolder(target, name, GROUP, nullptr, noEdit, nullptr);
            if (group) {
                auto* entry = new Dictionary;
                entry->setObject(String("superGroup"), target);
                entry->setObject(String("newGroup"), group);
                // A group just created by addFolder has content only if it took over the target's
                // files, so these are listed for undo.
                if (!group->content.empty()) {
                    auto* movedItems = new List;
                    for (auto& [urlID, item] : group->content)
                        movedItems->add(item);
                    entry->setObject(String("splitMovedFiles"), movedItems);
                    importFlags |= 12;
                }
                newGroups->add(entry);
                // The new group was appended last. With two subgroups before, it is the third,
                // index becomes 2 and the import below goes into it. If the target's own files
                // were moved out instead, index stays negative and the import goes to the target.
                if (targetEmpty)
                    index = int(target->subgroups.size()) - 1;
            }
        }
    }
    UndoAction* action = undoAction;
    if (action)
        action->setObject(record);
    else
        action = new UndoAction(String(undoGroup), tableText(462), FilesDropped, record);
    if (reproduceHierarchy)
        importFlags |= 1;
    MediaBrowserGroup* destination = target;
    if (index >= 0 && size_t(index) < target->subgroups.size())
        destination = target->subgroups[size_t(index)];
    catalogue->importFiles(objects, destination, importFlags, action);
    action->broadcaster().orderByPriority.store(true);
    action->broadcaster().registerListener(this);
    // An action supplied by the caller is left for the caller to register; adding it here as well
    // would make two undo steps of one drop. currentUndoManager returns a reference, hence the
    // release.
    if (!undoAction) {
        UndoManager* manager = UndoManager::currentUndoManager();
        manager->addAction(action);
        manager->release();
    }
}

} // namespace orvel
