#pragma once

#include "webexport/GallerySources.h"

namespace orvel {

class MediaBrowser;

// What a browser window gives the gallery export: the current catalogue, the groups selected in
// the folders panel and the preview grid's items.
class BrowserGallerySources : public GallerySources {
public:
    explicit BrowserGallerySources(MediaBrowser* browser)
        : m_browser(browser)
    {
    }

    MediaBrowserLibrary* currentCatalogue() override;
    std::vector<MediaBrowserGroup*> selectedGroups() override;
    std::vector<MediaBrowserFile*> gridFiles(bool selectedOnly) override;

private:
    MediaBrowser* m_browser;
};

} // namespace orvel
