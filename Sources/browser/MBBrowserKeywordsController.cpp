/*
 * Connects the keywords panel to the grid: the grid supplies the selected files, and stored
 * keywords lead to refreshed neighbours and a job that writes metadata.
 */
#include "browser/MBBrowserKeywordsController.h"

#include "browser/MBBatchJobStarter.h"
#include "browser/MBPreviewContentSources.h"
#include "browser/MBPreviewController.h"
#include "core/List.h"
#include "platform/linux/Language.h"
#include "ui/RootView.h"

namespace orvel {

MBBrowserKeywordsController::MBBrowserKeywordsController(MediaBrowser* browser, View* panel,
    MBPreviewController* grid, MBPreviewContentSources* neighbours)
    : MBKeywordsController(browser, panel)
    , m_grid(grid)
    , m_neighbours(neighbours)
{
}

void MBBrowserKeywordsController::selectedFiles(std::vector<MediaBrowserFile*>& files)
{
    if (m_grid)
        m_grid->getFiles(files, true);
}

void MBBrowserKeywordsController::keywordsStored(MediaBrowserLibrary* catalogue, List& toWrite)
{
    // The neighbours are told even when toWrite is empty, since that list matters only to the job.
    if (m_neighbours) {
        m_neighbours->smartFoldersNeedUpdate(false);
        m_neighbours->metadataFieldsChanged();
    }
    if (toWrite.length() == 0 || !m_grid)
        return;
    // With no starter installed, no writing job is started.
    if (MBBatchJobStarter* starter = MBBatchJobStarter::installed())
        starter->start(MBBatchJobKind::WriteMetadata, m_grid->dialogRoot(), catalogue, toWrite);
}

} // namespace orvel
