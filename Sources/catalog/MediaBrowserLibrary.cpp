/*
 * Keeps a catalogue's core running: its life from registration to teardown, its locks and dirty
 * flags, its listeners, its incoming messages and the use counts of its items. Broadcasts enter
 * through `handle`, which passes folder changes, previews and metadata to their own methods, while
 * groups changed on workers wait in a queue that the main tick empties. Taking or giving back the
 * write lock raises the change count, and so do subscriptions, so that a search index made earlier
 * is known to be stale. Teardown runs in a fixed order: services and threads let go first, then
 * contents are released under the write lock.
 */
#include "catalog/MediaBrowserLibrary.h"

#include "catalog/DirectoryWatcher.h"
#include "catalog/MBLibraryLoaderThread.h"
#include "catalog/MediaBrowserFile.h"
#include "catalog/MediaBrowserGroup.h"
#include "catalog/MediaBrowserLibraryChangeListener.h"
#include "core/Broadcaster.h"
#include "core/Message.h"
#include "core/Thread.h"
#include "media/MediaPreview.h"
#include "media/MediaPreviewCache.h"
#include "media/MediaServer.h"
#include "media/PreviewChangeMessage.h"
#include "metadata/MBMetadataDatabase.h"
#include "platform/linux/ApplicationService.h"
#include "platform/linux/File.h"
#include "resources/TextTables.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace orvel {

namespace {

constexpr int metadataChangedMessage = -20;
// The root group is named in English whatever the UI language.
constexpr int rootGroupNameSlot = 550;

void releaseItems(FilesByURLID& items)
{
    // The container is emptied before the first release, so code reached from an item's release
    // finds no entry for an item already let go.
    FilesByURLID taken;
    taken.swap(items);
    for (auto& [urlID, item] : taken)
        item->release();
}

void releaseItems(std::set<MediaBrowserFile*>& items)
{
    std::set<MediaBrowserFile*> taken;
    taken.swap(items);
    for (MediaBrowserFile* item : taken)
        item->release();
}

// Never makes a media server: a catalogue can end after the server did.
MediaPreviewCache* previewCacheIfAny()
{
    MediaServer* server = MediaServer::existingServer();
    return server ? server->previewCache() : nullptr;
}

} // namespace

MediaBrowserLibrary::MediaBrowserLibrary()
{
    // The root group comes before the registrations below: once registered, the catalogue can be
    // called from another thread, and the folder walk starts at the root.
    makeRootGroup();
    MediaPreviewCache::setEntriesTaker(&takeNewPreviewEntries);
    if (MediaPreviewCache* cache = previewCacheIfAny())
        cache->registerListener(this);
    ApplicationService::registerMainThreadPeriodical(this);
    if (DirectoryWatcher* watcher = DirectoryWatcher::mainWatcher())
        watcher->registerListener(this);
    if (MBMetadataDatabase* store = MBMetadataDatabase::mainDatabase())
        store->broadcaster()->registerListener(this);
}

MediaBrowserLibrary::~MediaBrowserLibrary()
{
    {
        // The flag changes under the lifeline's own lock, so a thread that holds that lock and has
        // read `alive` as true can rely on it until it lets the lock go.
        std::lock_guard hold(m_lifeline->lock);
        m_lifeline->alive = false;
    }
    // Normally the deletion hook has run; a catalogue deleted directly ends here.
    willBeDeleted();
    lock(true);
    releaseContents();
    {
        // The thumbnail lock is taken inside the data lock, the same nesting that
        // `updateThumbnail` requires.
        std::lock_guard hold(m_thumbnailLock);
        forgetThumbnailPreview();
    }
    unlock(true);
    setLoadingCopy(nullptr);
    std::vector<MediaBrowserGroup*> queued;
    // Groups still queued each carry the reference `queueModifiedGroup` took. They are swapped out
    // under the lock and released outside it, with no listener told.
    m_queueLock.lock();
    queued.swap(m_modifiedGroups);
    m_queueLock.unlock();
    for (MediaBrowserGroup* group : queued)
        group->release();
}

void MediaBrowserLibrary::willBeDeleted()
{
    // Leaves every thread that could still call in while the catalogue is whole.
    if (!m_ended.exchange(true)) {
        // The exchange lets one caller through, so a second run, such as the destructor's own call
        // after the deletion hook, skips these steps. They may block, as they wait for the working
        // threads to finish.
        ApplicationService::unregisterMainThreadPeriodical(this, true);
        stopWorkingThreads();
        if (MediaPreviewCache* cache = previewCacheIfAny())
            cache->unregisterListener(this, true);
        endRecoveryThread();
    }
    removeFromAllBroadcasters();
    Object::willBeDeleted();
}

void MediaBrowserLibrary::stopWorkingThreads()
{
    // Import threads poll this pointer and stop early when it names their catalogue. The loop then
    // waits, in steps of a tenth of a second, until each worker has called
    // `decrementWorkingThreads`; a worker that misses that call would keep the loop going for
    // good.
    abortWorkingThreadsFor.store(this);
    while (m_workingThreads.load() > 0)
        Thread::sleep(0.1);
    // Left set, it would stop the threads of a later catalogue made at the same address.
    MediaBrowserLibrary* stopped = this;
    // Cleared only if it still names this catalogue: the mark of another one that began to end
    // meanwhile is left in place.
    abortWorkingThreadsFor.compare_exchange_strong(stopped, nullptr);
}

void MediaBrowserLibrary::makeRootGroup()
{
    m_rootGroup = new MediaBrowserGroup(this, nullptr);
    m_rootGroup->type = LIBRARY;
    m_rootGroup->name = String(englishTranslateTable[rootGroupNameSlot]);
    m_rootGroup->retain();
}

void MediaBrowserLibrary::releaseContents()
{
    // Clearing the pointer lets this run twice without a second release. `reset` must make a new
    // root straight after, since the catalogue is otherwise left without one.
    if (m_rootGroup) {
        m_rootGroup->cleanup();
        m_rootGroup->release();
        m_rootGroup = nullptr;
    }
    releaseItems(m_items);
    releaseItems(m_lastImportFiles);
    releaseItems(m_ignoredFiles);
}

void MediaBrowserLibrary::reset()
{
    releaseContents();
    makeRootGroup();
    m_userFieldIDs.clear();
    m_userFieldNames.clear();
    m_groupSorterCounter = 1;
    m_nextUserFieldID = 1;
    m_usedSorterIDs.clear();
    m_customLayouts.clear();
}

void MediaBrowserLibrary::setLoadingCopy(MediaBrowserLibrary* copy)
{
    // Going on with the same copy would set its placeholder and then clear it again in the branch
    // for the old copy.
    if (copy == m_loadingCopy)
        return;
    if (copy) {
        copy->retain();
        copy->setPlaceholder(this);
    }
    // The copy does not retain its placeholder: it must not point at one that let it go.
    if (m_loadingCopy) {
        m_loadingCopy->setPlaceholder(nullptr);
        m_loadingCopy->release();
    }
    m_loadingCopy = copy;
}

// --- Locking and dirty state

void MediaBrowserLibrary::lock(bool write)
{
    if (write) {
        // The count moves once the lock is held and again before it is given back. If it stood at
        // 7, it is 8 during the write, and an index made halfway is filed under 8; the step to 9
        // makes that index stale too.
        m_dataLock.writeLock(false);
        noteChange();
    } else {
        m_dataLock.lock();
    }
}

void MediaBrowserLibrary::unlock(bool write)
{
    if (write) {
        // Raised before the unlock, so that the next reader can't meet changed data under the old
        // count.
        noteChange();
        m_dataLock.writeUnlock();
    } else {
        m_dataLock.unlock();
    }
}

void MediaBrowserLibrary::setDirty()
{
    // Two flags, because the catalogue file and the recovery copy are written at different times:
    // `clearDirty` leaves the recovery flag set.
    m_dirty.store(true);
    m_recoveryDirty.store(true);
}

void MediaBrowserLibrary::setDerivedDirty()
{
    m_derivedDirty.store(true);
    m_recoveryDirty.store(true);
}

// --- Listeners

void MediaBrowserLibrary::registerChangeListener(MediaBrowserLibraryChangeListener* listener)
{
    m_listenerLock.writeLock();
    m_listeners.insert(listener);
    m_listenerLock.writeUnlock();
}

void MediaBrowserLibrary::unregisterChangeListener(MediaBrowserLibraryChangeListener* listener)
{
    // `tellListeners` holds this lock for reading across its calls, so the write lock waits for a
    // notification running on another thread. After that the listener is no longer called and its
    // owner may delete it.
    m_listenerLock.writeLock();
    m_listeners.erase(listener);
    m_listenerLock.writeUnlock();
}

void MediaBrowserLibrary::writelockChangeListener() { m_listenerLock.writeLock(); }

void MediaBrowserLibrary::writeunlockChangeListener() { m_listenerLock.writeUnlock(); }

void MediaBrowserLibrary::notifyGroupModified(MediaBrowserGroup* group)
{
    tellListeners([group](MediaBrowserLibraryChangeListener& listener) { listener.notifyMBGroupModified(group); });
}

void MediaBrowserLibrary::notifyGroupRefresh(MediaBrowserGroup* group)
{
    tellListeners([group](MediaBrowserLibraryChangeListener& listener) { listener.notifyMBGroupRefresh(group); });
}

void MediaBrowserLibrary::selectAndEditGroup(MediaBrowserGroup* group)
{
    tellListeners([group](MediaBrowserLibraryChangeListener& listener) { listener.notifyMBSelectAndEditGroup(group); });
}

void MediaBrowserLibrary::reportRefusedImports(const ImportRefusals& refused)
{
    tellListeners([&refused](MediaBrowserLibraryChangeListener& listener) { listener.notifyMBImportRefused(refused); });
}

void MediaBrowserLibrary::notifyLastImportCleared()
{
    tellListeners([](MediaBrowserLibraryChangeListener& listener) { listener.notifyMBLastImportCleared(); });
}

void MediaBrowserLibrary::notifyNewLibraryLoaded()
{
    tellListeners([](MediaBrowserLibraryChangeListener& listener) { listener.notifyMBNewLibraryLoaded(); });
}

void MediaBrowserLibrary::notifyMetadataGroupChanged()
{
    tellListeners([](MediaBrowserLibraryChangeListener& listener) { listener.notifyMetadataGroupChanged(); });
}

void MediaBrowserLibrary::mediaShouldNotBeUsedAnymore(int urlID)
{
    tellListeners([urlID](MediaBrowserLibraryChangeListener& listener) { listener.notifyMBFileShouldNotBeUsed(urlID); });
}

void MediaBrowserLibrary::mediaMoved(String newPath, int urlID)
{
    lock(true);
    auto found = m_items.find(urlID);
    if (found != m_items.end()) {
        found->second->setURL(newPath, true);
        found->second->recutCaptions();
    }
    // The data lock is given back before the listeners run, as they may take it themselves. They
    // are told even when the catalogue has no item for the id.
    unlock(true);
    setDirty();
    tellListeners([&newPath, urlID](MediaBrowserLibraryChangeListener& listener) {
        listener.notifyMBFileWasMoved(newPath, urlID);
    });
}

// --- Groups changed on worker threads

void MediaBrowserLibrary::queueModifiedGroup(MediaBrowserGroup* group)
{
    m_queueLock.lock();
    // The queue's own reference, taken before the main tick can see the entry;
    // `deliverModifiedGroups` or the destructor gives it back.
    group->retain();
    m_modifiedGroups.push_back(group);
    m_queueLock.unlock();
}

void MediaBrowserLibrary::deliverModifiedGroups()
{
    std::vector<MediaBrowserGroup*> queued;
    m_queueLock.lock();
    // Swapping keeps the queue lock short: workers can queue more groups while listeners run, and
    // those wait for the next delivery.
    queued.swap(m_modifiedGroups);
    m_queueLock.unlock();
    for (MediaBrowserGroup* group : queued) {
        // Asked anew for each group, since a listener may have made another catalogue current. The
        // lock is released before the call, so listeners don't run under it.
        librariesLock.lock();
        bool current = itsCurrentLibrary == this;
        librariesLock.unlock();
        if (current)
            notifyGroupModified(group);
        group->release();
    }
}

void MediaBrowserLibrary::mainThreadSpendTime()
{
    deliverModifiedGroups();
    scheduleRecoverySave();
}

// --- Messages

void MediaBrowserLibrary::handle(Message* message)
{
    // A broadcast from another thread can arrive after the last reference went but before the
    // catalogue has left its broadcasters; it is dropped.
    if (retainCount() == 0 || !message)
        return;
    switch (message->id()) {
    case DirectoryWatcher::folderChangedMessage:
        // The sender's string form serves as the path of the changed folder.
        if (Object* sender = message->sender())
            directoryContentChanged(sender->asString());
        break;
    case PreviewChangeMessage::messageID: {
        auto* change = static_cast<PreviewChangeMessage*>(message);
        if (change->kind == PreviewChangeMessage::previewArrivedKind)
            previewArrived(change->url, change->preview);
        else if (change->kind == PreviewChangeMessage::newPreviewCachedKind)
            newPreviewCached(change->url, change->preview, change->fieldsAdded);
        break;
    }
    case metadataChangedMessage:
        forwardMetadataToEveryLibrary(message);
        break;
    default:
        break;
    }
}

void MediaBrowserLibrary::forwardMetadataToEveryLibrary(Message* message)
{
    librariesLock.lock();
    // The list is copied and each entry retained under the lock, so a catalogue unlisted during
    // the loop stays alive until its turn is over.
    std::vector<MediaBrowserLibrary*> catalogues = itsLibraries;
    for (MediaBrowserLibrary* catalogue : catalogues)
        catalogue->retain();
    librariesLock.unlock();
    for (MediaBrowserLibrary* catalogue : catalogues) {
        catalogue->receiveMetadata(message);
        catalogue->release();
    }
}

void MediaBrowserLibrary::directoryContentChanged(String path)
{
    // A first look under the shared lock spares listing a folder that no group shows.
    lock(false);
    bool shown = showsDiskFolder(path, m_rootGroup);
    unlock(false);
    // A folder gone (deleted, moved, its volume not mounted) changes nothing; one that can't be
    // listed neither.
    std::set<String, StringLess> found;
    if (!shown || !File::dirExists(path) || !MediaBrowserGroup::listDiskFolder(path, found))
        return;
    lock(true);
    applyDiskFolderChange(path, m_rootGroup, found);
    unlock(true);
}

bool MediaBrowserLibrary::showsDiskFolder(const String& path, MediaBrowserGroup* group) const
{
    if (!group)
        return false;
    if (group->type == DISKGROUP && group->path == path)
        return true;
    return std::any_of(group->subgroups.begin(), group->subgroups.end(),
        [&](MediaBrowserGroup* subgroup) { return showsDiskFolder(path, subgroup); });
}

// The groups are found again under the write lock: the tree may have changed while the folder
// was listed.
void MediaBrowserLibrary::applyDiskFolderChange(const String& path, MediaBrowserGroup* group,
    const std::set<String, StringLess>& found)
{
    if (!group)
        return;
    if (group->type == DISKGROUP && group->path == path)
        group->applyDiskFolderChange(found);
    // The walk goes on below a matching group, because several groups may show the same folder.
    for (MediaBrowserGroup* subgroup : group->subgroups)
        applyDiskFolderChange(path, subgroup, found);
}

// --- Loading progress

void MediaBrowserLibrary::updateLoadingPercent(double percent)
{
    // Compared with the last value stored, in 256ths. After 50.0 (step 128), 50.3 gives 128.77 and
    // is dropped, while 50.4 gives 129.02 and is told. 100 passes even when repeated, so the end
    // is not missed.
    if (percent != 100.0 && std::floor(percent * 2.56) == std::floor(m_loadingPercent.load() * 2.56))
        return;
    m_loadingPercent.store(percent);
    // The placeholder takes the same value, so asking it for its progress gives that of the copy
    // being read.
    if (MediaBrowserLibrary* placeholder = m_placeholder.load())
        placeholder->m_loadingPercent.store(percent);
    if (MediaBrowserLoadingPercentListener* listener = s_loadingPercentListener)
        listener->notifyLibraryLoadingPercentChanged();
}

// --- Counting items

MediaBrowserFile* MediaBrowserLibrary::subscribeFile(MediaBrowserFile* item, bool duplicateWhenNew)
{
    noteChange();
    int urlID = item->urlID();
    auto found = m_items.find(urlID);
    if (found != m_items.end()) {
        // The count goes up on the catalogue's own object, which may differ from the one passed
        // in; callers must go on with the returned pointer.
        ++found->second->nGroup;
        return found->second;
    }
    MediaBrowserFile* owned = duplicateWhenNew ? item->duplicate() : item;
    ++owned->nGroup;
    // This reference belongs to the item map. A caller that keeps the item retains it once more,
    // as the smart folder rebuild does.
    owned->retain();
    m_items[owned->urlID()] = owned;
    return owned;
}

void MediaBrowserLibrary::unsubscribeFile(MediaBrowserFile* item)
{
    // Found by id, so a duplicate of the catalogue's item may be passed. An id the catalogue lacks
    // changes nothing, not even the change count.
    auto found = m_items.find(item->urlID());
    if (found == m_items.end())
        return;
    noteChange();
    if (--found->second->nGroup < 0)
        std::printf("ORVEL INTERNAL ERROR unsubscribeFile->nGroup negative\n");
}

void MediaBrowserLibrary::optimizeManualSorterDictionaries()
{
    for (auto& [urlID, item] : m_items) {
        // Most items keep no positions, and are given no block for none.
        if (item->manualPositions().empty())
            continue;
        // Positions under id 0 are kept whatever the used ids are. With ids 1 and 3 in use, an
        // item holding positions for 0, 2 and 3 loses those for 2.
        item->changeManualPositions().eraseIf(
            [&](const auto& entry) { return entry.first != 0 && !m_usedSorterIDs.count(entry.first); });
    }
}

String MediaBrowserLibrary::asString() const { return m_name; }

ObjectTypeID MediaBrowserLibrary::typeAsID() const { return classTypeAsID(); }

void MediaBrowserLibrary::init() { startPreviewBuilder(); }

void MediaBrowserLibrary::cleanup()
{
    // A loader that has handed over its copy still lets its placeholder go.
    MBLibraryLoaderThread::waitForActiveLoads();
    stopPreviewBuilder();
}

} // namespace orvel
