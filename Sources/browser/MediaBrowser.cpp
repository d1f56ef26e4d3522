/*
 * Builds the browser's panels, passes change notifications on to them and carries out deferred
 * work on a periodic main-thread tick. Notifications can come on other threads, so those that
 * would rebuild the folder lists or the metadata rows raise atomic flags there, which
 * mainThreadSpendTime serves. Smart groups are rebuilt the same way, with a minimum pause between
 * passes. A change of the current catalogue moves the listener registration under locks, then
 * resets the panels. Panel pointers are null in a browser made without a working area, hence the
 * tests before their use.
 */
#include "browser/MediaBrowser.h"

#include "browser/MBBrowserKeywordsController.h"
#include "browser/MBCatalogController.h"
#include "browser/MBFoldersController.h"
#include "browser/MBFullScreenController.h"
#include "browser/MBKeywordsController.h"
#include "browser/MBPlayerController.h"
#include "browser/MBPreviewController.h"
#include "browser/MBSlideShowSettings.h"
#include "browser/MediaPlayerView.h"
#include "browser/WorkspaceSuperView.h"
#include "browser/panes/MBApplyMetadataController.h"
#include "browser/panes/MBInfoController.h"
#include "browser/panes/MBMetadataLayoutEditorController.h"
#include "browser/panes/MBSearchController.h"
#include "catalog/GetCurrentLibraryAutoRelease.h"
#include "catalog/MediaBrowserFile.h"
#include "catalog/MediaBrowserGroup.h"
#include "catalog/MediaBrowserLibrary.h"
#include "core/Preferences.h"
#include "core/RWLockGuards.h"
#include "media/MediaServer.h"
#include "metadata/MBMetadataDatabase.h"
#include "platform/linux/ApplicationService.h"
#include "platform/linux/Language.h"
#include "platform/linux/Window.h"
#include "ui/Caption.h"
#include "ui/ColumnListView.h"
#include "ui/FrameFlags.h"
#include "ui/ProgressBar.h"
#include "ui/RootView.h"
#include "ui/TextField.h"
#include "ui/TreeView.h"

#include <algorithm>
#include <mutex>

namespace orvel {

namespace {

constexpr const char* imageSequenceComponent = "/(* IMAGE SEQUENCE)";

// Ties a zone to the text table slot of its title. The zone number is also the index into
// zoneViews and the id under which the view is subscribed.
struct ZoneSpec {
    MediaBrowser::Zone zone;
    int titleSlot;
};

// The order in which the zones are made and subscribed.
constexpr ZoneSpec zoneSpecs[] = {
    { MediaBrowser::GroupsZone, 132 },
    { MediaBrowser::ClipsZone, 67 },
    { MediaBrowser::PlayerZone, 147 },
    { MediaBrowser::MetadataZone, 0 },
    { MediaBrowser::FindZone, 69 },
    { MediaBrowser::InfoZone, 138 },
    { MediaBrowser::KeywordsZone, 83 },
    { MediaBrowser::CatalogsZone, 531 },
};

// The prefix goes straight in front of the name with no separator: "A." and "MBAutoPlayClips" give
// "A.MBAutoPlayClips". Reading and writing must both come through here, or a prefixed browser
// would lose its setting.
String preferenceKey(const String& prefix, const char* name)
{
    String key = prefix;
    key += name;
    return key;
}

void refreshView(View* view)
{
    if (view)
        view->refresh(false);
}

} // namespace

std::atomic<bool> MediaBrowser::isOffline { false };

// Without a working area the constructor stops after the full-screen controller, and m_ownsPanels
// stays false, so the destructor deletes no panels and unregisters nothing.
MediaBrowser::MediaBrowser(WorkspaceSuperView* workspaceView)
    : workspace(workspaceView)
    , m_ownsPanels(workspaceView != nullptr)
{
    autoPlay = Preferences::integerValue(preferenceKey(preferencePrefix, "MBAutoPlayClips"), 0) != 0;
    // Made once every other member has its value: mirroring may start at once.
    fullScreenController = new MBFullScreenController(this);
    if (!workspace)
        return;
    workspace->retain();
    // The pointer is read and retained within one hold of the lock, so that a swap made under the
    // same lock cannot come between the two steps.
    MediaBrowserLibrary::librariesLock.lock();
    currentLibrary = MediaBrowserLibrary::itsCurrentLibrary;
    if (currentLibrary)
        currentLibrary->retain();
    MediaBrowserLibrary::librariesLock.unlock();
    if (currentLibrary)
        currentLibrary->registerChangeListener(this);
    // The zones must exist first: the panel constructors are handed their views.
    makeZones();
    makePanels();
    // A catalogue that finished loading before this browser listened tells it nothing: what
    // following it does, its failed reads and its smart groups' content, starts here.
    if (currentLibrary) {
        failedReadReport.add(currentLibrary->unreadableFiles());
        smartFoldersNeedUpdate(true);
    }
    if (MediaServer* server = MediaServer::server())
        server->registerChangeListener(this);
    // Registered last, so that the first tick finds the panels built.
    ApplicationService::registerMainThreadPeriodical(this);
}

MediaBrowser::~MediaBrowser()
{
    // The ticks and notifications are cut off before anything they reach is deleted. The order
    // mirrors the constructor's, which registers for ticks last.
    if (m_ownsPanels) {
        ApplicationService::unregisterMainThreadPeriodical(this, true);
        if (MediaServer* server = MediaServer::server())
            server->unregisterChangeListener(this);
        if (currentLibrary)
            currentLibrary->unregisterChangeListener(this);
    }
    removeFromAllBroadcasters();
    // The gallery hook runs while the panels and the catalogue still exist, since it is given the
    // whole browser.
    if (galleryCommands.release)
        galleryCommands.release(*this);
    delete fullScreenController;
    fullScreenController = nullptr;
    if (m_ownsPanels) {
        // The info pane's thread reads the grid and the folders panel: it goes first.
        delete infoController;
        infoController = nullptr;
        delete applyMetadataController;
        applyMetadataController = nullptr;
        delete searchController;
        searchController = nullptr;
        deleteObject(foldersController);
        foldersController = nullptr;
        delete previewController;
        previewController = nullptr;
        delete playerController;
        playerController = nullptr;
        delete keywordsController;
        keywordsController = nullptr;
        delete catalogController;
        catalogController = nullptr;
    }
    // The references to the catalogue and the working area are dropped only after the panels are
    // gone, so both outlive the panels' destructors.
    if (currentLibrary)
        currentLibrary->release();
    currentLibrary = nullptr;
    if (workspace)
        workspace->release();
    workspace = nullptr;
}

void MediaBrowser::makeZones()
{
    // The views are stored by zone number and not by their place in the table: the first entry,
    // GroupsZone, fills index 5.
    for (const ZoneSpec& spec : zoneSpecs) {
        auto* view = new View;
        zoneViews[spec.zone] = view;
        workspace->subscribeView(spec.zone, tableText(spec.titleSlot), view);
        view->setFrameFlags(FrameRightFollowsWidth | FrameBottomFollowsHeight);
    }
    playerZone = zoneViews[PlayerZone];
}

void MediaBrowser::makePanels()
{
    // The preview controller has to be made before the info and keywords controllers, which
    // receive its pointer as a constructor argument. Moving it below them would hand them null.
    foldersController = new MBFoldersController(this);
    previewController = new MBPreviewController(&contentSources, zoneViews[ClipsZone]);
    playerController = new MBPlayerController(this);
    applyMetadataController = new MBApplyMetadataController(zoneViews[MetadataZone], &paneHost);
    searchController = new MBSearchController(zoneViews[FindZone], &paneHost);
    infoController = new MBInfoController(zoneViews[InfoZone], &contentSources, previewController);
    keywordsController = new MBBrowserKeywordsController(this, zoneViews[KeywordsZone], previewController, &contentSources);
    catalogController = new MBCatalogController(this);
}

RootView* MediaBrowser::rootView() const { return workspace ? workspace->rootView() : nullptr; }

// --- Notifications.

void MediaBrowser::notifyMBGroupModified(MediaBrowserGroup*)
{
    smartFoldersNeedUpdate(true);
    // The folders panel's lists are views, calibrated on the main thread only: an import's
    // thread that calibrated them held a list's lock while it waited for the catalogue, whose
    // writer waited for the main thread, which waited for that list.
    if (!ApplicationService::isMainThreadOr(madeOnThread)) {
        // Several changes before the next tick collapse into one calibration, since the flag only
        // records that one is due.
        groupStructChangeWanted = true;
        return;
    }
    calibrateGroupStruct();
}

void MediaBrowser::calibrateGroupStruct()
{
    // Cleared before the lists are calibrated: a change announced from another thread meanwhile
    // raises the flag again and gets a pass of its own at a later tick.
    groupStructChangeWanted = false;
    if (foldersController)
        foldersController->calibrateGroupStruct();
    refreshCatalogList();
}

void MediaBrowser::notifyMBGroupRefresh(MediaBrowserGroup*)
{
    if (previewController)
        previewController->refresh();
    if (foldersController) {
        refreshView(foldersController->listView);
        refreshView(foldersController->treeView);
    }
}

void MediaBrowser::notifyMBFileDidChange(String)
{
    smartFoldersNeedUpdate(true);
    if (infoController)
        infoController->buildFields();
    if (previewController) {
        previewController->notifyItemChanged();
        previewController->sortedValuesArrived(false);
    }
}

// Tells of the arrival in the status caption, then updates just the panels it concerns. The
// metadata pane follows a change of fields or a selected file; the keywords, the player and the
// full-screen picture follow a selected file only; the grid hears of every arrival.
void MediaBrowser::notifyMBNewPreviewCached(String url, bool fieldsChanged)
{
    MediaServer* server = MediaServer::server();
    int urlID = server ? server->urlToID(url, false) : -1;
    String folderURL = url;
    // The marker is taken out before the last path component is read, or the message would name
    // the marker in place of the folder: "/shots/run/(* IMAGE SEQUENCE)" is announced as "run".
    folderURL.replace(String(imageSequenceComponent), String());
    bool selected = previewController && previewController->isURLIDSelected(urlID);
    String message = tableText(201);
    message.replace(String("<FILE>"), folderURL.lastPathComponent());
    displayTitleMessage(message, 1);
    if (fieldsChanged || selected)
        refillMetadataPane(fieldsChanged);
    if (selected) {
        if (keywordsController)
            keywordsController->notifyKeywordsChanged();
        if (playerController)
            refreshView(playerController->playerView);
    }
    if (previewController)
        previewController->notifyPreviewArrived(urlID);
    if (selected && fullScreenController)
        fullScreenController->refreshPlayer();
    refreshCatalogList();
}

void MediaBrowser::notifyMBMetadataChanged(std::vector<int>& urlIDs, bool fieldsChanged)
{
    // A record read or changed may give an item another rating or field value: the smart
    // groups' content and counts follow it, whether or not the group is shown.
    smartFoldersNeedUpdate(false);
    // And another orientation or stars in the grid. The store announces the record a preview
    // brings after the preview's arrival has redrawn the grid: without a redraw of its own the
    // picture would stay as drawn, unturned.
    if (previewController) {
        previewController->refresh();
        // And another place in a grid sorted by rating.
        if (!fieldsChanged)
            previewController->sortedValuesArrived(true);
    }
    // One selected file in the batch is enough: the panes are refilled once for the whole batch,
    // not once per id.
    bool selected = previewController
        && std::any_of(urlIDs.begin(), urlIDs.end(), [&](int urlID) { return previewController->isURLIDSelected(urlID); });
    // The keywords list shows what the selected files' records hold now, whichever pane or step
    // stored them.
    if (selected && keywordsController)
        keywordsController->notifyKeywordsChanged();
    if (fieldsChanged || selected)
        refillMetadataPane(fieldsChanged);
}

void MediaBrowser::refillMetadataPane(bool fieldsChanged)
{
    if (!applyMetadataController)
        return;
    // A refill from the store's or the previews' threads took the pane's locks and its views'
    // in the other order than the main thread's, and the program hung for good.
    if (!ApplicationService::isMainThreadOr(madeOnThread)) {
        (fieldsChanged ? paneFieldsChangeWanted : paneRefillWanted).store(true);
        return;
    }
    if (fieldsChanged)
        applyMetadataController->refreshFieldChange();
    else
        applyMetadataController->updateFieldSelectionChanged();
}

void MediaBrowser::servePaneRefill()
{
    // A change of the fields refills the rows too.
    bool fieldsChanged = paneFieldsChangeWanted.exchange(false);
    bool refill = paneRefillWanted.exchange(false);
    if (fieldsChanged || refill)
        refillMetadataPane(fieldsChanged);
}

void MediaBrowser::notifyMBFileWasMoved(String, int)
{
    // Once for the whole batch: the moved items are the grid's own objects, which show their
    // new paths at once.
    if (previewController)
        previewController->calibrateSoon();
    smartFoldersNeedUpdate(true);
    if (infoController)
        infoController->buildFields();
    if (previewController)
        previewController->notifyItemChanged();
}

void MediaBrowser::notifyMBFileShouldNotBeUsed(int urlID)
{
    if (playerController)
        playerController->notifyMBFileShouldNotBeUsed(urlID);
    if (fullScreenController)
        fullScreenController->notifyMBFileShouldNotBeUsed(urlID);
}

void MediaBrowser::notifyMBLastImportCleared()
{
    // The grid is rebuilt only while it shows the last import, as its other lists do not depend on
    // it.
    if (previewController && previewController->displayLastImportMode())
        previewController->calibrate(false, false);
}

void MediaBrowser::notifyMBSelectAndEditGroup(MediaBrowserGroup* group)
{
    if (foldersController)
        foldersController->selectGroup(group, true);
}

void MediaBrowser::notifyMBNewLibraryLoaded() { notifyLibraryChanged(); }

void MediaBrowser::notifyMBImportRefused(const ImportRefusals& refused) { importReport.add(refused); }

void MediaBrowser::notifyMBFileUnreadable(String url, String reason) { failedReadReport.add({ { url, reason } }); }

void MediaBrowser::notifyMetadataGroupChanged()
{
    if (previewController)
        previewController->calibrate(false, true);
}

void MediaBrowser::mediaChanged(Media*)
{
    if (previewController)
        previewController->refresh();
}

void MediaBrowser::refreshCatalogList()
{
    if (catalogController)
        refreshView(catalogController->listView);
}

// --- Following the current catalogue.

void MediaBrowser::notifyLibraryChanged()
{
    // Static, hence shared by all browsers: two threads that report a change at once compare and
    // replace currentLibrary one after the other. It is taken inside the listener lock, and that
    // order must stay.
    static Lock libChangedLock;
    MediaBrowserLibrary::librariesLock.lock();
    MediaBrowserLibrary* current = MediaBrowserLibrary::itsCurrentLibrary;
    if (current)
        current->retain();
    MediaBrowserLibrary::librariesLock.unlock();
    if (!current)
        return;
    bool changed = false;
    current->writelockChangeListener();
    libChangedLock.lock();
    if (current == currentLibrary) {
        // The catalogue was followed already and currentLibrary has its own reference, so the one
        // taken above is given back.
        current->release();
    } else {
        if (currentLibrary) {
            // The listener is removed while the old catalogue is still retained; the release may
            // be its last.
            currentLibrary->unregisterChangeListener(this);
            currentLibrary->release();
        }
        // The reference taken above passes to the member, so no further retain is needed.
        currentLibrary = current;
        currentLibrary->registerChangeListener(this);
        changed = true;
    }
    libChangedLock.unlock();
    current->writeunlockChangeListener();
    if (!changed)
        return;
    // Files that failed their read before this browser listened; those after are told, and
    // one told meanwhile waits in the report once. Outside the listener lock, which the
    // catalogue takes after its data lock.
    failedReadReport.add(current->unreadableFiles());
    resetUI();
}

void MediaBrowser::resetUI()
{
    refreshView(zoneViews[CatalogsZone]);
    if (foldersController)
        foldersController->reset();
    clearSearches();
    if (previewController)
        previewController->reset();
    // The other catalogue's layouts in both menus, then its fields in both panes' rows.
    if (applyMetadataController)
        applyMetadataController->rebuildMetadataPopup(false);
    if (searchController)
        searchController->rebuildMetadataPopup(false);
    if (applyMetadataController)
        applyMetadataController->refreshFieldChange();
    else if (searchController)
        searchController->buildFields();
    if (infoController)
        infoController->buildFields();
    if (metadataLayoutPage)
        metadataLayoutPage->reset();
    // Smart groups are read without their content: the next tick computes it.
    smartFoldersNeedUpdate(true);
}

void MediaBrowser::clearSearches()
{
    if (previewController && previewController->quickSearchField())
        previewController->quickSearchField()->setStringValue(String(), 0, false);
    if (searchController)
        searchController->reset(false);
}

void MediaBrowser::calibratePreview()
{
    if (previewCalibrator)
        previewCalibrator();
    else if (previewController)
        previewController->calibrate(false, true);
}

void MediaBrowser::exitFullScreen()
{
    if (fullScreenController)
        fullScreenController->setMode(MBFullScreenNone, false);
}

bool MediaBrowser::isFullscreen() { return fullScreenController && fullScreenController->mode() != MBFullScreenNone; }

void MediaBrowser::createSlideShow(std::vector<MediaBrowserFile*>& files)
{
    // The window's root view is preferred, with the working area's as the fallback. A root is
    // required only to make the dialog; one made earlier is filled and shown even without a root,
    // and only the keyboard focus is then left alone.
    RootView* root = window ? window->rootView() : rootView();
    if (!slideShowSettings) {
        if (!root)
            return;
        slideShowSettings = new MBSlideShowSettings(root, this);
    }
    slideShowSettings->setFiles(files);
    if (!slideShowSettings->isVisible())
        slideShowSettings->setVisible(true);
    slideShowSettings->moveToFront();
    if (root)
        root->setFirstResponder(slideShowSettings);
}

void MediaBrowser::startSlideShow(MBSlideShowParameter& parameter)
{
    if (playerController && playerController->playerView)
        playerController->playerView->stop();
    if (fullScreenController)
        fullScreenController->startSlideShow(parameter);
}

void MediaBrowser::dropFileList(List& files)
{
    if (foldersController)
        foldersController->dropFileList(files);
}

void MediaBrowser::writePreferences()
{
    // Stored as 1 or 0 under the key the constructor reads, where any value but 0 means on.
    Preferences::setIntegerValue(preferenceKey(preferencePrefix, "MBAutoPlayClips"), autoPlay ? 1 : 0);
    if (foldersController)
        foldersController->writePreferences();
    if (previewController)
        previewController->writePreferences();
    if (fullScreenController)
        fullScreenController->writePreferences();
    if (searchController)
        searchController->writePreferences();
    if (applyMetadataController)
        applyMetadataController->writePreferences();
}

// --- Smart groups, titles and progress.

void MediaBrowser::smartFoldersNeedUpdate(bool recalibrate)
{
    smartFoldersUpdateRequested = true;
    smartFoldersRecalibrate = recalibrate;
    // What may change a smart group's content may change what the grid's filters let through.
    if (previewController)
        previewController->filteredValuesChanged();
}

// Marks every group of the tree for a rebuild and finds out whether the grid may be affected. A
// smart group at the top level sets the hit only if its row is selected, one further down sets it
// wherever it lies. With row 2 selected, a smart group in top row 1 leaves the hit false, while
// one nested below row 1 sets it. Once set, it stays set.
void MediaBrowser::setSmartFolderUpdate(std::vector<MediaBrowserGroup*>& list, bool& hit,
    const std::set<int>& selectedRows, bool topLevel)
{
    for (size_t i = 0; i < list.size(); ++i) {
        MediaBrowserGroup* group = list[i];
        group->smartRebuild = true;
        if (!hit && group->type == SMARTGROUP)
            hit = !topLevel || selectedRows.count(int(i)) != 0;
        // The row numbers belong to the top level, so below it they are passed on but no longer
        // consulted.
        setSmartFolderUpdate(group->subgroups, hit, selectedRows, false);
    }
}

void MediaBrowser::rebuildSmartGroups(
    std::vector<MediaBrowserGroup*>& list, const std::shared_ptr<const CatalogueSearchIndex>& index)
{
    for (MediaBrowserGroup* group : list) {
        // A smart group passes the rebuild on to its subgroups itself.
        if (group->type == SMARTGROUP)
            group->rebuildSmartFolderWith(index);
        else
            rebuildSmartGroups(group->subgroups, index);
    }
}

void MediaBrowser::serveSmartFolders()
{
    if (!smartFoldersUpdateRequested)
        return;
    // A stopwatch that is not running imposes no wait. Otherwise the request stays raised until
    // more than 2.0 seconds have passed: a tick at 1.5 seconds returns here and a later one does
    // the work.
    if (!smartFolderStopwatch.isStopped() && smartFolderStopwatch.elapsed() <= smartFolderInterval)
        return;
    // Lowered before the work, so that a change announced during the rebuild raises it again for
    // another pass.
    smartFoldersUpdateRequested = false;
    GetCurrentLibraryAutoRelease current;
    // With no current catalogue the request is dropped; resetUI raises a new one when a catalogue
    // is adopted.
    if (!current.library)
        return;
    std::set<int> rows;
    // The selection is read before the catalogue is locked, so that the folders panel is not asked
    // for it under the write lock.
    contentSources.folderSelection(rows);
    bool hit = false;
    current.library->lock(true);
    setSmartFolderUpdate(current.library->rootGroup()->subgroups, hit, rows, true);
    // At once, so that each smart group's count follows its content; the change may be a value
    // written in place, which the search index does not see by itself.
    current.library->noteChange();
    rebuildSmartGroups(current.library->rootGroup()->subgroups, current.library->searchIndex());
    current.library->unlock(true);
    // The lists are redrawn after the unlock, so that views are not touched while the write lock
    // is held.
    if (foldersController) {
        refreshView(foldersController->listView);
        refreshView(foldersController->treeView);
    }
    // The grid is rebuilt only if a smart group that may feed it was found or a caller asked for
    // it; other passes just renew the folder lists.
    if (hit || smartFoldersRecalibrate) {
        smartFoldersRecalibrate = false;
        if (previewController)
            previewController->calibrate(false, true);
    }
    // Restarted at the end, so the pause counts from the end of a pass: after one that took half a
    // second, the next starts at least 2.5 seconds after this one began.
    smartFolderStopwatch.restart();
}

// Inserting at the end of the string appends: "Importing" in front of "12 items" gives "Importing
// / 12 items". With no temporary title the lasting one stands alone, without the separator.
String MediaBrowser::shownTitle()
{
    std::lock_guard<Lock> hold(titleLock);
    if (temporaryTitle.isEmpty())
        return lastingTitle;
    String shown = temporaryTitle;
    shown += " / ";
    shown.insert(lastingTitle, shown.length());
    return shown;
}

// A message that comes while there is no preview controller is dropped, not kept for later. Each
// temporary message replaces the one before and starts its time anew.
void MediaBrowser::displayTitleMessage(const String& text, int kind)
{
    if (!previewController)
        return;
    {
        std::lock_guard<Lock> hold(titleLock);
        if (kind == 0) {
            lastingTitle = text;
        } else {
            temporaryTitle = text;
            titleStopwatch.restart();
        }
    }
    // The title lock has been let go by now, so it is not held while the caption view is changed;
    // shownTitle takes it again for its own read.
    if (previewController->statusCaption())
        previewController->statusCaption()->setCaption(shownTitle(), orvel_LanguageAny);
}

void MediaBrowser::expireTemporaryTitle()
{
    bool expired = false;
    {
        std::lock_guard<Lock> hold(titleLock);
        // The test for an empty title keeps an expired one from being cleared again at each tick.
        expired = !temporaryTitle.isEmpty() && titleStopwatch.elapsed() >= temporaryTitleDuration;
    }
    // An empty temporary text removes the message and brings the lasting status back into the
    // caption.
    if (expired)
        displayTitleMessage(String(), 1);
}

// Shows one task at a time, by rank: the catalogue's loading, then the saving of metadata, then
// its loading. The titles set here are renewed at each tick while the task runs, so they do not
// expire before it ends and vanish about two seconds later.
void MediaBrowser::showProgress()
{
    ProgressBar* bar = previewController ? previewController->progressBar() : nullptr;
    if (!bar)
        return;
    float loadingLeft = 0;
    float savingLeft = 0;
    if (MBMetadataDatabase* database = MBMetadataDatabase::mainDatabase())
        database->stats(loadingLeft, savingLeft);
    GetCurrentLibraryAutoRelease current;
    // A negative value means that there is nothing to show. Zero is a real position, a task just
    // begun, which is why the tests below compare with 0 and not with a true value.
    double value = -1;
    if (MediaBrowserLibrary* catalogue = current.library) {
        MediaBrowserLibrary* loading = catalogue->loadingCopy();
        if (loading && loading->isConverting()) {
            displayTitleMessage(tableText(589), 1);
            // The percentage becomes a fraction for the bar: 40 gives 0.4.
            value = catalogue->loadingPercent() * 0.01;
        } else if (catalogue->loadState() == LibraryLoadingInBackground) {
            value = catalogue->loadingPercent() * 0.01;
        }
    }
    if (value < 0 && savingLeft != 0) {
        displayTitleMessage(tableText(591), 1);
        // The database tells what is left and the bar shows what is done: 0.25 left gives 0.75.
        value = 1.0 - savingLeft;
    } else if (value < 0 && loadingLeft != 0) {
        displayTitleMessage(tableText(590), 1);
        value = 1.0 - loadingLeft;
    }
    if (value >= 0) {
        // The structure lock is taken only when the visibility changes, not at each tick that
        // moves the bar.
        if (!bar->isVisible()) {
            WriteLockHold hold(View::structLock());
            bar->setVisible(true);
            bar->refresh(true);
        }
        bar->setDoubleValue(value, 0, true);
    } else if (bar->isVisible()) {
        WriteLockHold hold(View::structLock());
        // The redraw is asked for while the bar is visible in both cases: after showing it above,
        // before hiding it here.
        bar->refresh(true);
        bar->setVisible(false);
    }
}

// One tick of deferred work. Changed groups are calibrated before the smart groups are rebuilt, so
// the lists hold the new structure when the counts are redrawn.
void MediaBrowser::mainThreadSpendTime()
{
    if (foldersController)
        foldersController->dispatch();
    if (groupStructChangeWanted.load())
        calibrateGroupStruct();
    serveSmartFolders();
    servePaneRefill();
    {
        // The inner scope ends this hold on the catalogue before the later steps, which fetch the
        // current one themselves where they need it.
        GetCurrentLibraryAutoRelease current;
        unwrittenEdits.serve(current.library, rootView());
    }
    // Expiry comes before the progress, so a task still running puts its message back within the
    // same tick.
    expireTemporaryTitle();
    showProgress();
    importReport.showPending(rootView());
    failedReadReport.showPending(rootView());
    if (previewController) {
        previewController->serveCalibrateSoon();
        previewController->serveChangedValues();
        previewController->refreshStaleSummary();
    }
}

} // namespace orvel
