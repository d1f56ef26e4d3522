/*
 * Starts imports, switches the delayed import mode, and keeps the URL ids to be ignored. That set
 * is shared by all catalogues and guarded by librariesLock, for reading when asked and for writing
 * when changed.
 */
#include "catalog/FileMapAdditions.h"
#include "catalog/MBImportPathThread.h"
#include "catalog/MediaBrowserFile.h"
#include "catalog/MediaBrowserGroup.h"
#include "catalog/MediaBrowserLibrary.h"
#include "media/Media.h"

namespace orvel {

bool MediaBrowserLibrary::s_delayImportMode = false;
std::set<int> MediaBrowserLibrary::s_ignoredURLIDs;
std::vector<String> MediaBrowserLibrary::s_ignoredFilePaths;

void MediaBrowserLibrary::importFiles(const std::vector<Object*>& files, MediaBrowserGroup* group, int flags,
    UndoAction* undo)
{
    lock(false);
    // The thread owns itself until its run ends.
    new MBImportPathThread(this, files, group, flags, undo);
    unlock(false);
}

void MediaBrowserLibrary::setDelayImportMode(bool on)
{
    s_delayImportMode = on;
    // The media classes have a flag of their own, set before the catalogues are gone through.
    Media::relaxedImportModeOn.store(on);
    librariesLock.lock();
    for (MediaBrowserLibrary* catalogue : itsLibraries) {
        if (on)
            unneedAllPreviews();
        else
            catalogue->importMissingPreviews();
    }
    librariesLock.unlock();
}

bool MediaBrowserLibrary::isIgnoredURLID(int urlID)
{
    librariesLock.lock();
    bool ignored = s_ignoredURLIDs.count(urlID) != 0;
    librariesLock.unlock();
    return ignored;
}

void MediaBrowserLibrary::addIgnoredURLID(int urlID)
{
    librariesLock.writeLock();
    s_ignoredURLIDs.insert(urlID);
    librariesLock.writeUnlock();
}

void MediaBrowserLibrary::setIgnoredURLIDs(std::set<int> urlIDs)
{
    librariesLock.writeLock();
    s_ignoredURLIDs = std::move(urlIDs);
    librariesLock.writeUnlock();
}

void MediaBrowserLibrary::unignoreTempGroupIgnoredFiles()
{
    m_rootGroup->unignoreTempGroupIgnoredFiles();
    std::set<MediaBrowserFile*> setAside;
    // The set is emptied first, and each reference it held is dropped in the loop. An item that
    // enters the map is retained for it before that; one still ignored, or whose id is already
    // present, just loses the set's reference.
    setAside.swap(m_ignoredFiles);
    FileMapAdditions added(m_items);
    for (MediaBrowserFile* item : setAside) {
        int urlID = item->urlID();
        if (!isIgnoredURLID(urlID) && added.add(urlID, item))
            item->retain();
        item->release();
    }
}

} // namespace orvel
