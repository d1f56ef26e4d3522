#include "app/BrowserGallerySources.h"

#include "browser/MediaBrowser.h"
#include "browser/MBPreviewController.h"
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
    return {};
}

std::vector<MediaBrowserFile*> BrowserGallerySources::gridFiles(bool selectedOnly)
{
    std::vector<MediaBrowserFile*> files;
    if (m_browser && m_browser->previewController)
        m_browser->previewController->getFiles(files, selectedOnly);
    return files;
}

} // namespace orvel
