#include "browser/MBBrowserKeywordsController.h"

#include "browser/MBBatchJobStarter.h"
#include "browser/MBPreviewContentSources.h"
#include "browser/MBPreviewController.h"
#include "core/List.h"
#include "platform/linux/Language.h"
#include "ui/RootView.h"

namespace orvel {

namespace {

constexpr int reportTitleSlot = 5;
constexpr int reportMessageSlot = 53;
const char* const unreadNote = "its metadata could not be read in time; its keywords were not changed";

} // namespace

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
    if (m_neighbours) {
        m_neighbours->smartFoldersNeedUpdate(false);
        m_neighbours->metadataFieldsChanged();
    }
    if (toWrite.length() == 0 || !m_grid)
        return;
    if (MBBatchJobStarter* starter = MBBatchJobStarter::installed())
        starter->start(MBBatchJobKind::WriteMetadata, m_grid->dialogRoot(), catalogue, toWrite);
}

void MBBrowserKeywordsController::keywordsNotChanged(const std::vector<String>& paths)
{
    MBBatchJobStarter* starter = MBBatchJobStarter::installed();
    if (!starter || !m_grid)
        return;
    std::vector<String> notes(paths.size(), String(unreadNote));
    starter->showFileReport(m_grid->dialogRoot(), tableText(reportTitleSlot), tableText(reportMessageSlot), paths, notes);
}

} // namespace orvel
