#pragma once

#include "browser/MBKeywordsController.h"

namespace orvel {

class MBPreviewContentSources;
class MBPreviewController;

// The keywords panel of the browser window: the files it shows and changes are those the
// preview grid has selected, and the keywords it stores go into the files through the batch
// metadata writer. The browser calls `clipSelectionChanged` when the grid's selection changed.
class MBBrowserKeywordsController : public MBKeywordsController {
public:
    // Neither is owned; either may be set later, and null leaves the panel without files.
    MBBrowserKeywordsController(MediaBrowser* browser, View* panel, MBPreviewController* grid,
        MBPreviewContentSources* neighbours);

    void setGrid(MBPreviewController* grid) { m_grid = grid; }

protected:
    void selectedFiles(std::vector<MediaBrowserFile*>& files) override;
    void keywordsStored(MediaBrowserLibrary* catalogue, List& toWrite) override;

private:
    MBPreviewController* m_grid;
    MBPreviewContentSources* m_neighbours;
};

} // namespace orvel
