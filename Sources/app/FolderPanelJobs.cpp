/*
 * Connects a command number and a list of files to the job that handles them. Installing stores
 * startJob() in one static pointer of the folders controller, and a later call through it picks
 * the job class by number.
 */
#include "app/FolderPanelJobs.h"

#include "batch/MBBatchConvertController.h"
#include "batch/MBBatchCopy.h"
#include "batch/MBBatchGroupCopy.h"
#include "batch/MBBatchRename.h"
#include "batch/MBBatchSearchMissingFiles.h"
#include "batch/MBRenameFile.h"
#include "browser/MBFoldersController.h"
#include "catalog/MediaBrowserFile.h"
#include "core/List.h"
#include "ui/RootView.h"

namespace orvel {

namespace {

// The jobs own themselves from their construction on.
void startJob(int command, RootView* parent, MediaBrowserLibrary* catalogue, List* items)
{
    // Past this check the list holds at least one item, so the rename case only has to tell one
    // from several.
    if (!parent || !catalogue || !items || items->length() == 0)
        return;
    switch (command) {
    case -202:
        new MBBatchCopy(parent, catalogue, *items);
        break;
    case -203:
        new MBBatchGroupCopy(parent, catalogue, *items);
        break;
    case -204:
        if (items->length() == 1) {
            // The cast is unchecked: the list must hold MediaBrowserFile objects.
            auto* item = static_cast<MediaBrowserFile*>(items->objectAtPosNoRetain(0));
            new MBRenameFile(catalogue, item->url(), parent);
        } else {
            new MBBatchRename(parent, catalogue, *items);
        }
        break;
    case -249:
        // Unlike the other jobs, conversion goes through one shared controller.
        MBBatchConvertController::sharedController()->show(parent, catalogue, items);
        break;
    case -231:
        new MBBatchSearchMissingFiles(parent, catalogue, *items);
        break;
    default:
        break;
    }
}

} // namespace

void installFolderPanelJobs() { MBFoldersController::startFileJob = startJob; }

} // namespace orvel
