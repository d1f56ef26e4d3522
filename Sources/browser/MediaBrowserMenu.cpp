#include "browser/MediaBrowser.h"

#include "browser/MBCatalogController.h"
#include "browser/MBFoldersController.h"
#include "browser/MBFullScreenController.h"
#include "browser/MBPlayerController.h"
#include "browser/MBPreviewController.h"
#include "browser/panes/MBSearchController.h"
#include "catalog/GetCurrentLibraryAutoRelease.h"
#include "catalog/MediaBrowserLibrary.h"
#include "platform/linux/Language.h"
#include "platform/linux/MenuItem.h"
#include "thesaurus/MBImportExportThesaurus.h"
#include "ui/RWLockGuards.h"
#include "ui/RootView.h"

#include <algorithm>
#include <iterator>

namespace orvel {

namespace {

// The menu-bar commands carried out by the preview grid.
constexpr int gridCommands[] = { -251, -249, -239, -238, -236, -233, -232, -231, -230, -229, -228, -227, -219,
    -218, -217, -216, -215, -209, -208, -207, -204, -202 };
// The menu-bar commands carried out by the folders panel.
constexpr int folderCommands[] = { -250, -246, -241, -237, -206, -205, -203, -201, -200 };
// Commands enabled while the catalogue is loaded and the browser is not in full screen.
constexpr int windowedCommands[] = { -240, -226, -225, -223, -222, -221, -220, -117, -116, -115, -114, -113, -10,
    -9, -8, -7 };

enum Command : int {
    WorkOffline = -5,
    ImportThesaurus = -113,
    ExportThesaurus = -114,
    NewCatalog = -115,
    DuplicateCatalog = -117,
    CopyAsImage = -123,
    ShowRejected = -234,
    NewSmartGroup = -247,
    UpdateSmartGroup = -248,
};

template <size_t N> bool among(const int (&ids)[N], int id)
{
    return std::find(std::begin(ids), std::end(ids), id) != std::end(ids);
}

void showAndBringToFront(View* dialog)
{
    if (!dialog->isVisible()) {
        WriteLockHold hold(View::structLock());
        dialog->setVisible(true);
        dialog->refresh(true);
    }
    dialog->moveToFront();
}

} // namespace

MediaBrowser::GalleryCommands MediaBrowser::galleryCommands;

bool MediaBrowser::handleMenuMessage(int commandID)
{
    if (galleryCommands.handle && galleryCommands.handle(*this, commandID))
        return true;
    if (fullScreenController && fullScreenController->handleMenuMessage(commandID))
        return true;
    if (among(gridCommands, commandID)) {
        if (previewController)
            previewController->notifyHandleMenuMessage(nullptr, -1, commandID, false);
        return true;
    }
    if (among(folderCommands, commandID)) {
        if (foldersController)
            foldersController->notifyHandleMenuMessage(nullptr, -1, commandID, false);
        return true;
    }
    return handleOwnCommand(commandID);
}

bool MediaBrowser::handleOwnCommand(int commandID)
{
    switch (commandID) {
    case UpdateSmartGroup:
        if (searchController && searchController->canUpdateSmartFolder())
            searchController->createSmartFolder();
        return true;
    case NewSmartGroup:
        if (searchController)
            searchController->createSmartFolder();
        return true;
    case ShowRejected:
        if (previewController) {
            previewController->showRejected = !previewController->showRejected;
            previewController->calibrate(false, true);
        }
        return true;
    case CopyAsImage:
        if (playerController)
            playerController->copyAsImage();
        return true;
    case DuplicateCatalog:
        if (catalogController)
            catalogController->duplicateCatalog();
        return true;
    case NewCatalog:
        if (catalogController)
            catalogController->addCatalog(nullptr);
        return true;
    case ExportThesaurus:
    case ImportThesaurus:
        showThesaurusDialog(commandID == ImportThesaurus);
        return true;
    case WorkOffline:
        isOffline = !isOffline;
        return true;
    default:
        return false;
    }
}

void MediaBrowser::showThesaurusDialog(bool import)
{
    RootView* root = rootView();
    if (!root)
        return;
    MBImportExportThesaurus*& dialog = import ? importThesaurusDialog : exportThesaurusDialog;
    if (!dialog)
        dialog = new MBImportExportThesaurus(root, import);
    showAndBringToFront(dialog);
}

bool MediaBrowser::updateMenuItem(MenuItem* item)
{
    int id = item->menuID;
    if (galleryCommands.validate && galleryCommands.validate(*this, item))
        return true;
    if (fullScreenController && fullScreenController->updateMenuItem(item))
        return true;
    GetCurrentLibraryAutoRelease current;
    bool loaded = current.library && current.library->loadState() == LibraryLoaded;
    if (among(gridCommands, id)) {
        // Disabled unless the grid answers for it.
        item->enabled = false;
        if (loaded && previewController)
            previewController->notifyUpdateMenuItem(nullptr, -1, item, false);
        return true;
    }
    if (among(folderCommands, id)) {
        item->enabled = false;
        if (loaded && foldersController)
            foldersController->notifyUpdateMenuItem(nullptr, -1, item, false);
        return true;
    }
    if (among(windowedCommands, id)) {
        if (!loaded)
            item->enabled = false;
        else if (!isFullscreen())
            item->enabled = true;
        return true;
    }
    switch (id) {
    case UpdateSmartGroup:
        item->enabled = searchController && searchController->canUpdateSmartFolder();
        return true;
    case NewSmartGroup:
        item->enabled = searchController && searchController->canCreateSmartFolder()
            && !searchController->canUpdateSmartFolder();
        return true;
    case ShowRejected:
        item->enabled = loaded && !isFullscreen() && previewController;
        if (item->enabled)
            item->titles[0] = tableText(previewController->showRejected ? 443 : 442);
        return true;
    case CopyAsImage:
        item->enabled = playerController && playerController->canCopyAsImage();
        return true;
    case WorkOffline:
        item->checked = isOffline;
        item->enabled = true;
        return true;
    default:
        return false;
    }
}

} // namespace orvel
