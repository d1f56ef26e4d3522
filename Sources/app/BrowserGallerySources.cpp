#include "app/BrowserGallerySources.h"

#include "browser/MBFoldersController.h"
#include "browser/MediaBrowser.h"
#include "browser/MBPreviewController.h"
#include "catalog/MediaBrowserFile.h"
#include "catalog/MediaBrowserGroup.h"
#include "catalog/MediaBrowserLibrary.h"

namespace orvel {

MediaBrowserLibrary* BrowserGallerySources::currentCatalogue()
{
    MediaBrowserLibrary::librariesLock.lock();
    MediaBrowserLibrary* catalogue = MediaBrowserLibrary::itsCurrentLibrary;
    if (catalogue)
        catalogue->retain();
    MediaBrowserLibrary::librariesLock.unlock();
    return catalogue;
}

std::vector<MediaBrowserGroup*> BrowserGallerySources::selectedGroups()
{
    std::vector<MediaBrowserGroup*> groups;
    if (m_browser && m_browser->foldersController)
        m_browser->foldersController->getGroupSelection(groups);
    // The caller reads them under the catalogue's lock, where the group tree keeps them.
    for (MediaBrowserGroup* group : groups)
        group->release();
    return groups;
}

std::vector<MediaBrowserFile*> BrowserGallerySources::gridFiles(bool selectedOnly)
{
    std::vector<MediaBrowserFile*> files;
    if (m_browser && m_browser->previewController)
        m_browser->previewController->getFiles(files, selectedOnly);
    // As for the groups: the catalogue keeps them while the caller holds its lock.
    for (MediaBrowserFile* file : files)
        file->release();
    return files;
}

} // namespace orvel
