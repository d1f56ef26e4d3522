// The grid's command layer: its contextual menu, the enabling of its command ids and their
// dispatch, with "Remove From Catalog", "Move To Trash", renaming and the batch dialogs.

#include "core/Preferences.h"
#include "browser/MBBatchJobStarter.h"
#include "browser/MBMoveToTrash.h"
#include "browser/MBMoveToTrashDialog.h"
#include "browser/MBPreviewContentSources.h"
#include "browser/MBPreviewController.h"
#include "catalog/GetCurrentLibraryAutoRelease.h"
#include "catalog/MediaBrowserFile.h"
#include "catalog/MediaBrowserLibrary.h"
#include "core/Dictionary.h"
#include "core/List.h"
#include "core/StringBuilder.h"
#include "core/UndoAction.h"
#include "core/UndoManager.h"
#include "platform/linux/DesktopEntryName.h"
#include "platform/linux/Language.h"
#include "platform/linux/MenuItem.h"
#include "ui/ColumnListView.h"
#include "ui/PullDownMenu.h"
#include "ui/RootView.h"

namespace orvel {

namespace {

// Distinct from the kinds used for rating and orientation steps, which go under the same
// "_MediaLibrary_" name.
constexpr int removalKind = 1;
// Menu entries for applications carry their list position in the id: the third one has 1000002,
// and the dispatch subtracts the base to get position 2 again. The range stays clear of the
// negative ids below.
constexpr int openWithFirstID = 1000000;
constexpr int openWithLastID = 1999999;
// Must equal the constant that applyStarsToSelection compares with; any other number would be
// taken as a rating.
constexpr int clearRejection = 65535;

// Ids run downwards, so FiveStars is the lowest star id and VerticalSymmetry the lowest rotation
// id. Range tests and arithmetic rely on both runs having no gaps.
enum GridCommand : int {
    NewGroupWithSelection = -200,
    CopyFiles = -202,
    RenameFiles = -204,
    UpdateClips = -207,
    OpenWithDefault = -208,
    RevealFile = -209,
    OneStar = -210,
    FiveStars = -214,
    RotateClockwise = -215,
    VerticalSymmetry = -219,
    RemoveFromCatalog = -227,
    FindSimilarFiles = -228,
    Slideshow = -229,
    MoveFiles = -230,
    SearchMissingFiles = -231,
    DefaultOrientation = -232,
    Reject = -233,
    NoRate = -235,
    DoNotReject = -236,
    Reimport = -238,
    MoveToTrash = -239,
    ConvertFiles = -249,
    WebExportOptions = -251,
};

// The contextual menu offers these, but isGridCommand does not know them, so the update and
// dispatch methods return false for them.
enum EditCommand : int {
    CopyCommand = -100,
    CutCommand = -101,
    SelectAllCommand = -103,
    DeselectAllCommand = -104,
    RemoveFromGroupsCommand = -105,
};

// Gatekeeper for both notifyUpdateMenuItem and notifyHandleMenuMessage. A new command must be
// added here as well as to the dispatch, or it is never enabled or run by them.
bool isGridCommand(int id)
{
    if (id >= openWithFirstID && id <= openWithLastID)
        return true;
    switch (id) {
    case NewGroupWithSelection: case CopyFiles: case RenameFiles: case UpdateClips: case OpenWithDefault:
    case RevealFile: case RemoveFromCatalog: case FindSimilarFiles: case Slideshow: case MoveFiles:
    case SearchMissingFiles: case DefaultOrientation: case Reject: case NoRate: case DoNotReject: case Reimport:
    case MoveToTrash: case ConvertFiles: case WebExportOptions:
        return true;
    default:
        // Covers the ids between the named ends, such as -212 for three stars or -217 for a half
        // turn.
        return (id >= FiveStars && id <= OneStar) || (id >= VerticalSymmetry && id <= RotateClockwise);
    }
}

bool needsExactlyOne(int id) { return id == WebExportOptions || id == FindSimilarFiles || id == RevealFile; }

MenuItem item(int id, const String& title) { return MenuItem(id, title, false, 0, 0, orvel_Language(-1)); }

MenuItem item(int id, int slot) { return item(id, tableText(slot)); }

MenuItem separator() { return item(0, String()); }

// The open-with list of the preferences, retained, or null.
List* openWithApplications()
{
    Object* stored = Preferences::object(String("MBApplicationLinkSupport"));
    // A preference of another type is released and treated as no list. A missing one passes
    // through the cast as null.
    if (stored && stored->typeAsID() != List::classTypeAsID()) {
        stored->release();
        return nullptr;
    }
    return static_cast<List*>(stored);
}

void appendOpenWithItems(std::vector<MenuItem>& items)
{
    List* applications = openWithApplications();
    if (!applications)
        return;
    // The reference is only good while the list is locked, which is why emptiness is noted before
    // unlock.
    const std::vector<Object*>& paths = applications->getVectorAndLock();
    for (size_t i = 0; i < paths.size(); ++i) {
        StringBuilder title;
        title.append(tableText(250));
        title.append(applicationShownName(paths[i]->asString()));
        items.push_back(item(openWithFirstID + int(i), title.toString()));
    }
    bool any = !paths.empty();
    applications->unlock();
    applications->release();
    if (any)
        items.push_back(separator());
}

} // namespace

// Builds the menu anew each time it opens. A negative index gets just the two selection commands;
// otherwise the entries depend on how many items are selected.
void MBPreviewController::notifyContextualMenuWillBegin(ColumnListView* view, int index)
{
    if (!view)
        return;
    std::vector<MenuItem> items;
    if (index < 0) {
        items = { item(SelectAllCommand, 257), item(DeselectAllCommand, 50) };
        view->setContextualMenuItems(items, PullDownMenuSkinNormal);
        return;
    }
    int selected = view->nSelected();
    items.push_back(item(OpenWithDefault, 397));
    appendOpenWithItems(items);
    // These two work on exactly one item, in line with needsExactlyOne, so they are left out for
    // larger selections instead of being shown disabled.
    if (selected == 1) {
        items.push_back(item(RevealFile, 155));
        items.push_back(item(FindSimilarFiles, 130));
    }
    const std::vector<std::vector<std::pair<int, int>>> groups = {
        { { CutCommand, 315 }, { CopyCommand, 237 }, { RemoveFromGroupsCommand, 473 }, { RemoveFromCatalog, 416 } },
        { { SelectAllCommand, 257 }, { DeselectAllCommand, 50 } },
        { { UpdateClips, 158 } },
        { { NewGroupWithSelection, 329 } },
        { { CopyFiles, 382 }, { MoveFiles, 445 }, { ConvertFiles, 553 }, { RenameFiles, 20 },
            { SearchMissingFiles, 444 }, { MoveToTrash, 488 } },
    };
    for (const auto& group : groups) {
        items.push_back(separator());
        for (auto [id, slot] : group)
            items.push_back(item(id, slot));
    }
    items.push_back(separator());
    const char* stars[] = { "<*>", "<**>", "<***>", "<****>", "<*****>" };
    // Each step down in id adds a star: i = 2 gives id -212 with the title "<***>".
    for (int i = 0; i < 5; ++i)
        items.push_back(item(OneStar - i, String(stars[i])));
    items.push_back(item(NoRate, 440));
    const std::vector<std::vector<std::pair<int, int>>> tail = {
        { { Reject, 441 }, { DoNotReject, 446 } },
        { { RotateClockwise, 394 }, { RotateClockwise - 1, 252 }, { RotateClockwise - 2, 232 },
            { RotateClockwise - 3, 288 }, { VerticalSymmetry, 366 }, { DefaultOrientation, 439 } },
        { { Slideshow, 31 } },
    };
    for (const auto& group : tail) {
        items.push_back(separator());
        for (auto [id, slot] : group)
            items.push_back(item(id, slot));
    }
    view->setContextualMenuItems(items, PullDownMenuSkinNormal);
}

// Returns true once it has decided the state of an item, and false for ids that are not the
// grid's. In full screen the grid's commands are disabled whatever is selected.
bool MBPreviewController::notifyUpdateMenuItem(ColumnListView*, int, MenuItem* menuItem, bool)
{
    if (!menuItem || !isGridCommand(menuItem->menuID))
        return false;
    if (m_sources->isFullscreen()) {
        menuItem->enabled = false;
        return true;
    }
    int selected = m_listView ? m_listView->nSelected() : 0;
    menuItem->enabled = needsExactlyOne(menuItem->menuID) ? selected == 1 : selected > 0;
    return true;
}

bool MBPreviewController::notifyHandleMenuMessage(ColumnListView*, int, int id, bool)
{
    if (!isGridCommand(id))
        return false;
    // The upper end needs no test, since isGridCommand has already refused larger ids.
    if (id >= openWithFirstID) {
        openWithApplication(id - openWithFirstID);
        return true;
    }
    if (id <= OneStar && id >= FiveStars) {
        // Reverses the menu's numbering: id -212 gives -210 + 212 + 1 = 3 stars.
        applyStarsToSelection(m_listView, OneStar - id + 1);
        return true;
    }
    if ((id <= RotateClockwise && id >= VerticalSymmetry) || id == DefaultOrientation) {
        applyRotateFunction(m_listView, id);
        return true;
    }
    switch (id) {
    case NewGroupWithSelection: newGroupWithSelection(); break;
    case CopyFiles: startBatchJob(MBBatchJobKind::Copy); break;
    case MoveFiles: startBatchJob(MBBatchJobKind::Move); break;
    case SearchMissingFiles: startBatchJob(MBBatchJobKind::SearchMissingFiles); break;
    case ConvertFiles: startBatchJob(MBBatchJobKind::Convert); break;
    case RenameFiles: renameSelection(); break;
    // The flag is onlyIfOutdated: an update reloads outdated media only, while a reimport below
    // asks for a reload regardless.
    case UpdateClips: updateSelectedClips(true); break;
    case Reimport: updateSelectedClips(false); break;
    case OpenWithDefault: openOrRevealSelection(true); break;
    case RevealFile: openOrRevealSelection(false); break;
    case RemoveFromCatalog: removeSelectionFromCatalog(); break;
    case FindSimilarFiles: findSimilarFiles(); break;
    case Slideshow: createSlideShow(); break;
    case NoRate: applyStarsToSelection(m_listView, 0); break;
    // Setting or lifting a rejection is followed by calibrate, so the grid is worked out again
    // with the new ratings. The star commands do not ask for that here.
    case Reject:
        applyStarsToSelection(m_listView, -1);
        calibrate(false, true);
        break;
    case DoNotReject:
        applyStarsToSelection(m_listView, clearRejection);
        calibrate(false, true);
        break;
    case MoveToTrash: askToMoveSelectionToTrash(); break;
    case WebExportOptions: setClipWebExportOptions(); break;
    default: break;
    }
    return true;
}

// Prefers the root offered by the sources and falls back on the list's own. It can still be null,
// so callers that need a place for a dialog must test it.
RootView* MBPreviewController::dialogRoot()
{
    if (RootView* root = m_sources->dialogRoot())
        return root;
    return m_listView ? m_listView->rootView() : nullptr;
}

// Hands back a retained list that the caller must release. With nothing selected the list is
// empty, not null.
List* MBPreviewController::selectedItemList()
{
    auto* items = new List;
    items->retain();
    m_dataLock.lock();
    for (MediaBrowserFile* selected : selectedItemsNoLock(m_listView))
        items->add(selected);
    m_dataLock.unlock();
    return items;
}

// Does nothing without an installed starter, a current catalogue or a selected item. The list is
// released as soon as start returns, so a starter that works on later must hold its own reference.
void MBPreviewController::startBatchJob(MBBatchJobKind kind)
{
    MBBatchJobStarter* starter = MBBatchJobStarter::installed();
    GetCurrentLibraryAutoRelease current;
    List* items = selectedItemList();
    if (starter && current.library && items->length() > 0)
        starter->start(kind, dialogRoot(), current.library, *items);
    items->release();
}

// One item goes to renameFile with its string form, several go to the batch rename, and an empty
// selection starts nothing.
void MBPreviewController::renameSelection()
{
    MBBatchJobStarter* starter = MBBatchJobStarter::installed();
    GetCurrentLibraryAutoRelease current;
    List* items = selectedItemList();
    if (starter && current.library) {
        if (items->length() == 1) {
            Object* only = items->objectAtPos(0);
            starter->renameFile(dialogRoot(), current.library, only->asString());
            only->release();
        } else if (items->length() > 1) {
            starter->start(MBBatchJobKind::Rename, dialogRoot(), current.library, *items);
        }
    }
    items->release();
}

// Removes the selection as a step that can be undone. The "filesRemoved" list is put into the
// record first and filled by removeObjectsFromLibrary afterwards; the action reaches the undo
// manager only when that is done.
void MBPreviewController::removeSelectionFromCatalog()
{
    auto* record = new Dictionary;
    auto* action = new UndoAction("_MediaLibrary_", tableText(416), removalKind, record);
    // Registers this controller with the action, so that it is told when the step is undone or
    // redone.
    action->broadcaster().registerListener(this);
    GetCurrentLibraryAutoRelease current;
    auto* removed = new List;
    if (current.library)
        record->setObject("library", current.library);
    record->setObject("filesRemoved", removed);
    List* items = selectedItemList();
    removeObjectsFromLibrary(*items, removed);
    items->release();
    UndoManager::addActionToCurrentManager(action);
}

void MBPreviewController::askToMoveSelectionToTrash()
{
    m_dataLock.lock();
    std::vector<MediaBrowserFile*> items = selectedItemsNoLock(m_listView);
    m_dataLock.unlock();
    RootView* root = dialogRoot();
    // Nothing moves without the question, which needs somewhere to be shown.
    if (items.empty() || !root)
        return;
    // An earlier question is closed first, which leaves at most one trash dialog attached to the
    // grid.
    closeTrashDialog();
    m_trashDialog = new MBMoveToTrashDialog(root, this, items);
    m_trashDialog->retain();
}

// Can be called at any time, as it returns when there is no dialog. The grid's reference is held
// through forgetGrid and close, and the pointer is cleared so that a second call finds nothing to
// release.
void MBPreviewController::closeTrashDialog()
{
    if (!m_trashDialog)
        return;
    m_trashDialog->forgetGrid();
    m_trashDialog->close();
    m_trashDialog->release();
    m_trashDialog = nullptr;
}

// Moves the files, then takes only those that really went out of the catalogue. If two of three
// succeed, two items are removed and the third is reported through a second dialog.
void MBPreviewController::moveItemsToTrash(const std::vector<MediaBrowserFile*>& items, View* parent)
{
    // The grid lets go of its dialog without closing it, unlike closeTrashDialog.
    if (m_trashDialog) {
        m_trashDialog->forgetGrid();
        m_trashDialog->release();
        m_trashDialog = nullptr;
    }
    std::vector<String> failures;
    std::vector<MediaBrowserFile*> trashed = MBMoveToTrash::trash(items, failures);
    if (!trashed.empty()) {
        auto* gone = new List;
        gone->retain();
        for (MediaBrowserFile* item : trashed)
            gone->add(item);
        // removeObjectsFromLibrary needs a list to fill, but this one is dropped at once: moving
        // to the trash adds no undo step here.
        auto* scratch = new List;
        scratch->retain();
        removeObjectsFromLibrary(*gone, scratch);
        scratch->release();
        gone->release();
    }
    // Failures are shown over the given parent, or over the grid's dialog root when there is none.
    if (!parent)
        parent = dialogRoot();
    if (!failures.empty() && parent)
        new MBMoveToTrashDialog(parent, failures);
}

// Completes the id scheme of appendOpenWithItems by reading the preference list again and taking
// the entry at the given position.
void MBPreviewController::openWithApplication(int position)
{
    List* applications = openWithApplications();
    if (!applications)
        return;
    // A negative position is not looked up, and a position without an entry opens nothing. The
    // entry found carries a reference, released after its path has been used.
    Object* entry = position >= 0 ? applications->objectAtPos(position) : nullptr;
    if (entry) {
        openWithAppAtPath(entry->asString());
        entry->release();
    }
    applications->release();
}

} // namespace orvel
