#include "catalog/GetCurrentLibraryAutoRelease.h"
#include "catalog/MediaBrowserFile.h"
#include "catalog/MediaBrowserLibrary.h"
#include "catalog/MediaBrowserLibraryChangeListener.h"

#include "core/Preferences.h"
#include "core/Broadcaster.h"
#include "core/List.h"
#include "core/Thread.h"
#include "media/CataloguedFiles.h"
#include "media/MediaPreviewCache.h"
#include "media/MediaServer.h"
#include "metadata/MBMetadataDatabase.h"
#include "platform/linux/ApplicationService.h"

#include <algorithm>
#include <cstdio>

namespace orvel {

std::vector<MediaBrowserLibrary*> MediaBrowserLibrary::itsLibraries;
MediaBrowserLibrary* MediaBrowserLibrary::itsCurrentLibrary = nullptr;
RWLock MediaBrowserLibrary::librariesLock;
MediaBrowserLoadingPercentListener* MediaBrowserLibrary::s_loadingPercentListener = nullptr;
std::atomic<MediaBrowserLibrary*> abortWorkingThreadsFor { nullptr };

namespace {

// Waits until no `GetCurrentLibraryAutoRelease` lives. Polled rather than waited for in the
// lock, so that a reader that asks for the lock again is never stuck behind this writer.
void takeUseLockForWriting()
{
    while (!GetCurrentLibraryAutoRelease::useLibraryLock.writeLock(true))
        Thread::sleep(0.001);
}

int indexInList(MediaBrowserLibrary* catalogue)
{
    auto& list = MediaBrowserLibrary::itsLibraries;
    return int(std::find(list.begin(), list.end(), catalogue) - list.begin());
}

} // namespace

bool compareLibraries(MediaBrowserLibrary* a, MediaBrowserLibrary* b) { return a->name().isSmaller(b->name()); }

void MediaBrowserLibrary::addLibrary(MediaBrowserLibrary* catalogue)
{
    catalogue->retain();
    librariesLock.writeLock();
    auto place = std::upper_bound(itsLibraries.begin(), itsLibraries.end(), catalogue, compareLibraries);
    itsLibraries.insert(place, catalogue);
    librariesLock.writeUnlock();
}

int MediaBrowserLibrary::currentLibraryIndex()
{
    librariesLock.lock();
    int index = indexInList(itsCurrentLibrary);
    librariesLock.unlock();
    return index;
}

void MediaBrowserLibrary::setCurrentLibrary(MediaBrowserLibrary* catalogue)
{
    takeUseLockForWriting();
    librariesLock.lock();
    if (catalogue == itsCurrentLibrary) {
        librariesLock.unlock();
        GetCurrentLibraryAutoRelease::useLibraryLock.writeUnlock();
        return;
    }
    int index = indexInList(catalogue);
    if (index < int(itsLibraries.size()))
        Preferences::setIntegerValue("MEDIABROWSER_CURRENTLIB", index);
    if (catalogue)
        catalogue->retain();
    if (itsCurrentLibrary)
        itsCurrentLibrary->release();
    itsCurrentLibrary = catalogue;
    librariesLock.unlock();
    if (catalogue) {
        catalogue->retain();
        if (catalogue->loadState() == LibraryNotLoaded)
            catalogue->load(true);
        else if (catalogue->loadState() == LibraryLoaded && s_recoveryMode.load())
            catalogue->launchRecoveryMode();
        catalogue->release();
    }
    GetCurrentLibraryAutoRelease::useLibraryLock.writeUnlock();
}

void MediaBrowserLibrary::setCurrentLibrary(int index)
{
    MediaBrowserLibrary* catalogue = nullptr;
    librariesLock.lock();
    if (index >= 0 && index < int(itsLibraries.size())) {
        catalogue = itsLibraries[size_t(index)];
        catalogue->retain();
    }
    librariesLock.unlock();
    if (!catalogue)
        return;
    setCurrentLibrary(catalogue);
    catalogue->release();
}

bool MediaBrowserLibrary::oneLibraryDirty()
{
    librariesLock.lock();
    bool dirty = std::any_of(itsLibraries.begin(), itsLibraries.end(), [](auto* catalogue) { return catalogue->isDirty(); });
    librariesLock.unlock();
    return dirty;
}

void MediaBrowserLibrary::addDirtyLibrariesToList(List& list)
{
    librariesLock.lock();
    for (MediaBrowserLibrary* catalogue : itsLibraries)
        if (catalogue->isDirty())
            list.add(catalogue);
    librariesLock.unlock();
}

bool MediaBrowserLibrary::saveDerivedData()
{
    List derived;
    librariesLock.lock();
    for (MediaBrowserLibrary* catalogue : itsLibraries)
        if (!catalogue->isDirty() && catalogue->hasUnsavedDerivedData())
            derived.add(catalogue);
    librariesLock.unlock();
    bool allSaved = true;
    for (int i = 0; i < derived.length(); ++i)
        allSaved = static_cast<MediaBrowserLibrary*>(derived.objectAtPosNoRetain(i))->save() && allSaved;
    return allSaved;
}

void MediaBrowserLibrary::dumpLibrariesRetainCounts(String title)
{
    std::printf("%s\n", title.asCString().c_str());
    librariesLock.lock();
    for (MediaBrowserLibrary* catalogue : itsLibraries)
        std::printf("%s = %d\n", catalogue->name().asCString().c_str(), catalogue->retainCount());
    librariesLock.unlock();
    std::printf("--\n");
}

void MediaBrowserLibrary::unregisterFromServices()
{
    ApplicationService::unregisterMainThreadPeriodical(this, true);
    stopWorkingThreads();
    // The media server may have ended first: asking for it would make a new one.
    if (MediaServer* server = MediaServer::existingServer())
        if (MediaPreviewCache* cache = server->previewCache())
            cache->unregisterListener(this, true);
    if (MBMetadataDatabase* store = MBMetadataDatabase::mainDatabase())
        store->broadcaster()->unregisterListener(this, true);
}

void MediaBrowserLibrary::terminate()
{
    unregisterFromServices();
    endRecoveryThread();
    // Its deletion, perhaps later on the deletion thread, has nothing left to leave: it must
    // not reach a media server that may be ending by then.
    m_ended.store(true);
    if (loadState() == LibraryLoaded) {
        unmarkOpen();
        // Saved, or the user chose to discard the changes: a copy left behind would bring
        // discarded changes back after a later crash. Changes that could not be saved stay
        // in the copy.
        if (!isDirty() || m_changesDiscarded.load())
            discardRecoveryFile();
        else
            saveRecoveryFile();
    }
}

void MediaBrowserLibrary::terminateAll()
{
    // An emptied list holds nothing: from now on every file counts as held again.
    CataloguedFiles::install(nullptr);
    librariesLock.writeLock();
    std::vector<MediaBrowserLibrary*> catalogues;
    catalogues.swap(itsLibraries);
    librariesLock.writeUnlock();
    for (MediaBrowserLibrary* catalogue : catalogues) {
        catalogue->terminate();
        catalogue->release();
    }
}

bool MediaBrowserLibrary::anyLibraryHolds(const String& url)
{
    MediaServer* server = MediaServer::existingServer();
    if (!server)
        return true;
    int urlID = server->urlToIDOf(url, false);
    bool held = false;
    librariesLock.lock();
    for (MediaBrowserLibrary* catalogue : itsLibraries) {
        if (catalogue->loadState() != LibraryLoaded || catalogue->isDamaged()) {
            held = true;
            break;
        }
        catalogue->lock(false);
        held = catalogue->m_items.count(urlID) > 0
            || std::any_of(catalogue->m_ignoredFiles.begin(), catalogue->m_ignoredFiles.end(),
                [urlID](MediaBrowserFile* item) { return item->urlID() == urlID; });
        catalogue->unlock(false);
        if (held)
            break;
    }
    librariesLock.unlock();
    return held;
}

void MediaBrowserLibrary::moveListenersTo(MediaBrowserLibrary* other)
{
    m_listenerLock.lock();
    std::vector<MediaBrowserLibraryChangeListener*> listeners(m_listeners.begin(), m_listeners.end());
    m_listenerLock.unlock();
    for (MediaBrowserLibraryChangeListener* listener : listeners)
        other->registerChangeListener(listener);
}

void MediaBrowserLibrary::notifyLibraryLoaded()
{
    MediaBrowserLibrary* loaded = m_loadingCopy;
    if (!loaded)
        return;
    // The listeners move over before the list's lock is taken: a listener being told of a
    // change holds a listener lock and may wait for a view that waits for the list's lock.
    librariesLock.lock();
    bool listenersMoved = itsCurrentLibrary == this;
    librariesLock.unlock();
    if (listenersMoved)
        moveListenersTo(loaded);
    takeUseLockForWriting();
    // For writing: readers of the list and of the current catalogue run on other threads
    // while this one, on the loader's thread, changes both.
    librariesLock.writeLock();
    MediaBrowserLibrary* announced = nullptr;
    if (itsCurrentLibrary == this) {
        release();
        loaded->retain();
        itsCurrentLibrary = loaded;
        announced = loaded;
        announced->retain();
        if (!listenersMoved)
            moveListenersTo(loaded);
    }
    auto entry = std::find(itsLibraries.begin(), itsLibraries.end(), this);
    bool listed = entry != itsLibraries.end();
    if (listed) {
        // The placeholder's reference on the copy moves into the list.
        *entry = loaded;
        m_loadingCopy = nullptr;
        loaded->setPlaceholder(nullptr);
        loaded->setLoadState(LibraryLoaded);
    }
    librariesLock.writeUnlock();
    GetCurrentLibraryAutoRelease::useLibraryLock.writeUnlock();
    if (listed) {
        terminate();
        release();
    }
    if (announced) {
        if (s_recoveryMode.load())
            announced->launchRecoveryMode();
        announced->notifyNewLibraryLoaded();
        announced->release();
    }
}

} // namespace orvel
