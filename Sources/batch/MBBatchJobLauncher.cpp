/*
 * Turns the browser's requests into job, rename and report windows, creating each object and
 * keeping no pointer to it. A request whose parent or data is missing is dropped without a
 * message. Installing hands the starter one launcher that serves all later requests.
 */
#include "batch/MBBatchJobLauncher.h"

#include "batch/FileListMessageController.h"
#include "batch/MBBatchApplyMetadata.h"
#include "batch/MBBatchConvertController.h"
#include "batch/MBBatchCopy.h"
#include "batch/MBBatchGroupCopy.h"
#include "batch/MBBatchMove.h"
#include "batch/MBBatchRename.h"
#include "batch/MBBatchSearchMissingFiles.h"
#include "batch/MBRenameFile.h"
#include "catalog/MediaBrowserLibrary.h"
#include "core/List.h"
#include "ui/RootView.h"

namespace orvel {

// The jobs own themselves from their construction on: the view tree holds them.
void MBBatchJobLauncher::start(MBBatchJobKind kind, View* parent, MediaBrowserLibrary* catalogue, List& items)
{
    if (!parent || !catalogue || items.length() == 0)
        return;
    switch (kind) {
    case MBBatchJobKind::Copy: new MBBatchCopy(parent, catalogue, items); break;
    case MBBatchJobKind::CopyWithGroups: new MBBatchGroupCopy(parent, catalogue, items); break;
    case MBBatchJobKind::Move: new MBBatchMove(parent, catalogue, items); break;
    case MBBatchJobKind::Rename: new MBBatchRename(parent, catalogue, items); break;
    case MBBatchJobKind::SearchMissingFiles: new MBBatchSearchMissingFiles(parent, catalogue, items); break;
    case MBBatchJobKind::WriteMetadata: new MBBatchApplyMetadata(parent, catalogue, items); break;
    case MBBatchJobKind::Convert:
        // Convert opens the shared dialog instead of creating a job, and the dialog needs a
        // RootView; with another kind of parent the request is dropped.
        if (auto* root = dynamic_cast<RootView*>(parent)) {
            // The dialog keeps the list it is given until its next showing.
            auto* files = new List;
            files->addList(&items);
            MBBatchConvertController::sharedController()->show(root, catalogue, files);
        }
        break;
    }
}

void MBBatchJobLauncher::renameFile(RootView* root, MediaBrowserLibrary* catalogue, const String& path)
{
    if (root && catalogue && !path.isEmpty())
        new MBRenameFile(catalogue, path, root);
}

void MBBatchJobLauncher::showFileReport(View* parent, const String& title, const String& message,
    const std::vector<String>& paths, const std::vector<String>& notes)
{
    // No paths means no window, so a caller may pass its result without testing it first.
    if (parent && !paths.empty())
        new FileListMessageController(title, message, parent, paths, notes);
}

void MBBatchJobLauncher::install()
{
    // Being static, the launcher lives until the program ends, so the pointer given to the starter
    // stays valid, and a repeated install passes the same object.
    static MBBatchJobLauncher launcher;
    MBBatchJobStarter::install(&launcher);
}

} // namespace orvel
