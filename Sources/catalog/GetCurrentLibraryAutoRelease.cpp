/*
 * Pairs a retain of the current library with a hold on useLibraryLock, undone in reverse order by
 * the destructor.
 */
#include "catalog/GetCurrentLibraryAutoRelease.h"

#include "catalog/MediaBrowserLibrary.h"

namespace orvel {

RWLock GetCurrentLibraryAutoRelease::useLibraryLock;

GetCurrentLibraryAutoRelease::GetCurrentLibraryAutoRelease()
{
    MediaBrowserLibrary::librariesLock.lock();
    library = MediaBrowserLibrary::itsCurrentLibrary;
    if (library)
        library->retain();
    MediaBrowserLibrary::librariesLock.unlock();
    // Waits only after librariesLock is released, so this constructor never holds both.
    useLibraryLock.lock();
}

GetCurrentLibraryAutoRelease::~GetCurrentLibraryAutoRelease()
{
    useLibraryLock.unlock();
    if (library)
        library->release();
}

} // namespace orvel
