/*
 * Builds the contextual menu of the folder panel, decides which of its commands are enabled, and
 * carries them out. Update and choice messages arrive in a list and a tree variant, which differ
 * mainly in how they find the target group; both then meet in commandEnabled or handleCommand.
 * From there a command opens a dialog, changes the group tree with an undo record, or gathers
 * media into a List for startFileJob. Groups gathered from a selection carry a reference each,
 * which the caller gives back through releaseGroups.
 */
#include "browser/MBFoldersController.h"

#include "browser/MBPreviewController.h"
#include "browser/MediaBrowser.h"
#include "catalog/GetCurrentLibraryAutoRelease.h"
#include "catalog/MediaBrowserFile.h"
#include "catalog/MediaBrowserGroup.h"
#include "catalog/MediaBrowserLibrary.h"
#include "core/Dictionary.h"
#include "core/List.h"
#include "core/UndoManager.h"
#include "platform/linux/Language.h"
#include "platform/linux/MenuItem.h"
#include "platform/linux/SysDialogBox.h"
#include "ui/Button.h"
#include "ui/ColumnListView.h"
#include "ui/TreeView.h"

#include <algorithm>
#include <iterator>

namespace orvel {

// Called by handleCommand with the command id, a parent view for dialogs, the current library and
// the gathered items. While it is empty, the file commands gather their items and then do nothing.
// The caller drops its own reference to the list right after the call, so a job that outlives the
// call needs one of its own.
std::function<void(int, RootView*, MediaBrowserLibrary*, List*)> MBFoldersController::startFileJob;

namespace {

// These numbers are the menu ids themselves. prepareContextualMenu writes them as literals, so a
// changed value has to be changed there and in the tables below too. The ids -100 to -106 of the
// same menu have no entry here and are passed on by the handlers.
enum Command : int {
    NewGroup = -200,
    Import = -201,
    CopyFiles = -202,
    CopyHierarchy = -203,
    RenameFiles = -204,
    ImportHierarchy = -205,
    Flatten = -206,
    UpdateClips = -207,
    Slideshow = -229,
    SearchMissing = -231,
    DeleteWithContent = -237,
    ImportSequence = -241,
    NewDirectoryGroup = -246,
    ConvertFiles = -249,
    HTMLOptions = -250,
};

// Gatekeeper of the four notify methods: an id absent from this table makes them return false
// before they touch anything, even if handleCommand has a case for it.
constexpr int listCommands[] = { -250, -249, -246, -241, -237, -231, -229, -207, -206, -205, -204, -203, -202, -201,
    -200 };
// Enabled whenever the catalogue is loaded and the browser is windowed.
constexpr int plainCommands[] = { -249, -246, -241, -231, -229, -207, -205, -204, -203, -202, -201, -200 };
// They put groups or files into their target, which a folder's mirror refuses.
constexpr int fillingCommands[] = { -246, -241, -205, -201, -200 };

template <size_t N> bool among(const int (&ids)[N], int id)
{
    return std::find(std::begin(ids), std::end(ids), id) != std::end(ids);
}

// An id of 0 makes an entry without text, and its slot is not looked up.
MenuItem menuItem(int id, int slot) { return MenuItem(id, id == 0 ? String() : tableText(slot), false, 0, 0, orvel_LanguageAny); }

} // namespace

// --- Contextual menu.

void MBFoldersController::prepareContextualMenu(ColumnListView* list, int row, View* target)
{
    // A negative row means the menu is over no group, so the entries offered are those that make
    // sense for the level itself, such as a new group or an import.
    std::vector<MenuItem> items;
    auto add = [&](int id, int slot) { items.push_back(menuItem(id, slot)); };
    if (row < 0) {
        add(-200, 374);
        add(0, 0);
        add(-102, 25);
        add(0, 0);
        add(-103, 257);
        add(-104, 50);
        add(0, 0);
        add(-201, 145);
        add(-205, 180);
    } else {
        // A missing list counts as zero selected rows. Zero then takes the same branches as
        // several: with n at 0 or 3 there is no new group, flatten, import, convert or rename
        // entry, as these are offered for one group at a time.
        int n = list ? list->nSelected() : 0;
        if (n == 1) {
            add(-200, 389);
            add(-206, 295);
            add(0, 0);
        }
        add(-101, 315);
        add(-100, 237);
        add(-102, 25);
        add(-105, 335);
        // Deleting with content works on the selected rows, so it is left out when the row under
        // the menu is not backed by a selection.
        if (n > 0)
            add(-237, 456);
        add(0, 0);
        add(-103, 257);
        add(-104, 50);
        add(0, 0);
        add(-207, 158);
        if (n == 1) {
            add(0, 0);
            add(-106, 73);
            add(0, 0);
            add(-201, 145);
            add(-205, 180);
            add(0, 0);
            add(-202, 367);
            add(-203, 220);
            add(-249, 553);
            add(-204, 20);
            add(-231, 444);
        } else {
            add(0, 0);
            add(-202, 367);
            add(-203, 220);
            add(-231, 444);
        }
        add(0, 0);
        add(-229, 31);
    }
    if (target)
        target->setContextualMenuItems(items, PullDownMenuSkin(0));
}

// --- Enabling.

bool MBFoldersController::canTargetSubGroupFromMenu(bool exactlyOne)
{
    // Away from the root, tree mode can fall back on the level itself, so no selection is needed.
    // At the root there is no such fallback and exactlyOne decides: with two groups selected,
    // flatten and web options (true) are refused while delete with content (false) is allowed. In
    // the flat list exactlyOne has no effect.
    if (isTreeMode()) {
        lock();
        bool atRoot = currentLevel && currentLevel->type == LIBRARY;
        unlock();
        if (!atRoot)
            return true;
        int n = treeView->nSelectedForCurrentLevel();
        return exactlyOne ? n == 1 : n >= 1;
    }
    return listView && listView->nSelected() > 0;
}

// The tests run from the target to the library to the window. Three commands depend on a group to
// work on, and from the tree they stay available in fullscreen: Flatten there needs a loaded
// library and a target, while Import is disabled until the browser is windowed again.
bool MBFoldersController::commandEnabled(int id, bool contextual, bool fromTree, MediaBrowserGroup* target)
{
    if (among(fillingCommands, id) && isFolderMirror(target))
        return false;
    bool loaded = false;
    {
        GetCurrentLibraryAutoRelease current;
        loaded = current.library && current.library->loadState() == LibraryLoaded;
    }
    bool windowed = !(browser && browser->isFullscreen());
    if (id == HTMLOptions || id == DeleteWithContent || id == Flatten) {
        bool targets = contextual || canTargetSubGroupFromMenu(id != DeleteWithContent);
        return loaded && (fromTree || windowed) && targets;
    }
    return loaded && windowed;
}

// Returning false leaves the item as it was, for another handler to decide on; true means its
// enabled state has been settled here.
bool MBFoldersController::notifyUpdateMenuItem(ColumnListView*, int row, MenuItem* item, bool contextual)
{
    if (!among(listCommands, item->menuID))
        return false;
    lock();
    // A new directory group goes into the level whatever row the menu is over.
    MediaBrowserGroup* target = item->menuID == NewDirectoryGroup ? currentLevel : rowGroup(row);
    // The reference is taken under the lock, so the group stays alive while commandEnabled looks
    // at it after the unlock.
    if (target)
        target->retain();
    unlock();
    item->enabled = commandEnabled(item->menuID, contextual, false, target);
    if (target)
        target->release();
    return true;
}

// The tree variant leaves the web options entry undecided, although the tree's message handler
// below does carry that command out.
bool MBFoldersController::notifyUpdateMenuItem(TreeView*, Object* level, MenuItem* item, bool contextual)
{
    int id = item->menuID;
    if (id == HTMLOptions || !among(listCommands, id))
        return false;
    auto* target = contextual && id != NewDirectoryGroup ? dynamic_cast<MediaBrowserGroup*>(level) : currentLevel;
    item->enabled = commandEnabled(id, contextual, true, target);
    return true;
}

// --- Commands.

bool MBFoldersController::notifyHandleMenuMessage(ColumnListView*, int row, int id, bool)
{
    if (!among(listCommands, id))
        return false;
    // With a valid row the panel first moves into that group, so the new group is created in the
    // level on display and addFolder can select it in the list. With a row out of range, such as
    // -1, the new group goes into the current level.
    if (id == NewGroup) {
        lock();
        MediaBrowserGroup* target = currentLevel;
        if (currentLevel && row >= 0 && size_t(row) < currentLevel->subgroups.size()) {
            target = currentLevel->subgroups[size_t(row)];
            setNewLevel(target, true, false);
        }
        if (target)
            target->retain();
        unlock();
        newFolder(target, tableText(407), GROUP, nullptr, nullptr);
        if (target)
            target->release();
        return true;
    }
    lock();
    MediaBrowserGroup* target = rowGroup(row);
    if (target)
        target->retain();
    unlock();
    bool handled = handleCommand(target, id, listView, false);
    if (target)
        target->release();
    return handled;
}

// Without a target the command counts as handled and nothing happens. A new group is dealt with
// here, after moving the level to the target, because handleCommand has no case for it.
bool MBFoldersController::notifyHandleMenuMessage(TreeView*, Object* object, int id, bool contextual,
    ColumnListView* list)
{
    if (!among(listCommands, id))
        return false;
    auto* target = contextual ? dynamic_cast<MediaBrowserGroup*>(object) : currentLevel;
    if (!target)
        return true;
    target->retain();
    if (id == NewGroup) {
        setNewLevel(target, true, false);
        newFolder(target, tableText(407), GROUP, nullptr, nullptr);
    } else {
        handleCommand(target, id, list, true);
    }
    target->release();
    return true;
}

// A column without a selection stands for the group it lists, the catalogue's root aside.
std::vector<MediaBrowserGroup*> MBFoldersController::groupsSelectedInColumn(ColumnListView* list)
{
    std::vector<MediaBrowserGroup*> selected;
    if (!list || !treeView)
        return selected;
    // Each group comes with a reference. The set orders by address, so the result does not follow
    // the order of the rows.
    std::set<Object*> objects;
    list->getSelectedObjects(objects);
    for (Object* object : objects)
        selected.push_back(static_cast<MediaBrowserGroup*>(object));
    if (!selected.empty())
        return selected;
    // The listed object arrives with a reference, which either passes into the result or is
    // released here when the object is the root or not a group.
    Object* listed = treeView->tableToSuperObject(list);
    auto* group = dynamic_cast<MediaBrowserGroup*>(listed);
    if (group && group->type != LIBRARY)
        selected.push_back(group);
    else if (listed)
        listed->release();
    return selected;
}

std::vector<MediaBrowserGroup*> MBFoldersController::groupsSelectedInList()
{
    // Unlike the column variant there is no fallback: no selection gives an empty result, and the
    // caller decides what to do about it.
    std::vector<MediaBrowserGroup*> selected;
    if (!listView)
        return selected;
    std::set<Object*> objects;
    listView->getSelectedObjects(objects);
    for (Object* object : objects)
        selected.push_back(static_cast<MediaBrowserGroup*>(object));
    return selected;
}

void MBFoldersController::showSlideshowOfGrid()
{
    if (!browser || !browser->previewController)
        return;
    std::vector<MediaBrowserFile*> items;
    // The slideshow takes its files from the preview grid, whatever group was clicked. getFiles
    // hands out a reference for each file, given back once the slideshow has been created.
    browser->previewController->getFiles(items, false);
    browser->createSlideShow(items);
    for (MediaBrowserFile* item : items)
        item->release();
}

void MBFoldersController::showWebOptions(MediaBrowserGroup* clicked)
{
    if (!browser)
        return;
    GetCurrentLibraryAutoRelease current;
    lock();
    // The tree passes the clicked group; the flat list passes null, and the selected level is
    // looked up under the lock.
    MediaBrowserGroup* group = clicked ? clicked : currentSelectedLevel();
    if (group)
        group->retain();
    unlock();
    if (!group)
        return;
    browser->showGroupWebOptions(current.library, group);
    group->release();
}

// Returns true on every path, also when there was nothing to work on. The cases that return from
// the switch need no file list; the remaining ids fall through to the gathering code after it.
bool MBFoldersController::handleCommand(MediaBrowserGroup* target, int id, ColumnListView* list, bool fromTree)
{
    switch (id) {
    case Import:
    case ImportHierarchy:
    case ImportSequence:
        startImportDialog(target, id);
        return true;
    case NewDirectoryGroup:
        // The clicked group is not kept for the dialog, in line with the rule that a directory
        // group goes into the level.
        new SysDialogBox(SysDialogBoxChooseFolder, this, tableText(501), tableText(410), String("NEWDIRECTORYGROUP"), { });
        return true;
    case Flatten: {
        std::vector<MediaBrowserGroup*> selected = fromTree ? groupsSelectedInColumn(list) : groupsSelectedInList();
        // A clicked but unselected row stands in for the selection. It is retained because
        // releaseGroups gives back a reference for every entry.
        if (selected.empty() && !fromTree && target)
            selected.push_back(static_cast<MediaBrowserGroup*>(target->retain()));
        flattenWithUndo(selected);
        releaseGroups(selected);
        return true;
    }
    case DeleteWithContent:
        removeShownContentThenDelete(list, fromTree);
        return true;
    case Slideshow:
        showSlideshowOfGrid();
        return true;
    case HTMLOptions:
        showWebOptions(fromTree ? target : nullptr);
        return true;
    default:
        break;
    }
    // The jobs on the media files of the selected groups.
    std::vector<MediaBrowserGroup*> selected = fromTree ? groupsSelectedInColumn(list) : groupsSelectedInList();
    if (id == UpdateClips) {
        for (MediaBrowserGroup* group : selected)
            updateClips(group);
        releaseGroups(selected);
        return true;
    }
    auto* items = new List;
    items->retain();
    lock();
    for (MediaBrowserGroup* group : selected) {
        // The job receives groups for the hierarchy copy, one duplicate per selected group, and
        // media files for the other ids, so it has to tell them apart by the id.
        if (id == CopyHierarchy)
            items->add(group->duplicate(false, nullptr));
        else
            grabFiles(group, *items);
    }
    unlock();
    releaseGroups(selected);
    if (items->length() > 0 && startFileJob) {
        GetCurrentLibraryAutoRelease current;
        startFileJob(id, dialogParent(), current.library, items);
    }
    items->release();
    return true;
}

// However many groups are flattened, one undo action covers them: each target gets its own entry
// in "groups", which flattenSubGroups fills with what it took apart. An empty selection leaves no
// undo step.
void MBFoldersController::flattenWithUndo(const std::vector<MediaBrowserGroup*>& targets)
{
    GetCurrentLibraryAutoRelease current;
    if (!current.library || targets.empty())
        return;
    auto* record = new Dictionary;
    auto* entries = new List;
    record->setObject(String("groups"), entries);
    record->setObject(String("library"), current.library);
    for (MediaBrowserGroup* target : targets) {
        auto* entry = new Dictionary;
        entries->add(entry);
        flattenSubGroups(target, entry, nullptr);
    }
    updateRelatedView(false);
    UndoManager::addAction(String(undoGroup), tableText(295), GroupsFlattened, record, this);
}

void MBFoldersController::contentOfGroupsSelectedInColumn(ColumnListView* list, List& items)
{
    std::vector<MediaBrowserGroup*> groups = groupsSelectedInColumn(list);
    List all;
    for (MediaBrowserGroup* group : groups)
        grabFiles(group, all);
    releaseGroups(groups);
    // A file may sit in several of the selected groups. Groups holding A, B and B, C give A, B, C:
    // the first occurrence counts and the order is kept.
    std::set<Object*> seen;
    for (int i = 0, n = all.length(); i < n; ++i) {
        Object* item = all.objectAtPosNoRetain(i);
        if (seen.insert(item).second)
            items.add(item);
    }
}

void MBFoldersController::removeShownContentThenDelete(ColumnListView* list, bool fromTree)
{
    MBPreviewController* grid = browser ? browser->previewController : nullptr;
    if (grid) {
        List items;
        if (fromTree) {
            // The grid shows the groups of the last column; a column to its left deletes its own.
            contentOfGroupsSelectedInColumn(list, items);
        } else {
            std::vector<MediaBrowserFile*> shown;
            grid->getFiles(shown, false);
            for (MediaBrowserFile* item : shown) {
                items.add(item);
                item->release();
            }
        }
        // A list left from an earlier call that deleteGroups did not take up is dropped first, so
        // old files cannot slip into the next undo record.
        if (pendingFilesRemoved)
            pendingFilesRemoved->release();
        pendingFilesRemoved = new List;
        pendingFilesRemoved->retain();
        grid->removeObjectsFromLibrary(items, pendingFilesRemoved);
    }
    // This message goes out last, when the files have left the library and pendingFilesRemoved is
    // set. deleteGroups puts that list into its own record, so the files and groups share one undo
    // action.
    if (!fromTree && listView)
        listView->handleContextualMenuMessage(-105);
    else if (list)
        list->handleMenuMessage(-105);
}

} // namespace orvel
