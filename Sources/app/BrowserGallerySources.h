#pragma once

#include "webexport/GallerySources.h"

namespace orvel {

class MediaBrowser;

// What a browser window gives the gallery export: the current catalogue and the preview grid's
// items. The folders panel is not built yet, so no group is ever selected.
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
