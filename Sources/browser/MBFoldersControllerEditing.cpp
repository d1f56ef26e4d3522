/*
 * Edits the group tree: creates, renames, reorders, copies, pastes, deletes and flattens groups,
 * and starts imports. The edits follow one pattern: lock the current library, change the groups,
 * describe the change in a Dictionary for the UndoManager, and mark the library as changed.
 * addFolder and flattenSubGroups are building blocks that add no undo action, so their callers
 * have to record the change. Paste and file list imports go through dropObjects, which handles
 * undo itself. Where the frame lock is needed, it is taken before the library's lock.
 */
#include "browser/MBFoldersController.h"

#include "browser/ConfirmDeleteCatalogue.h"
#include "browser/MediaBrowser.h"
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
#include "core/UndoManager.h"
#include "platform/linux/File.h"
#include "platform/linux/Language.h"
#include "platform/linux/SysDialogBox.h"
#include "ui/Clipboard.h"
#include "ui/ColumnListView.h"
#include "ui/TreeView.h"

#include <algorithm>

namespace orvel {

namespace {

constexpr int untitledSlot = 407;
constexpr int contentOfSlot = 502;

// The folder path with its last component replaced; one trailing "/" is ignored.
String siblingPath(const String& path, const String& name)
{
    // For "/media/a/" and the name "b", the trailing slash goes, the last remaining slash is at 6,
    // the parent is "/media" and the result "/media/b".
    String trimmed = path;
    if (trimmed.length() > 1 && trimmed.endsWith(String("/")))
        trimmed = trimmed.subString(0, trimmed.length() - 1);
    int slash = -1;
    for (int index = trimmed.length() - 1; index >= 0; --index) {
        if (trimmed.unitAt(index) == '/') {
            slash = index;
            break;
        }
    }
    // In "/a" the last slash is at 0 and the part before it is empty, so the root is named
    // explicitly to keep the path absolute.
    String parent = slash > 0 ? trimmed.subString(0, slash) : String(slash == 0 ? "/" : "");
    if (slash < 0)
        parent = trimmed;
    parent.appendPathComponent(name);
    return parent;
}

} // namespace

// --- Creating groups.

MediaBrowserGroup* MBFoldersController::addFolder(MediaBrowserGroup* parent, String name, MediaGroupType type,
    std::vector<MediaFileFindConditionBlock>* conditions, bool doNotEdit, String* path)
{
    // Returns null without a library or parent. It adds no undo action: newFolder, dropGroups and
    // dropItems each put the returned group into a record of their own.
    GetCurrentLibraryAutoRelease current;
    MediaBrowserLibrary* catalogue = current.library;
    if (!catalogue || !parent)
        return nullptr;
    catalogue->lock(true);
    auto* group = new MediaBrowserGroup(catalogue, parent);
    group->type = type;
    group->name = name;
    // A group that mirrors no folder carries the path "0".
    group->path = path ? *path : String("0");
    if (conditions)
        group->conditions = *conditions;
    // Files and subgroups are kept apart, except at the library level: the parent's files go to
    // the new group before it is appended. The map moves over without retain or release, so the
    // references change hands with it. A caller that wants the new group to stay empty has to
    // split the content off first, as newFolder does.
    if (!parent->content.empty() && parent->type != LIBRARY) {
        group->content = parent->content;
        parent->content.clear();
    }
    parent->appendSubgroup(group);
    if (type == SMARTGROUP) {
        group->smartRebuild = true;
        group->rebuildSmartFolder();
    } else if (type == DISKGROUP) {
        // Reads the folder and has the folder watcher watch it.
        group->rebuildDiskFolder();
    }
    int position = int(parent->subgroups.size()) - 1;
    catalogue->unlock(true);
    // The row is selected only if the list is showing the parent; in another level the same number
    // would mean a different group.
    if (listView && parent == currentLevel) {
        listView->setSelection(position);
        calibrate();
    }
    if (!doNotEdit)
        selectGroup(group, true);
    catalogue->setDirty();
    return group;
}

// Adds to the current level and opens the new group for editing. Like the longer form it leaves
// undo to the caller.
MediaBrowserGroup* MBFoldersController::addFolder(String name, MediaGroupType type,
    std::vector<MediaFileFindConditionBlock>* conditions)
{
    return addFolder(currentLevel, name, type, conditions, false, nullptr);
}

// The undoable way to create a group. A null parent means the current level, and null is returned
// when the parent mirrors a folder or no library is open.
MediaBrowserGroup* MBFoldersController::newFolder(MediaBrowserGroup* parent, String name, MediaGroupType type,
    std::vector<MediaFileFindConditionBlock>* conditions, String* path)
{
    lock();
    if (!parent)
        parent = currentLevel;
    if (parent)
        parent->retain();
    unlock();
    if (isFolderMirror(parent)) {
        parent->release();
        showFolderMirrorRefusal(tableText(374));
        return nullptr;
    }
    WriteLockHold frameHold(View::setFrameLock());
    GetCurrentLibraryAutoRelease current;
    if (!parent || !current.library) {
        if (parent)
            parent->release();
        return nullptr;
    }
    current.library->lock(false);
    auto* record = new Dictionary;
    // The parent's files are moved into a content group first, which leaves addFolder nothing to
    // move the second time. For a parent with five files, the content group gets all five and the
    // requested group is appended after it, empty. The record keeps both, so that undo knows of
    // the split.
    if (!parent->content.empty() && parent->type != LIBRARY) {
        MediaBrowserGroup* split = addFolder(parent, contentGroupName(parent->name), GROUP, nullptr, false, nullptr);
        record->setObject(String("splitgroup"), split);
        if (split && !split->content.empty())
            record->setObject(String("contentMoved"), new Integer(1));
    }
    MediaBrowserGroup* group = addFolder(parent, name, type, conditions, false, path);
    parent->release();
    record->setObject(String("group"), group);
    record->setObject(String("library"), current.library);
    UndoManager::addAction(String(undoGroup), tableText(374), GroupCreated, record, this);
    current.library->unlock(false);
    return group;
}

// --- Renaming.

bool MBFoldersController::isValidFolderName(const String& name)
{
    // These names and units would not name a new folder: "." and ".." stand for existing
    // directories, "/" starts another path component, and a zero unit ends the path for the
    // system.
    if (name.isEmpty() || name == String(".") || name == String(".."))
        return false;
    for (int index = 0; index < name.length(); ++index) {
        uint16_t unit = name.unitAt(index);
        if (unit == '/' || unit == 0)
            return false;
    }
    return true;
}

String MBFoldersController::contentGroupName(const String& name)
{
    String text = tableText(contentOfSlot);
    text.replace(String("<NAME>"), name);
    return text;
}

String MBFoldersController::folderName(const String& path)
{
    String name = path.lastPathComponent();
    // The length test keeps a name consisting of just "/" from becoming empty.
    if (name.length() > 1 && name.endsWith(String("/")))
        name = name.subString(0, name.length() - 1);
    return name;
}

bool MBFoldersController::renameDiskFolder(MediaBrowserGroup* group, const String& name)
{
    // Returns true if the folder already has the wanted path. The group's path changes only after
    // the move has succeeded, so on false it still points to the existing folder. The group's name
    // is left to renameGroup.
    if (!isValidFolderName(name))
        return false;
    String oldPath = group->path;
    String newPath = siblingPath(oldPath, name);
    if (newPath == oldPath)
        return true;
    // The move never replaces, but an existing target is refused before anything moves.
    if (File::exists(newPath) || !File::moveFile(oldPath, newPath))
        return false;
    group->path = newPath;
    // The folder now lives under a path the watcher has not been given yet.
    if (DirectoryWatcher* watcher = DirectoryWatcher::mainWatcher())
        watcher->addPath(newPath);
    return true;
}

void MBFoldersController::renameGroup(MediaBrowserGroup* group, String name, bool fromTree, View* caller)
{
    if (!group)
        return;
    // Clearing the name does not leave a nameless group; it gets the untitled text.
    if (name.isEmpty())
        name = tableText(untitledSlot);
    GetCurrentLibraryAutoRelease current;
    MediaBrowserLibrary* catalogue = current.library;
    if (!catalogue)
        return;
    catalogue->lock(true);
    MediaBrowserGroup* super = group->superGroup();
    bool inDiskFolder = super && super->type == DISKGROUP;
    // Groups directly under a disk folder can be renamed from the tree only. From the list, the
    // call ends here with neither a change nor an undo step.
    if (name == group->name || (!fromTree && inDiskFolder)) {
        catalogue->unlock(true);
        return;
    }
    bool movesFolder = fromTree && inDiskFolder && !group->path.isEmpty();
    // Copied now, because renameDiskFolder overwrites the group's path and undo needs the former
    // one.
    String oldPath = group->path;
    bool moved = movesFolder && renameDiskFolder(group, name);
    if (movesFolder && !moved) {
        // The folder keeps its name, so the group does too: nothing changed, nothing to undo.
        catalogue->unlock(true);
        if (browser)
            browser->displayTitleMessage(String("The folder could not be renamed"), 1);
        return;
    }
    // The old name is copied before it is replaced below. The two path keys are present only if a
    // folder was moved on disk, which is how the record tells that case from a plain rename.
    auto* record = new Dictionary;
    record->setObject(String("old"), new String(group->name));
    record->setObject(String("new"), new String(name));
    record->setObject(String("group"), group);
    record->setObject(String("library"), catalogue);
    if (moved) {
        record->setObject(String("oldPath"), new String(oldPath));
        record->setObject(String("newPath"), new String(group->path));
    }
    group->name = name;
    UndoManager::addAction(String(undoGroup), tableText(73), GroupRenamed, record, this);
    catalogue->unlock(true);
    catalogue->setDirty();
    if (caller)
        caller->refresh(false);
}

// --- Reordering, copy and paste.

void MBFoldersController::objectsReplacedBy(ColumnListView*, const std::vector<Object*>& objects)
{
    GetCurrentLibraryAutoRelease current;
    MediaBrowserLibrary* catalogue = current.library;
    std::vector<MediaBrowserGroup*>* listed = groups();
    if (!catalogue || !listed)
        return;
    catalogue->lock(true);
    auto* undoList = new List;
    // The undo list takes the groups before the panel's references are released, so the ones
    // missing from the new order stay available for undo.
    for (MediaBrowserGroup* group : *listed)
        undoList->add(group);
    for (MediaBrowserGroup* group : *listed)
        group->release();
    listed->clear();
    auto* redoList = new List;
    std::set<Object*> seen;
    for (Object* object : objects) {
        auto* group = dynamic_cast<MediaBrowserGroup*>(object);
        if (!group)
            continue;
        // The first occurrence of a group stays itself and any further one becomes a duplicate
        // under the same parent: A, B, A turns into A, B and a copy of A. This way no group is
        // listed twice.
        if (seen.insert(group).second) {
            group->retain();
            listed->push_back(group);
            redoList->add(group);
            continue;
        }
        MediaBrowserGroup* copy = group->duplicate(true, nullptr);
        copy->setSuperGroup(group->superGroup());
        copy->retain();
        listed->push_back(copy);
        redoList->add(copy);
    }
    auto* record = new Dictionary;
    record->setObject(String("undo"), undoList);
    record->setObject(String("redo"), redoList);
    record->setObject(String("library"), catalogue);
    UndoManager::addAction(String(undoGroup), tableText(461), GroupsReordered, record, this);
    catalogue->unlock(true);
    catalogue->setDirty();
}

void MBFoldersController::copySelection(MediaBrowserGroup* superGroup, ColumnListView* list)
{
    if (!superGroup || !list)
        return;
    std::set<int> rows;
    list->getMultiSelection(rows);
    GetCurrentLibraryAutoRelease current;
    if (!current.library)
        return;
    current.library->lock(false);
    // Metadata ids belong to one library. The copies carry this table of their names, so that
    // dropGroups can convert them when they are pasted into another library. One table is shared
    // by all copies, and the reference held here is given back at the end.
    Dictionary* descriptor = current.library->generateMetadataIDtoStringDict();
    auto* copies = new List;
    for (int row : rows) {
        if (row < 0 || size_t(row) >= superGroup->subgroups.size())
            continue;
        MediaBrowserGroup* copy = superGroup->subgroups[size_t(row)]->duplicate(false, nullptr);
        copy->setMetadataSourceDescriptor(descriptor);
        copies->add(copy);
    }
    // An empty selection leaves the clipboard as it was, and the unused list is deleted.
    if (copies->length() > 0)
        Clipboard::setClip(copies, ClipboardFromProgram);
    else
        deleteObject(copies);
    if (descriptor)
        descriptor->release();
    current.library->unlock(false);
}

void MBFoldersController::paste(MediaBrowserGroup* superGroup, ColumnListView* list)
{
    {
        GetCurrentLibraryAutoRelease current;
        if (!current.library || current.library->loadState() != LibraryLoaded || !superGroup)
            return;
    }
    MediaBrowserGroup* target = superGroup;
    // One selected row means paste into that group. With none or several selected, the target
    // stays the level itself.
    if (list && list->nSelected() == 1) {
        int row = -1;
        list->selection(row);
        if (row >= 0 && size_t(row) < superGroup->subgroups.size())
            target = superGroup->subgroups[size_t(row)];
    }
    // The command stays enabled, as it is for any group: the user is told why nothing comes.
    if (isFolderMirror(target)) {
        showFolderMirrorRefusal(tableText(groupsTitleSlot));
        return;
    }
    ClipboardSourceInfo info = ClipboardFromProgram;
    Object* clip = Clipboard::currentClip(&info);
    if (!clip)
        return;
    if (auto* clipList = dynamic_cast<List*>(clip)) {
        // File names from the system are imported with their folder hierarchy, any created group
        // is not opened for editing, and the level follows it. Groups copied in the program are
        // duplicated, so the same clip can be pasted again.
        bool fromSystem = info == ClipboardFromSystemFileNames;
        std::vector<Object*> objects = clipList->getVectorAndLock();
        dropObjects(target, -1, objects, 0, !fromSystem, false, fromSystem, fromSystem, fromSystem, nullptr, false, 0,
            nullptr, nullptr);
        clipList->unlock();
    }
    clip->release();
    refreshPanel();
}

// --- Deleting and flattening.

void MBFoldersController::deleteGroups(MediaBrowserGroup* level, ColumnListView* list)
{
    // A column of the column browser deletes its own selection: the flat list's follows the
    // last column only.
    std::vector<MediaBrowserGroup*> collected;
    // The selection is collected before the level changes below. Both ways give a reference per
    // group, released at the very end, so the pointers stay valid after the groups have left the
    // tree.
    if (list && list != listView)
        collected = groupsSelectedInColumn(list);
    else
        getGroupSelection(collected);
    if (level && level != currentLevel)
        setNewLevel(level, false, false);
    GetCurrentLibraryAutoRelease current;
    MediaBrowserLibrary* catalogue = current.library;
    if (!catalogue) {
        releaseGroups(collected);
        return;
    }
    catalogue->lock(true);
    auto* removed = new List;
    auto* record = new Dictionary;
    record->setObject(String("groups"), removed);
    record->setObject(String("library"), catalogue);
    std::vector<std::pair<MediaBrowserGroup*, int>> removable;
    // Rows are noted before anything is removed: groups at rows 1 and 3 are detached with 1 and 3,
    // although the second has moved to row 2 by then. The root, which has no parent, and groups
    // inside a disk folder are passed over.
    for (MediaBrowserGroup* group : collected) {
        MediaBrowserGroup* super = group->superGroup();
        if (!super || super->type == DISKGROUP)
            continue;
        auto found = std::find(super->subgroups.begin(), super->subgroups.end(), group);
        if (found != super->subgroups.end())
            removable.push_back({ group, int(found - super->subgroups.begin()) });
    }
    MediaBrowserGroup* fallback = nullptr;
    for (auto [group, row] : removable) {
        MediaBrowserGroup* super = group->superGroup();
        // Deleting the level on display would leave the panel inside a removed group, so it moves
        // to the parent once the library is unlocked.
        if (group == currentLevel)
            fallback = super;
        group->detach(true, row);
        removed->add(group);
        super->removeSubgroup(group);
    }
    int nameSlot = 460;
    // Files taken out by the delete with content command join this record, under that command's
    // name. The field is cleared so that the next plain deletion does not claim them too.
    if (pendingFilesRemoved) {
        record->setObject(String("filesRemoved"), pendingFilesRemoved);
        pendingFilesRemoved->release();
        pendingFilesRemoved = nullptr;
        nameSlot = 456;
    }
    UndoManager::addAction(String(undoGroup), tableText(nameSlot), GroupsDeleted, record, this);
    catalogue->unlock(true);
    catalogue->setDirty();
    if (fallback)
        setNewLevel(fallback, true, false);
    if (list) {
        list->deselectAll();
        list->refresh(false);
    }
    calibrate();
    if (isTreeMode())
        updateHieraView();
    updateRelatedView(false);
    releaseGroups(collected);
}

// Replaces the subgroups of a group with the files they held, and fills entry with the group and
// its former subgroups for undo. A null group means the current level and a null library the
// current one; if either is still missing, or entry is null, nothing is changed.
void MBFoldersController::flattenSubGroups(MediaBrowserGroup* group, Dictionary* entry, MediaBrowserLibrary* given)
{
    GetCurrentLibraryAutoRelease current;
    MediaBrowserLibrary* catalogue = given ? given : current.library;
    if (!group)
        group = currentLevel;
    if (!catalogue || !group || !entry)
        return;
    catalogue->lock(true);
    auto* former = new List;
    entry->setObject(String("superGroup"), group);
    entry->setObject(String("subGroups"), former);
    List items;
    // The files are gathered while the subgroups are still attached, as the group finds them
    // through its subtree.
    group->addFilesToList(&items);
    std::vector<MediaBrowserGroup*> subgroups = group->subgroups;
    for (size_t row = 0; row < subgroups.size(); ++row) {
        MediaBrowserGroup* subgroup = subgroups[row];
        // The undo list takes the subgroup before the parent's reference is released; the other
        // way round, that release could be the last one.
        former->add(subgroup);
        subgroup->detach(true, int(row));
        subgroup->release();
    }
    group->subgroups.clear();
    // At the library level the subgroups go and no files are added to the group's own map.
    if (group->type != LIBRARY) {
        const std::vector<Object*>& listed = items.getVectorAndLock();
        FileMapAdditions added(group->content);
        for (Object* object : listed) {
            auto* item = static_cast<MediaBrowserFile*>(object);
            // Files are matched by id, so one that sat in two subgroups is added once. The
            // additions are gathered first and reach the group's content together at the commit.
            if (added.holds(item->urlID()))
                continue;
            // The map needs the library's own object for the file, with a reference of its own.
            MediaBrowserFile* own = catalogue->subscribeFile(item, false);
            own->retain();
            added.add(own->urlID(), own);
        }
        added.commit();
        items.unlock();
    }
    catalogue->unlock(true);
    catalogue->setDirty();
    calibrate();
    if (isTreeMode())
        updateHieraView();
    updateRelatedView(false);
    if (treeView)
        treeView->calibrate();
}

// --- Imports.

void MBFoldersController::dropFileList(List& paths)
{
    std::vector<Object*> items;
    const std::vector<Object*>& listed = paths.getVectorAndLock();
    for (Object* object : listed) {
        // The plain paths are wrapped in media files, since dropObjects chooses its path by object
        // type. Each is retained here and released after the drop, so an import that goes on
        // longer has to hold its own references.
        auto* item = new MediaBrowserFile;
        item->setURL(object->asString(), true);
        item->retain();
        items.push_back(item);
    }
    paths.unlock();
    // The level is taken under the panel's lock, and the drop made without it: the drop waits
    // for the frame lock, which drawing holds while it takes a catalogue's lock.
    lock();
    MediaBrowserGroup* level = currentLevel;
    if (level)
        level->retain();
    unlock();
    dropObjects(level, -1, items, 0, false, false, true, true, true, nullptr, false, 0, nullptr, nullptr);
    if (level)
        level->release();
    for (Object* item : items)
        item->release();
}

void MBFoldersController::startImportDialog(MediaBrowserGroup* target, int id)
{
    lock();
    // The dialog is given no group, so importTarget remembers where the import should go. It owns
    // a reference, and the one of an earlier request is released first.
    if (importTarget)
        importTarget->release();
    importTarget = target;
    if (importTarget)
        importTarget->retain();
    unlock();
    // An image sequence is picked as a folder, while the other two imports let the user choose
    // several files and differ in title and in the tag string handed to the dialog.
    if (id == -241) {
        new SysDialogBox(SysDialogBoxChooseFolder, this, tableText(501), tableText(117), String("IMPORTIMAGESEQUENCE"), { });
        return;
    }
    bool hierarchy = id == -205;
    new SysDialogBox(SysDialogBoxOpenSeveral, this, tableText(hierarchy ? 180 : 247), tableText(117),
        String(hierarchy ? "IMPORTCLIPSHIERA" : "IMPORTCLIPS"), { });
}

// No row is involved here, so the import goes to the current level.
void MBFoldersController::importFiles(bool hierarchy) { startImportDialog(currentLevel, hierarchy ? -205 : -201); }

} // namespace orvel
