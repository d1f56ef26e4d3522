/*
 * Carries out menu commands and sets the state of their menu items. Both paths ask in the same
 * order: the gallery hooks, the full-screen controller, the grid and folder tables, then the
 * browser's own commands; the first to claim an ID ends the search. Import and export of
 * catalogues and metadata take two steps: the command opens a file dialog, and its later answer
 * reaches the message handler, which finds the command again by the dialog's identifier and runs
 * the exchange. Failures come back as text and are shown in a floating message.
 */
#include "browser/MediaBrowser.h"

#include "browser/MBCatalogController.h"
#include "browser/MBCatalogueExchange.h"
#include "browser/MBFoldersController.h"
#include "browser/MBFullScreenController.h"
#include "browser/MBPlayerController.h"
#include "browser/MBPreviewController.h"
#include "browser/panes/MBApplyMetadataController.h"
#include "browser/panes/MBSearchController.h"
#include "catalog/GetCurrentLibraryAutoRelease.h"
#include "catalog/MediaBrowserGroup.h"
#include "catalog/MediaBrowserLibrary.h"
#include "core/RWLockGuards.h"
#include "platform/linux/Language.h"
#include "platform/linux/MenuItem.h"
#include "platform/linux/SysDialogBox.h"
#include "platform/linux/SysDialogBoxMessage.h"
#include "thesaurus/MBImportExportThesaurus.h"
#include "ui/FloatingQuickMessageView.h"
#include "ui/RootView.h"

#include <algorithm>
#include <iterator>
#include <string>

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

// Commands the browser carries out itself. None of these IDs may also appear in the grid or folder
// tables, because those are searched first and would claim the command before handleOwnCommand
// sees it.
enum Command : int {
    WorkOffline = -5,
    ImportMetadata = -7,
    ExportMetadata = -8,
    ImportCatalogue = -9,
    ExportCatalogue = -10,
    ImportThesaurus = -113,
    ExportThesaurus = -114,
    NewCatalog = -115,
    DuplicateCatalog = -117,
    CopyAsImage = -123,
    ShowRejected = -234,
    NewSmartGroup = -247,
    UpdateSmartGroup = -248,
};

// The file panel of each exchange command: the menu title's slot, its answer's tag, its type.
struct ExchangePanel {
    int command;
    int titleSlot;
    // Sent with the dialog and compared with its answer, so it must be unique in the table; it is
    // the only link from an answer back to its command.
    const char* identifier;
    const char* fileType;
    // True opens a save panel, false an open-file panel.
    bool save;
};
// For example, ExportCatalogue opens a save panel for "xml" titled from slot 534, and an answer
// marked "EXPORTLIBRARY" leads back to this row. A new row also needs its own branch in exchange,
// where an unmatched command is treated as a metadata import.
constexpr ExchangePanel exchangePanels[] = {
    { ExportCatalogue, 534, "EXPORTLIBRARY", "xml", true },
    { ImportCatalogue, 535, "IMPORTLIBRARY", "xml", false },
    { ExportMetadata, 378, "EXPORTMDATA", "tab", true },
    { ImportMetadata, 115, "IMPORTMDATA", "tab", false },
};

// Null means the ID is not an exchange command, and handleOwnCommand then goes on to its switch.
const ExchangePanel* exchangePanelFor(int command)
{
    for (const ExchangePanel& panel : exchangePanels)
        if (panel.command == command)
            return &panel;
    return nullptr;
}

// Null means the answer belongs to no row here, and handle ignores it.
const ExchangePanel* exchangePanelAnswering(const String& identifier)
{
    for (const ExchangePanel& panel : exchangePanels)
        if (identifier == String(panel.identifier))
            return &panel;
    return nullptr;
}

constexpr int importTitleSlot = 537;
constexpr int importedSlot = 103;
constexpr int leftOutSlot = 259;

// Counts all descendants but not the group itself. A root with two subgroups, one of which holds
// three more, gives (1 + 3) + (1 + 0) = 5. It takes no lock, so the caller must keep the tree from
// changing meanwhile.
int groupsBelow(const MediaBrowserGroup& group)
{
    int count = 0;
    for (const MediaBrowserGroup* subgroup : group.subgroups)
        count += 1 + groupsBelow(*subgroup);
    return count;
}

// Only 1 takes the singular; 0 takes the plural slot like any larger count.
std::string counted(int count, int singularSlot, int pluralSlot)
{
    return std::to_string(count) + " " + tableText(count == 1 ? singularSlot : pluralSlot).asCString();
}

// What came in: the catalogue's name as listed, its clips and its groups, and the kinds of
// entries the file held that a catalogue may not, which were left out.
String importedText(MediaBrowserLibrary* catalogue, const String& leftOut)
{
    // The name and both counts are read under one lock so that they agree with each other. The
    // text is built after the unlock from these local values. A return added in between would
    // leave the catalogue locked.
    catalogue->lock(false);
    String name = catalogue->name();
    int items = int(catalogue->items().size());
    int groups = catalogue->rootGroup() ? groupsBelow(*catalogue->rootGroup()) : 0;
    catalogue->unlock(false);
    String text = tableText(importedSlot);
    text.replace(String("<NAME>"), name);
    // With 1 clip and 5 groups, this puts in "1" with the text of slot 123, and the next line "5"
    // with the text of slot 132.
    text.replace(String("<X>"), String(counted(items, 123, 67).c_str()));
    text.replace(String("<TOTAL>"), String(counted(groups, 434, 132).c_str()));
    // The note is added on a line of its own, and only when something was left out.
    if (!leftOut.isEmpty()) {
        String note = tableText(leftOutSlot);
        note.replace(String("<REASON>"), leftOut);
        text = String(text, String(String("\n"), note));
    }
    return text;
}

// The length is deduced from the array, so a table can grow without a change here. The search is
// linear and needs no sorted order.
template <size_t N> bool among(const int (&ids)[N], int id)
{
    return std::find(std::begin(ids), std::end(ids), id) != std::end(ids);
}

void showAndBringToFront(View* dialog)
{
    // A dialog already on screen is only raised. Otherwise it is shown and refreshed under the
    // structure lock, which is let go at the end of the block, before moveToFront.
    if (!dialog->isVisible()) {
        WriteLockHold hold(View::structLock());
        dialog->setVisible(true);
        dialog->refresh(true);
    }
    dialog->moveToFront();
}

} // namespace

// One table serves all browsers. A hook may be unset, so each call tests it first.
MediaBrowser::GalleryCommands MediaBrowser::galleryCommands;

// Returns true once a command is claimed, which does not mean anything was done: a grid or folder
// command whose controller is absent is still claimed and goes no further. For example, -219 is
// offered to the gallery hook and the full-screen controller, then goes to the grid.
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
    // Exchange commands are caught before the switch, which is why they have no case there.
    if (const ExchangePanel* panel = exchangePanelFor(commandID)) {
        String title = tableText(panel->titleSlot);
        // The request owns itself; its answer comes to `handle` at a later main tick.
        new SysDialogBox(panel->save ? SysDialogBoxSave : SysDialogBoxOpenFile, this, title, title,
            String(panel->identifier), { String(panel->fileType) });
        return true;
    }
    switch (commandID) {
    case UpdateSmartGroup:
        // Updating and creating share the same call; the update command only adds the condition
        // that there is a smart folder to update.
        if (searchController && searchController->canUpdateSmartFolder())
            searchController->createSmartFolder();
        return true;
    case NewSmartGroup:
        if (searchController)
            searchController->createSmartFolder();
        return true;
    case ShowRejected:
        if (previewController) {
            // The flag is flipped first so that calibrate works with the new setting.
            previewController->setShowRejected(!previewController->showRejected());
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
        // updateMenuItem shows this flag as the item's check mark.
        isOffline = !isOffline;
        return true;
    default:
        return false;
    }
}

void MediaBrowser::handle(Message* message)
{
    // The cast below is valid only for this message ID, so the test must stay ahead of it.
    if (message->id() != SysDialogBoxMessage::messageID)
        return;
    auto* answer = static_cast<SysDialogBoxMessage*>(message);
    const ExchangePanel* panel = exchangePanelAnswering(answer->identifier);
    // A cancelled panel, an unknown identifier or an answer without paths ends here silently. When
    // several paths come back, only the first is used.
    if (!panel || !answer->ok || answer->paths.empty())
        return;
    String error;
    // exchange fills in the error text when it returns false. It is shown under the title of the
    // panel that started the command.
    if (!exchange(panel->command, answer->paths.front(), error)) {
        if (RootView* root = rootView())
            new FloatingQuickMessageView(tableText(panel->titleSlot), error, root);
    }
}

// False means failure, with the reason in error for handle to show. True also covers the case
// where no catalogue is current, so handle then shows nothing.
bool MediaBrowser::exchange(int commandID, const String& path, String& error)
{
    // Handled before the current catalogue is looked up, because this import brings in a catalogue
    // of its own and must work when none is open.
    if (commandID == ImportCatalogue) {
        String leftOut;
        MediaBrowserLibrary* imported = MBCatalogueExchange::importLibraryFrom(path, error, &leftOut);
        if (!imported)
            return false;
        // The imported catalogue is current now: follow it, reset the panels and list it.
        notifyLibraryChanged();
        if (catalogController)
            catalogController->showCurrentCatalogue();
        if (RootView* root = rootView())
            new FloatingQuickMessageView(tableText(importTitleSlot), importedText(imported, leftOut), root);
        return true;
    }
    GetCurrentLibraryAutoRelease current;
    if (!current.library)
        return true;
    if (commandID == ExportCatalogue)
        return MBCatalogueExchange::exportLibraryTo(current.library, path, error);
    if (commandID == ExportMetadata)
        return MBCatalogueExchange::exportMetadataTo(current.library, path, error);
    // The other three exchange commands have returned by now, so this is ImportMetadata.
    if (!MBCatalogueExchange::importMetadataFrom(current.library, path, error))
        return false;
    // The import may have changed values of the selected files, so the metadata pane is told to
    // read them again.
    if (applyMetadataController)
        applyMetadataController->updateFieldSelectionChanged();
    return true;
}

void MediaBrowser::showGroupWebOptions(MediaBrowserLibrary* catalogue, MediaBrowserGroup* group)
{
    if (catalogue && group && galleryCommands.groupOptions)
        galleryCommands.groupOptions(*this, catalogue, group);
}

void MediaBrowser::showThesaurusDialog(bool import)
{
    RootView* root = rootView();
    if (!root)
        return;
    // A reference to the member itself, so the dialog created below is stored in it and found
    // again next time. Import and export each keep their own dialog.
    MBImportExportThesaurus*& dialog = import ? importThesaurusDialog : exportThesaurusDialog;
    if (!dialog)
        dialog = new MBImportExportThesaurus(root, import);
    showAndBringToFront(dialog);
}

// True means the item has been dealt with, not that it is enabled; false leaves it untouched by
// the browser's own rules.
bool MediaBrowser::updateMenuItem(MenuItem* item)
{
    int id = item->menuID;
    if (galleryCommands.validate && galleryCommands.validate(*this, item))
        return true;
    if (fullScreenController && fullScreenController->updateMenuItem(item))
        return true;
    GetCurrentLibraryAutoRelease current;
    // False both when no catalogue is current and when the current one has not finished loading.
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
        // Without a loaded catalogue the item is disabled, and in a window it is enabled. In full
        // screen with a loaded catalogue its enabled state stays as it came in.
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
        // Creating and updating exclude each other: while a smart folder can be updated, this item
        // is disabled and the update item is enabled.
        item->enabled = searchController && searchController->canCreateSmartFolder()
            && !searchController->canUpdateSmartFolder();
        return true;
    case ShowRejected:
        item->enabled = loaded && !isFullscreen() && previewController;
        // The title is changed only when enabled, which also guarantees that previewController is
        // not null. Slot 443 is used while rejected files are shown, 442 while they are hidden.
        if (item->enabled)
            item->titles[0] = tableText(previewController->showRejected() ? 443 : 442);
        return true;
    case CopyAsImage:
        item->enabled = playerController && playerController->canCopyAsImage();
        return true;
    case WorkOffline:
        // Needs no catalogue, so the item stays enabled even when none is loaded.
        item->checked = isOffline;
        item->enabled = true;
        return true;
    default:
        return false;
    }
}

} // namespace orvel
