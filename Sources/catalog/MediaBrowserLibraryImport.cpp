#include "catalog/MBImportPathThread.h"
#include "catalog/MediaBrowserFile.h"
#include "catalog/MediaBrowserGroup.h"
#include "catalog/MediaBrowserLibrary.h"
#include "media/Media.h"

namespace orvel {

bool MediaBrowserLibrary::isDelayImportMode = false;
std::set<int> MediaBrowserLibrary::ignoredURLID;
std::vector<String> MediaBrowserLibrary::ignoredFilePaths;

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
    isDelayImportMode = on;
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
    bool ignored = ignoredURLID.count(urlID) != 0;
    librariesLock.unlock();
    return ignored;
}

void MediaBrowserLibrary::unignoreTempGroupIgnoredFiles()
{
    m_rootGroup->unignoreTempGroupIgnoredFiles();
    std::set<MediaBrowserFile*> setAside;
    setAside.swap(m_ignoredFiles);
    for (MediaBrowserFile* item : setAside) {
        int urlID = item->urlID();
        if (!isIgnoredURLID(urlID) && !m_items.count(urlID)) {
            item->retain();
            m_items[urlID] = item;
        }
        item->release();
    }
}

} // namespace orvel
