/*
 * Shows the open catalogues as a list and defers what the user does there to the main tick.
 * Selecting a row only stores a catalogue in `requestedCatalogue`; a finished drop stores the
 * catalogue current at that moment in `dropSource`, while the dropped objects wait in
 * `pendingObjects`. `mainThreadSpendTime` takes the request first and the drop second, so the
 * objects land in the catalogue that has just become current. Both slots hold a reference of their
 * own and change hands under the lock of the catalogue list. A drop passes through
 * `objectsDropped`, which collects, and then `notifyDropFinished`, which chooses the target.
 */
#include "browser/MBCatalogController.h"

#include "browser/CatalogCell.h"
#include "browser/ConfirmDeleteCatalogue.h"
#include "browser/MBFoldersController.h"
#include "browser/MBPreviewController.h"
#include "browser/MediaBrowser.h"
#include "catalog/GetCurrentLibraryAutoRelease.h"
#include "catalog/MediaBrowserFile.h"
#include "catalog/MediaBrowserGroup.h"
#include "catalog/MediaBrowserLibrary.h"
#include "core/Dictionary.h"
#include "core/RWLockGuards.h"
#include "platform/linux/ApplicationService.h"
#include "platform/linux/File.h"
#include "ui/BoxView.h"
#include "ui/Clipboard.h"
#include "ui/ColumnListView.h"
#include "ui/ControlMessage.h"
#include "ui/FrameFlags.h"
#include "ui/RootView.h"
#include "ui/ScrollView.h"
#include "ui/TreeView.h"

#include <cstdio>

namespace orvel {

namespace {

constexpr int listOptionFlags = ListReturnRenames | ListIgnoreClickModifiers | ListNoSelectAllCommands
    | ListDropKeepsSelection;

// Puts a catalogue, or null, into a slot that owns one reference. The caller keeps its own
// reference.
void replaceRetained(MediaBrowserLibrary*& slot, MediaBrowserLibrary* catalogue)
{
    // Retained before the old one is released: when both are the same catalogue and the slot holds
    // its last reference, the other order would destroy it.
    if (catalogue)
        catalogue->retain();
    if (slot)
        slot->release();
    slot = catalogue;
}

} // namespace

MBCatalogController::MBCatalogController(MediaBrowser* owner)
    : browser(owner)
{
    // Without a browser or its zone nothing is built or registered, and `uiBuilt` stays false,
    // which makes the destructor skip its work too.
    if (!browser || !browser->zoneView(MediaBrowser::CatalogsZone))
        return;
    MediaBrowserLibrary::setLoadingPercentListener(this);
    buildUI();
    uiBuilt = true;
    dropRow = -1;
    ApplicationService::registerMainThreadPeriodical(this);
}

MBCatalogController::~MBCatalogController()
{
    if (!uiBuilt)
        return;
    // Cleared only while it still points here, so a listener set by someone else in the meantime
    // stays registered.
    if (MediaBrowserLibrary::loadingPercentListener() == this)
        MediaBrowserLibrary::setLoadingPercentListener(nullptr);
    ApplicationService::unregisterMainThreadPeriodical(this, true);
    // The list sits inside a parent view made along with it, so it is the parent that is taken out
    // of the zone.
    if (listView && listView->superView())
        listView->superView()->unlink();
    // Requests that no tick has taken yet are dropped, and their references with them.
    replaceRetained(requestedCatalogue, nullptr);
    replaceRetained(dropSource, nullptr);
}

void MBCatalogController::buildUI()
{
    View* zone = browser->zoneView(MediaBrowser::CatalogsZone);
    Rectangle frame;
    {
        // The view structure lock covers only the reading of the frame; it is released before the
        // new views are linked into the zone.
        ReadLockHold hold(View::structLock());
        frame = zone->frame();
    }
    // The list fills what the two bars leave: in a zone 200 wide and 500 high the top bar takes 0
    // to 32, the bottom bar 490 to 500, and the list 32 to 490.
    float w = frame.right - frame.left;
    float h = frame.bottom - frame.top;
    auto* top = new BoxView;
    top->link(zone);
    top->setFrame({ 0, 0, w, 32 });
    top->setFrameFlags(FrameRightFollowsWidth);
    top->setStyle(BoxStyleBarLineBottom);
    auto* bottom = new BoxView;
    bottom->link(zone);
    bottom->setFrame({ 0, h - 10, w, h });
    bottom->setFrameFlags(FrameTopFollowsHeight | FrameRightFollowsWidth | FrameBottomFollowsHeight);
    bottom->setStyle(BoxStyleBarLineTop);
    listView = ColumnListView::createColumnListView(zone, this, 38, { 0, 32, w, h - 10 },
        FrameRightFollowsWidth | FrameBottomFollowsHeight, true, false, nullptr);
    listView->setDefaultCell(new CatalogCell);
    listView->defaultColumnWidth = 190;
    listView->setFrameFlags(FrameRightFollowsWidth | FrameBottomFollowsHeight);
    listView->behaviourFlags = listOptionFlags;
    {
        // The drop flags belong to the list's table, so they are written under its table lock.
        WriteLockHold hold(listView->tableLock);
        listView->dropFlags[MediaBrowserFile::classTypeAsID()] = 3;
        listView->dropFlags[MediaBrowserGroup::classTypeAsID()] = 3;
    }
    listView->setDropAcceptedTypes({ MediaBrowserFile::classTypeAsID(), MediaBrowserGroup::classTypeAsID() });
    // The parent is adjusted only if it really is a scroll view; otherwise the list is left as
    // created.
    if (auto* scroll = dynamic_cast<ScrollView*>(listView->superView())) {
        scroll->setCenterVertically(false);
        scroll->setCenterHorizontally(true);
        scroll->calibrate();
    }
    listView->calibrate();
    listView->setSelection(MediaBrowserLibrary::currentLibraryIndex());
}

// Guards the catalogue list as well as the two request slots. `nObjects` and `object` read the
// list without locking, so their caller must hold this lock around them.
void MBCatalogController::lock() { MediaBrowserLibrary::librariesLock.lock(); }

void MBCatalogController::unlock() { MediaBrowserLibrary::librariesLock.unlock(); }

int MBCatalogController::nObjects(ColumnListView*) { return int(MediaBrowserLibrary::itsLibraries.size()); }

Object* MBCatalogController::object(ColumnListView*, int index)
{
    // Answers a retained catalogue that the caller must release, or null when no catalogue is
    // open. An index outside the list is reported and answered with the first catalogue instead of
    // reading past the end.
    auto& list = MediaBrowserLibrary::itsLibraries;
    if (list.empty())
        return nullptr;
    if (index < 0 || size_t(index) >= list.size()) {
        std::puts("MBCatalogController::object ERROR");
        index = 0;
    }
    MediaBrowserLibrary* catalogue = list[size_t(index)];
    catalogue->retain();
    return catalogue;
}

void MBCatalogController::notifySelectionChanged(ColumnListView* list)
{
    // Stays -1 when nothing is selected, in which case an earlier request is left as it is.
    int row = -1;
    list->selection(row);
    if (row < 0)
        return;
    // Held from the lookup to the exchange, so the row cannot come to mean another catalogue in
    // between.
    lock();
    auto* catalogue = static_cast<MediaBrowserLibrary*>(object(list, row));
    // `object` gave one reference and the slot takes a second; releasing the first leaves the slot
    // as the only holder from here. A newer selection replaces one not yet applied, so only the
    // last one counts.
    replaceRetained(requestedCatalogue, catalogue);
    if (catalogue)
        catalogue->release();
    unlock();
}

bool MBCatalogController::acceptDropOver(ColumnListView*, int row)
{
    // A negative row is the empty part of the list, where `notifyDropFinished` makes a new
    // catalogue for the objects.
    if (row < 0)
        return true;
    ReadLockHold hold(MediaBrowserLibrary::librariesLock);
    auto& list = MediaBrowserLibrary::itsLibraries;
    // A catalogue not fully loaded is refused here because `applyPendingDrop` adds objects only to
    // a loaded one.
    return size_t(row) < list.size() && list[size_t(row)]->loadState() == LibraryLoaded;
}

void MBCatalogController::objectsDropped(ColumnListView*, int row, const std::vector<Object*>& objects, int, UndoAction**)
{
    // Only collects; nothing is added to a catalogue yet. Whether this is a move is worked out
    // now, while the tree's drag is still in progress, and kept in `moveFlag` for the later tick.
    // Only a drag from the folders tree that is not a copy counts as a move.
    MBFoldersController* folders = browser ? browser->foldersController : nullptr;
    moveFlag = folders && folders->treeDragInProgress && folders->treeView && !folders->treeView->dragIsCopy;
    dropRow = row;
    for (Object* object : objects) {
        if (auto* group = dynamic_cast<MediaBrowserGroup*>(object)) {
            // A moved group goes on as the object itself, a copied one as a duplicate, so that the
            // source keeps its own. Files are duplicated in both cases, and objects of other types
            // are passed over.
            pendingObjects.add(moveFlag ? group : group->duplicate(false, nullptr));
        } else if (auto* item = dynamic_cast<MediaBrowserFile*>(object)) {
            MBPreviewController::forceRemoveFilesToAcceptLibrary = true;
            pendingObjects.add(item->duplicate());
        }
    }
}

void MBCatalogController::notifyDropFinished(ColumnListView* list)
{
    // The source has to be noted before anything below selects or creates a catalogue, since it is
    // simply the current one. It gets its own reference because it is used after the guard's scope
    // has ended.
    MediaBrowserLibrary* source = nullptr;
    {
        GetCurrentLibraryAutoRelease current;
        source = current.library;
        if (source) {
            source->retain();
            source->setDirty();
        }
    }
    // Ends the state `objectsDropped` switched on for files.
    MBPreviewController::forceRemoveFilesToAcceptLibrary = false;
    // Dropped on a row: the selection leads to the switch and `dropSource` to the adding, both at
    // the next tick.
    if (dropRow >= 0) {
        list->setSelection(dropRow);
        lock();
        replaceRetained(dropSource, source);
        unlock();
    } else {
        MediaBrowserLibrary* created = MediaBrowserLibrary::addLibrary();
        // A single dropped folder is treated specially: its entries replace it in the pending list
        // and the new catalogue takes its name. Dropping a folder "Trips" that holds a.jpg and
        // b.jpg gives a catalogue named after "Trips" with two pending items. Several folders
        // dropped together stay as they are.
        Object* only = pendingObjects.length() == 1 ? pendingObjects.objectAtPos(0) : nullptr;
        auto* folder = dynamic_cast<MediaBrowserFile*>(only);
        if (folder && File::isFolder(folder->url())) {
            String path = folder->url();
            pendingObjects.removeAll();
            std::vector<String> names;
            if (File::folderItems(path, names)) {
                for (const String& name : names) {
                    String url = path;
                    url.appendPathComponent(name);
                    auto* item = new MediaBrowserFile;
                    item->setURL(url, true);
                    pendingObjects.add(item);
                }
                created->rename(MBFoldersController::folderName(path));
            }
        }
        if (only)
            only->release();
        lock();
        // Asked for explicitly, so the new catalogue is the target without relying on the
        // selection made below.
        replaceRetained(requestedCatalogue, created);
        unlock();
        list->calibrate();
        list->setSelection(MediaBrowserLibrary::currentLibraryIndex());
        list->beginFieldEdit(MediaBrowserLibrary::currentLibraryIndex());
        lock();
        // Set last: a non-null `dropSource` is the signal that the pending objects are ready to be
        // added.
        replaceRetained(dropSource, source);
        unlock();
    }
    if (source)
        source->release();
}

void MBCatalogController::renameObject(ColumnListView* list, Object* object, String name)
{
    auto* catalogue = dynamic_cast<MediaBrowserLibrary*>(object);
    if (!catalogue)
        return;
    catalogue->rename(name);
    // Selected by object, not by row number, so the selection stays right even if the new name
    // changes the catalogue's place.
    list->selectObject(catalogue);
}

void MBCatalogController::objectsDeleteSelection(ColumnListView* list, UndoAction**)
{
    List selected;
    list->getSelectedObjects(selected);
    // Only the first selected catalogue is offered for deletion. Nothing is erased here: the
    // dialog gets this controller and reports back through `notifyCatalogErased`.
    auto* catalogue = dynamic_cast<MediaBrowserLibrary*>(selected.objectAtPosNoRetain(0));
    if (catalogue)
        new ConfirmDeleteCatalogue(browser ? browser->rootView() : nullptr, catalogue, this);
}

bool MBCatalogController::canPasteCurrentClipboard(ColumnListView*)
{
    Object* clip = Clipboard::currentClip(nullptr);
    auto* list = dynamic_cast<List*>(clip);
    // Only the first object is looked at; it is borrowed from the clip, so its type must be read
    // before the clip is released.
    Object* first = list ? list->objectAtPosNoRetain(0) : nullptr;
    bool pastable = first
        && (first->typeAsID() == MediaBrowserGroup::classTypeAsID() || first->typeAsID() == MediaBrowserFile::classTypeAsID());
    if (clip)
        clip->release();
    return pastable;
}

void MBCatalogController::objectsPaste(ColumnListView*)
{
    // Unlike a drop, a paste takes effect at once, in the folder level now open.
    MBFoldersController* folders = browser ? browser->foldersController : nullptr;
    ClipboardSourceInfo info = ClipboardFromProgram;
    Object* clip = Clipboard::currentClip(&info);
    if (auto* list = dynamic_cast<List*>(clip); list && folders) {
        std::vector<Object*> objects = list->getVectorAndLock();
        // Like the folders panel's own paste: copies unless the files come from the system.
        folders->dropObjects(folders->currentLevel, -1, objects, 0, info != ClipboardFromSystemFileNames, false, true,
            true, true, nullptr, false, 0, nullptr, nullptr);
        // The vector holds plain pointers into the list, so the list stays locked until
        // `dropObjects` is done with them.
        list->unlock();
    }
    if (clip)
        clip->release();
    if (folders)
        folders->calibrateGroupStruct();
}

void MBCatalogController::addCatalog(String* name)
{
    MediaBrowserLibrary::addLibrary();
    if (!listView)
        return;
    listView->calibrate();
    listView->setSelection(MediaBrowserLibrary::currentLibraryIndex());
    if (!name) {
        listView->beginFieldEdit(MediaBrowserLibrary::currentLibraryIndex());
        return;
    }
    // `addLibrary` made the new catalogue current, so the current one is the one to rename.
    GetCurrentLibraryAutoRelease current;
    if (current.library) {
        current.library->rename(*name);
        listView->selectObject(current.library);
    }
}

void MBCatalogController::duplicateCatalog()
{
    MediaBrowserLibrary* source = nullptr;
    {
        GetCurrentLibraryAutoRelease current;
        source = current.library;
    }
    if (!source)
        return;
    // Kept alive over `addLibrary`, which makes another catalogue current.
    source->retain();
    source->lock(false);
    String name = source->name();
    source->unlock(false);
    MediaBrowserLibrary* copy = MediaBrowserLibrary::addLibrary();
    copy->retain();
    copy->rename(name);
    copy->lock(false);
    // The name is read back because the content travels under it: the source is saved with the
    // copy's final name, and the copy then loads what was saved. Whatever `rename` made of the
    // name, both steps use the same one, and the save has to come first.
    String finalName = copy->name();
    copy->unlock(false);
    source->saveWithName(finalName);
    copy->load(false);
    if (listView) {
        listView->calibrate();
        listView->selectObject(copy);
        listView->beginFieldEdit(MediaBrowserLibrary::currentLibraryIndex());
    }
    copy->release();
    source->release();
}

void MBCatalogController::refreshCatalogs()
{
    if (listView)
        listView->calibrate();
}

void MBCatalogController::showCurrentCatalogue()
{
    if (!listView)
        return;
    listView->calibrate();
    listView->setSelection(MediaBrowserLibrary::currentLibraryIndex());
}

void MBCatalogController::handle(Message* message)
{
    if (message->id() != ControlMessage::controlActionID)
        return;
    // The cast relies on the ID test above; other messages need not be control messages.
    auto* control = static_cast<ControlMessage*>(message)->control;
    if (control && control->tag() == newCatalogTag)
        addCatalog(nullptr);
}

void MBCatalogController::notifyCatalogErased()
{
    if (!listView)
        return;
    // The old row number is dropped before the list is read again, as it may now mean another
    // catalogue. Row -1 asks for nothing in `notifySelectionChanged`.
    listView->setSelection(-1);
    listView->calibrate();
    listView->setSelection(0);
}

void MBCatalogController::notifyLibraryLoadingPercentChanged()
{
    // The constructor registers this listener before it builds the list, so a notification may
    // find no list yet.
    if (uiBuilt && listView)
        listView->refresh(false);
}

void MBCatalogController::mainThreadSpendTime()
{
    // The order matters: `applyPendingDrop` adds to the current catalogue, which the request may
    // just be about to change.
    applyRequestedCatalogue();
    applyPendingDrop();
}

void MBCatalogController::applyRequestedCatalogue()
{
    lock();
    // The slot's reference passes to the local variable, so no retain is needed and the release at
    // the end balances it. The work itself is done outside the lock.
    MediaBrowserLibrary* requested = requestedCatalogue;
    requestedCatalogue = nullptr;
    unlock();
    if (!requested)
        return;
    // A catalogue still loading in the background without a loading copy is not made current; the
    // request is used up and not tried again at the next tick.
    bool replacedPlaceholder = requested->loadState() == LibraryLoadingInBackground && !requested->loadingCopy();
    if (!replacedPlaceholder) {
        MediaBrowserLibrary::setCurrentLibrary(requested);
        if (browser)
            browser->notifyLibraryChanged();
    }
    requested->release();
}

void MBCatalogController::applyPendingDrop()
{
    lock();
    // Taking the source also clears the signal, so one drop is added once.
    MediaBrowserLibrary* source = dropSource;
    dropSource = nullptr;
    unlock();
    if (!source)
        return;
    // Each object is given the source's dictionary of metadata IDs before `dropObjects` runs,
    // since the target is another catalogue than the one the IDs were taken from when the drop
    // changed catalogues.
    Dictionary* description = source->generateMetadataIDtoStringDict();
    MBFoldersController* folders = browser ? browser->foldersController : nullptr;
    bool applied = false;
    {
        GetCurrentLibraryAutoRelease current;
        if (current.library && current.library->loadState() == LibraryLoaded && folders) {
            std::vector<Object*> objects = pendingObjects.getVectorAndLock();
            for (Object* object : objects) {
                if (auto* group = dynamic_cast<MediaBrowserGroup*>(object))
                    group->setMetadataSourceDescriptor(description);
                else if (auto* item = dynamic_cast<MediaBrowserFile*>(object))
                    item->setMetadataSourceDescriptor(description);
            }
            // The flag is inverted because this argument asks for a copy: a move from the folders
            // tree passes false, everything else true.
            folders->dropObjects(folders->currentLevel, -1, objects, 0, !moveFlag, false, true, true, true, nullptr,
                false, 0, nullptr, source);
            pendingObjects.unlock();
            applied = true;
        }
        // What could not be added is not kept for a later drop.
        pendingObjects.removeAll();
    }
    // `applied` is set only where `folders` was found non-null, so it needs no second test.
    if (applied)
        folders->calibrateGroupStruct();
    if (description)
        description->release();
    source->release();
}

} // namespace orvel
