/*
 * Carries out the commands given on the items selected in the grid: rating, rotating and
 * mirroring, opening and revealing, re-reading, and handing items to m_sources for groups, slide
 * shows, similar files and web export. Most methods map the view's selected rows to items through
 * selectedItemsNoLock while m_dataLock is held, and do slow or outward work after dropping it.
 * Rating and orientation commands also fill a Dictionary for UndoManager, and undoRedoOrientation
 * replays the orientation ones. Where these methods take both locks, m_dataLock comes first and
 * the catalogue's lock second.
 */
#include "browser/MBPreviewContentSources.h"
#include "browser/MBPreviewController.h"

#include "catalog/GetCurrentLibraryAutoRelease.h"
#include "catalog/MediaBrowserFile.h"
#include "catalog/MediaBrowserLibrary.h"
#include "core/Dictionary.h"
#include "core/Integer.h"
#include "core/List.h"
#include "core/UndoAction.h"
#include "core/UndoManager.h"
#include "media/Media.h"
#include "media/MediaServer.h"
#include "media/MediaType.h"
#include "metadata/MBMetadata.h"
#include "metadata/MBMetadataDatabase.h"
#include "platform/linux/ApplicationService.h"
#include "platform/linux/DesktopEntryName.h"
#include "platform/linux/File.h"
#include "platform/linux/Language.h"
#include "platform/linux/Workspace.h"
#include "ui/ColumnListView.h"
#include "ui/FloatingQuickMessageView.h"
#include "ui/RootView.h"

#include <string>
#include <vector>

namespace orvel {

namespace {

// Marks a rating step for UndoManager. It differs from orientationKind and from removalKind of the
// menu commands, which mark the other steps added under the same "_MediaLibrary_" name.
constexpr int setRateKind = 2;
// The contextual menu puts this same table text before an application's name, so the title of a
// failure message matches the menu entry that was chosen.
constexpr int openWithSlot = 250;
constexpr int applicationNotStartedSlot = 190;
constexpr int orientationKind = 3;
// Travels through the same parameter as a real rating, so it must stay outside the -1 to 5 that
// the menu sends, and equal to the constant of the same name beside the menu commands.
constexpr int clearRejection = 65535;

// New orientation for each current code (rows) under each command, in the order rotate 90
// clockwise, rotate 90 counterclockwise, rotate 180, horizontal and vertical symmetry.
constexpr int orientationSteps[8][5] = {
    { 1, 3, 2, 4, 5 }, { 2, 0, 3, 7, 6 }, { 3, 1, 0, 5, 4 }, { 0, 2, 1, 6, 7 },
    { 6, 7, 5, 0, 2 }, { 7, 6, 4, 2, 0 }, { 5, 4, 7, 3, 1 }, { 4, 5, 6, 1, 3 },
};

// These ids must match the grid's menu ids. The menu sends -215 down to -219 here as one range,
// and DefaultOrientation separately.
enum OrientationCommand : int {
    RotateClockwise = -215,
    RotateCounterclockwise = -216,
    Rotate180 = -217,
    HorizontalSymmetry = -218,
    VerticalSymmetry = -219,
    DefaultOrientation = -232,
};

// Brings the server's media in line with an item whose orientation is already set. Without a
// server or a media for the item nothing happens, and the item keeps its new orientation.
void setMediaOrientation(MediaServer* server, MediaBrowserFile* item)
{
    Media* media = server ? server->getMedia(item->urlID(), 1) : nullptr;
    if (!media)
        return;
    // The new value has to be in place before broadcastChange, as listeners may read it during the
    // call.
    media->orientation = SimpleRenderTransform(item->orientation);
    media->broadcastChange();
    media->release();
}

// The item's record goes to the metadata store with the item's orientation, and the item keeps
// that record: a later rating copies the item's record, so a stale one would store the old
// orientation again. A record the store has not read yet takes it as it arrives: no item waits
// for it. Under the catalogue's exclusive lock.
void storeOrientation(MediaBrowserFile* item)
{
    MBMetadataDatabase* store = MBMetadataDatabase::mainDatabase();
    MBMetadata* metadata = item->metadataAtHand();
    if (!metadata) {
        store->editOrientation(item->urlID(), item->orientation);
        return;
    }
    // The orientation is written to a duplicate, so the record obtained from the item is itself
    // left unchanged.
    MBMetadata* copy = metadata->duplicate();
    metadata->release();
    copy->orientation = item->orientation;
    // This reference keeps the copy alive while the store and the item are given it; the release
    // at the end drops it.
    copy->retain();
    if (store)
        store->setMetadataForURL(item->urlID(), copy);
    item->setMetadata(copy);
    copy->release();
}

} // namespace

// Turns selected rows into items, in ascending row order because the indices come from a std::set.
// The caller must hold m_dataLock, and the pointers are not retained: whoever needs an item after
// unlocking must retain it or copy its values first.
std::vector<MediaBrowserFile*> MBPreviewController::selectedItemsNoLock(ColumnListView* view)
{
    std::set<int> indices;
    if (view)
        view->getMultiSelection(indices);
    std::vector<MediaBrowserFile*> items;
    for (int index : indices) {
        // The view's selection can name rows that the item list no longer has. With 5 items, a
        // selection of {1, 4, 7} gives items 1 and 4.
        if (index >= 0 && index < int(m_displayFiles.size()))
            items.push_back(m_displayFiles[size_t(index)]);
    }
    return items;
}

// Works in two stages: under the locks it records undo entries and collects the items whose rating
// differs, then rateChangedForFiles receives those changes with no lock held here. The value is 1
// to 5 for stars, 0 for none, -1 for a rejection, or clearRejection.
void MBPreviewController::applyStarsToSelection(ColumnListView* view, int value)
{
    GetCurrentLibraryAutoRelease current;
    MediaBrowserLibrary* catalogue = current.library;
    auto* clips = new List;
    auto* record = new Dictionary;
    record->retain();
    if (catalogue)
        record->setObject("library", catalogue);
    record->setObject("clips", clips);
    record->setObject("stars", new Integer(value));

    std::vector<GivenRating> changed;
    m_dataLock.lock();
    // The ratings change: the catalogue's write side, inside the item list's read side.
    if (catalogue)
        catalogue->lock(true);
    for (MediaBrowserFile* item : selectedItemsNoLock(view)) {
        // The entry is made for each selected item, even one whose rating stays the same, and
        // before anything changes, so it can hold the old rating.
        clips->add(newRateUndoEntry(item));
        // clearRejection only lifts a negative rating: -1 becomes 0, while 3 stays 3 and so is not
        // listed as changed. Other values replace the rating as they are.
        int rate = value == clearRejection ? (item->rate < 0 ? 0 : item->rate) : value;
        if (rate != item->rate) {
            // The reference keeps the item valid once the locks are released and the list of
            // changes is still in use.
            item->retain();
            changed.push_back({ item, rate });
        }
    }
    if (catalogue)
        catalogue->unlock(true);
    m_dataLock.unlock();

    rateChangedForFiles(changed, nullptr, clips);
    UndoManager::addAction("_MediaLibrary_", tableText(463), setRateKind, record, this);
    record->release();
    if (catalogue)
        catalogue->setDirty();
    if (m_listView)
        m_listView->refresh(false);
}

// Looks up the code that results from one command. From 0, four clockwise turns go 1, 2, 3 and
// back to 0; a horizontal symmetry goes from 0 to 4, and a second one returns to 0. An unknown
// command leaves the code as it is.
int MBPreviewController::orientationAfter(int orientation, int command)
{
    int column = -1;
    switch (command) {
    case RotateClockwise: column = 0; break;
    case RotateCounterclockwise: column = 1; break;
    case Rotate180: column = 2; break;
    case HorizontalSymmetry: column = 3; break;
    case VerticalSymmetry: column = 4; break;
    default: return orientation;
    }
    // The table has eight rows, so a code outside 0 to 7 is returned unchanged instead of indexing
    // past it.
    if (orientation < 0 || orientation > 7)
        return orientation;
    return orientationSteps[orientation][column];
}

// Changes the selected items and builds one undo step for them, with an old and a new orientation
// per item. The new codes are computed item by item, so a selection of mixed orientations turns
// each from its own state.
void MBPreviewController::applyRotateFunction(ColumnListView* view, int command)
{
    GetCurrentLibraryAutoRelease current;
    MediaBrowserLibrary* catalogue = current.library;
    MediaServer* server = MediaServer::server();
    auto* clips = new List;
    auto* record = new Dictionary;
    record->retain();
    record->setObject("clips", clips);
    if (catalogue)
        record->setObject("library", catalogue);

    m_dataLock.lock();
    // The items take new records: the catalogue's write side, inside the item list's read side.
    if (catalogue)
        catalogue->lock(true);
    for (MediaBrowserFile* item : selectedItemsNoLock(view)) {
        auto* entry = new Dictionary;
        entry->setObject("clip", item);
        entry->setObject("oldO", new Integer(item->orientation));
        clips->add(entry);
        // The default is read from the metadata only when the server has a media for the item;
        // otherwise it falls back to 0. This command never reaches orientationAfter, which would
        // return the code unchanged.
        if (command == DefaultOrientation) {
            Media* media = server ? server->getMedia(item->urlID(), 1) : nullptr;
            if (media) {
                item->findOrientationFromMetadata();
                media->release();
            } else {
                item->orientation = 0;
            }
        } else {
            item->orientation = orientationAfter(item->orientation, command);
        }
        // Both calls read item->orientation, so they must follow the assignment above.
        storeOrientation(item);
        setMediaOrientation(server, item);
        entry->setObject("newO", new Integer(item->orientation));
    }
    if (catalogue)
        catalogue->unlock(true);
    m_dataLock.unlock();

    UndoManager::addAction("_MediaLibrary_", tableText(464), orientationKind, record, this);
    record->release();
    if (catalogue)
        catalogue->setDirty();
    if (m_listView)
        m_listView->refresh(false);
}

// Replays a step made by applyRotateFunction: undo takes "oldO", redo takes "newO", and a missing
// value counts as 0. Storing and broadcasting go the same way as for the command itself.
void MBPreviewController::undoRedoOrientation(bool undo, Dictionary* record)
{
    MediaServer* server = MediaServer::server();
    MediaBrowserLibrary* catalogue = forEachRecordedClip(record, [&](Dictionary* entry, MediaBrowserFile* item) {
        item->orientation = entry->objectAsInt(undo ? "oldO" : "newO", 0);
        storeOrientation(item);
        setMediaOrientation(server, item);
        // The callback gives up the reference that came with the item.
        item->release();
    });
    finishReplayedStep(catalogue);
}

// Reads the URLs under the lock, so that callers can start programs afterwards without holding up
// the item list.
std::vector<String> MBPreviewController::selectedURLs()
{
    std::vector<String> urls;
    m_dataLock.lock();
    for (MediaBrowserFile* item : selectedItemsNoLock(m_listView))
        urls.push_back(item->url());
    m_dataLock.unlock();
    return urls;
}

// Tries each selected file even after one fails, then reports the failures in a single message.
// Revealing reports nothing.
void MBPreviewController::openOrRevealSelection(bool open)
{
    std::vector<String> unopened;
    for (const String& url : selectedURLs()) {
        if (!open)
            ApplicationService::revealFileWorkspace(url);
        else if (!ApplicationService::openFileInWorkspace(url))
            unopened.push_back(url);
    }
    View* root = m_listView ? m_listView->rootView() : nullptr;
    if (unopened.empty() || !root)
        return;
    String name = withoutImageSequenceComponent(unopened.front()).lastPathComponent();
    std::string text = name.asCString();
    // One name stands for the whole group: with three unopened files the text reads "name (+2)".
    if (unopened.size() > 1)
        text += " (+" + std::to_string(unopened.size() - 1) + ")";
    new FloatingQuickMessageView(localized("Open with Default Application", "Ouvrir avec l'application par défaut",
                                     "Mit Standardprogramm öffnen"),
        localized(("No program of this system opens " + text + ".").c_str(),
            ("Aucun programme de ce système n'ouvre " + text + ".").c_str(),
            ("Kein Programm dieses Systems öffnet " + text + ".").c_str()),
        root);
}

// An empty string from openFileInWorkspaceWithApp counts as success. The remaining files are still
// tried after a failure, but only the first reason is kept for the message.
void MBPreviewController::openWithAppAtPath(String application)
{
    String reason;
    for (const String& url : selectedURLs()) {
        String failure = ApplicationService::openFileInWorkspaceWithApp(application, url);
        if (reason.isEmpty())
            reason = failure;
    }
    View* root = m_listView ? m_listView->rootView() : nullptr;
    if (reason.isEmpty() || !root)
        return;
    String name = applicationShownName(application);
    String text = tableText(applicationNotStartedSlot);
    text.replace(String("<APPLICATION>"), name);
    text.replace(String("<REASON>"), reason);
    new FloatingQuickMessageView(String(tableText(openWithSlot), name), text, root);
}

// Asks the server to reload the selected files, then throws away the kept previews. The menu
// passes true for an update and false for a reimport.
void MBPreviewController::updateSelectedClips(bool onlyIfOutdated)
{
    GetCurrentLibraryAutoRelease current;
    MediaBrowserLibrary* catalogue = current.library;
    MediaServer* server = MediaServer::server();
    m_dataLock.lock();
    if (catalogue)
        catalogue->lock(false);
    for (MediaBrowserFile* item : selectedItemsNoLock(m_listView)) {
        String volume;
        File::extractVolumeName(item->url(), volume);
        // Files on a volume that is not mounted are left out, since they could not be read now.
        if (server && File::volumeMounted(volume))
            server->reloadMedia(item->urlID(), onlyIfOutdated, true);
    }
    if (catalogue)
        catalogue->unlock(false);
    m_dataLock.unlock();

    // Every shown preview is asked for again.
    m_dataLock.writeLock();
    // Keepers are discarded while still in the map, before clear removes them.
    for (auto& [urlID, keeper] : m_previewKeepers)
        keeper.discard();
    m_previewKeepers.clear();
    m_dataLock.writeUnlock();
    if (m_listView)
        m_listView->refresh(false);
    m_sources->metadataFieldsRefresh();
}

// Uses the first selected item as the model. Its values are copied under the locks, so the search
// itself runs with neither lock held here.
void MBPreviewController::findSimilarFiles()
{
    GetCurrentLibraryAutoRelease current;
    m_dataLock.lock();
    if (current.library)
        current.library->lock(false);
    std::vector<MediaBrowserFile*> items = selectedItemsNoLock(m_listView);
    bool found = !items.empty();
    int type = 0;
    String codec;
    int64_t size = 0;
    int width = 0;
    int height = 0;
    double duration = 0;
    if (found) {
        MediaBrowserFile* first = items.front();
        type = first->mediaType;
        // A sound has no video codec to compare, so its sound codec is the criterion.
        codec = type == MediaTypeSound ? first->soundCodec() : first->videoCodec();
        size = first->fileSize;
        width = first->width;
        height = first->height;
        duration = first->duration();
    }
    if (current.library)
        current.library->unlock(false);
    m_dataLock.unlock();
    if (found)
        m_sources->findSimilarFiles(type, codec, size, width, height, duration);
}

void MBPreviewController::newGroupWithSelection()
{
    GetCurrentLibraryAutoRelease current;
    std::vector<Object*> items;
    m_dataLock.lock();
    if (current.library)
        current.library->lock(false);
    // Retaining under the lock lets the items outlive it during newGroupWithItems; the loop at the
    // end drops these references.
    for (MediaBrowserFile* item : selectedItemsNoLock(m_listView))
        items.push_back(item->retain());
    if (current.library)
        current.library->unlock(false);
    m_dataLock.unlock();
    if (!items.empty())
        m_sources->newGroupWithItems(items);
    for (Object* item : items)
        item->release();
}

void MBPreviewController::createSlideShow()
{
    std::vector<MediaBrowserFile*> items;
    getFiles(items, true);
    m_sources->createSlideShow(items);
    // The items come from getFiles with a reference each, which is given back once the slide show
    // has been created.
    for (MediaBrowserFile* item : items)
        item->release();
}

void MBPreviewController::setClipWebExportOptions()
{
    GetCurrentLibraryAutoRelease current;
    if (!current.library)
        return;
    m_dataLock.lock();
    current.library->lock(false);
    std::vector<MediaBrowserFile*> items = selectedItemsNoLock(m_listView);
    // The item is not retained, so the call is made before the locks are released.
    if (!items.empty())
        m_sources->setClipWebExportOptions(current.library, items.front());
    current.library->unlock(false);
    m_dataLock.unlock();
}

} // namespace orvel
