/*
 * Waits on its own thread until no open catalogue is loading in the background, then applies the
 * answer from the import-error dialog to the loaded ones. The static start fills in the object's
 * fields and starts the thread; threadEntry does the rest and gives back the references taken. A
 * stop request skips the work but not the releases at the end.
 */
#include "app/QFImportErrorActionThread.h"

#include "browser/MediaBrowser.h"
#include "catalog/GetCurrentLibraryAutoRelease.h"
#include "catalog/MediaBrowserLibrary.h"
#include "core/Thread.h"
#include "media/MediaServer.h"

#include <algorithm>

namespace orvel {

namespace {

// The list is copied and its entries retained under one hold of the lock, so the catalogues
// outlive it and can be used without blocking others. Pair each call with releaseAll.
std::vector<MediaBrowserLibrary*> retainedLibraries()
{
    MediaBrowserLibrary::librariesLock.lock();
    std::vector<MediaBrowserLibrary*> copy = MediaBrowserLibrary::itsLibraries;
    for (MediaBrowserLibrary* catalogue : copy)
        catalogue->retain();
    MediaBrowserLibrary::librariesLock.unlock();
    return copy;
}

void releaseAll(std::vector<MediaBrowserLibrary*>& catalogues)
{
    for (MediaBrowserLibrary* catalogue : catalogues)
        catalogue->release();
    catalogues.clear();
}

bool anyInState(const std::vector<MediaBrowserLibrary*>& catalogues, int state)
{
    return std::any_of(catalogues.begin(), catalogues.end(),
        [state](MediaBrowserLibrary* catalogue) { return catalogue->loadState() == state; });
}

} // namespace

QFImportErrorActionThread::QFImportErrorActionThread()
    : ThreadObject(true)
{
}

QFImportErrorActionThread::~QFImportErrorActionThread() = default;

void QFImportErrorActionThread::start(MediaBrowser* browser, std::vector<String> files, bool ignoreFiles)
{
    auto* thread = new QFImportErrorActionThread;

    MediaBrowserLibrary::librariesLock.lock();
    MediaBrowserLibrary* current = MediaBrowserLibrary::itsCurrentLibrary;
    if (current)
        current->retain();
    MediaBrowserLibrary::librariesLock.unlock();

    GetCurrentLibraryAutoRelease::useLibraryLock.lock();
    // This second reference and the working-thread count belong to the thread, which drops both at
    // its end. The first reference bridges the gap between the two locks and is dropped below.
    if (current) {
        current->retain();
        current->incrementWorkingThreads();
    }
    // The fields are filled before startThread, since the new thread reads them without a lock.
    thread->library = current;
    thread->ignoreFiles = ignoreFiles;
    thread->files = std::move(files);
    thread->browser = browser;
    thread->startThread();
    GetCurrentLibraryAutoRelease::useLibraryLock.unlock();

    if (current)
        current->release();
}

void QFImportErrorActionThread::threadEntry()
{
    std::vector<MediaBrowserLibrary*> catalogues;
    while (!stopRequested()) {
        catalogues = retainedLibraries();
        // Leaving here keeps this round's catalogues retained for the work below. When a stop
        // request ends the loop instead, the list is empty and the last releaseAll has nothing to
        // do.
        if (!anyInState(catalogues, LibraryLoadingInBackground))
            break;
        releaseAll(catalogues);
        // A short pause, so that the wait does not take a core from the loaders.
        Thread::sleep(0.01);
    }

    if (!stopRequested()) {
        // The ids are registered before the set-aside items are put back below, so the ignored
        // files are already known as such by then.
        if (ignoreFiles && anyInState(catalogues, LibraryLoaded)) {
            MediaServer* server = MediaServer::server();
            for (const String& path : files)
                MediaBrowserLibrary::addIgnoredURLID(server->urlToID(path, false));
        }
        for (MediaBrowserLibrary* catalogue : catalogues) {
            if (catalogue->loadState() != LibraryLoaded)
                continue;
            catalogue->lock(true);
            catalogue->unignoreTempGroupIgnoredFiles();
            catalogue->unlock(true);
            // Outside the data lock: the save may wait for records of the current second.
            catalogue->saveRecoveryFile();
            catalogue->setDirty();
        }
        if (browser)
            browser->calibratePreview();
        MediaBrowserLibrary::setDelayImportMode(false);
    }
    releaseAll(catalogues);

    if (library) {
        library->decrementWorkingThreads();
        library->release();
        library = nullptr;
    }
}

} // namespace orvel
