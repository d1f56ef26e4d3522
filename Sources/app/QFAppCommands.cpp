/*
 * Decides what a menu command does and how its item looks. handleMenuMessage() and
 * updateMenuItem() sort an id in the same order: workspaces from workspaceCommandBase up, then the
 * media browser's ranges, then ids that are not the application's own, which go to
 * AbstractApplication, and last a switch over the own commands. Both rely on isBrowserCommand()
 * and isOwnCommand(), so a command has the same owner in both. The current catalogue is used
 * through a retained reference, and the lock on the list of catalogues is given up before one is
 * saved.
 */
#include "app/QFApp.h"

#include "app/DocumentationNotice.h"
#include "app/QFCheckVersion.h"
#include "browser/MediaBrowser.h"
#include "browser/WorkspaceEditView.h"
#include "browser/WorkspaceSuperView.h"
#include "catalog/GetCurrentLibraryAutoRelease.h"
#include "catalog/MediaBrowserLibrary.h"
#include "core/List.h"
#include "core/Preferences.h"
#include "core/RWLockGuards.h"
#include "core/UndoManager.h"
#include "platform/linux/ApplicationService.h"
#include "platform/linux/DataFolders.h"
#include "platform/linux/File.h"
#include "platform/linux/Language.h"
#include "platform/linux/MenuItem.h"
#include "platform/linux/Window.h"
#include "platform/linux/Workspace.h"
#include "thesaurus/MBThesaurusFloatingView.h"
#include "thesaurus/MBThesaurusTreeView.h"
#include "ui/ColumnListView.h"
#include "ui/ListView.h"
#include "ui/RootView.h"

namespace orvel {

namespace {

// None of these may lie inside browserRanges, which are tested first and would take the command
// away; -6, for example, sits between -5 and the range from -10 to -7.
enum Command : int {
    AboutCommand = -2,
    PreferencesCommand = -3,
    SaveCatalogCommand = -4,
    DelayImportCommand = -6,
    CheckForUpdateCommand = -12,
    SaveAllCatalogsCommand = -13,
    UndoCommand = -108,
    RedoCommand = -109,
    EditWorkspaceCommand = -242,
    ManageWorkspacesCommand = -243,
    AutoplayCommand = -244,
    ForumCommand = -302,
    TooltipsCommand = -303,
    DocumentationCommand = -304,
    FirstWebPageCommand = -409,
    LastWebPageCommand = -405,
    TutorialsCommand = -410,
    ThesaurusWindowCommand = QFApp::thesaurusWindowCommand,
};

constexpr int undoTitleSlot = 457;
constexpr int redoTitleSlot = 458;

// The maker's web site, scheme and host; a setting, empty (no page offered) until set.
String makerWebAddress() { return Preferences::stringValue("MakerWebAddress", String()); }

// The path is joined to the address as it stands, so it has to begin with a slash. Without an
// address nothing opens.
void openMakerPage(const char* path)
{
    if (!makerWebAddress().isEmpty())
        ShowURL(String(makerWebAddress(), String(path)), false);
}

// The commands the media browser answers, both ends included, the lower first.
constexpr std::pair<int, int> browserRanges[] = {
    { -5, -5 }, { -10, -7 }, { -117, -113 }, { -123, -123 }, { -209, -200 }, { -223, -215 }, { -234, -225 },
    { -241, -236 }, { -251, -246 },
};

// A pair written with the higher id first would match nothing. -8 is found in the range from -10
// to -7, while -6 matches no pair and stays with the application.
bool isBrowserCommand(int id)
{
    for (const auto& [low, high] : browserRanges) {
        if (id >= low && id <= high)
            return true;
    }
    return false;
}

// A new command needs a line here as well as in the enum: without it the id goes to
// AbstractApplication and the switches below never see it.
bool isOwnCommand(int id)
{
    switch (id) {
    case AboutCommand:
    case PreferencesCommand:
    case SaveCatalogCommand:
    case DelayImportCommand:
    case CheckForUpdateCommand:
    case SaveAllCatalogsCommand:
    case UndoCommand:
    case RedoCommand:
    case EditWorkspaceCommand:
    case ManageWorkspacesCommand:
    case AutoplayCommand:
    case ForumCommand:
    case TooltipsCommand:
    case DocumentationCommand:
    case TutorialsCommand:
    case ThesaurusWindowCommand:
        return true;
    default:
        return id >= FirstWebPageCommand && id <= LastWebPageCommand;
    }
}

// "Undo <DESC>" with the name of what the current history would undo or redo; a step without
// a name leaves the bare "Undo", not "Undo " with the placeholder's space.
String undoTitle(int slot, const String& action)
{
    String title = tableText(slot);
    title.replace(String("<DESC>"), action);
    title.cropByRemovingEmptyChars();
    return title;
}

// The current catalogue, retained, taken without holding the list's lock afterwards.
MediaBrowserLibrary* retainedCurrentCatalogue()
{
    // The reference is taken while the lock is held; afterwards another thread may close the
    // catalogue, and only that reference keeps it usable. Callers test for null and release it.
    ReadLockHold hold(MediaBrowserLibrary::librariesLock);
    MediaBrowserLibrary* current = MediaBrowserLibrary::itsCurrentLibrary;
    if (current)
        current->retain();
    return current;
}

// Every modified catalogue, saved outside the list's lock. The user's save does not keep the
// main thread waiting for records of the current second to settle.
void saveAllCatalogues()
{
    List dirty;
    MediaBrowserLibrary::addDirtyLibrariesToList(dirty);
    for (int i = 0; i < dirty.length(); ++i) {
        auto* catalogue = static_cast<MediaBrowserLibrary*>(dirty.objectAtPosNoRetain(i));
        catalogue->save(MediaBrowserLibrary::UnsettledRecords::SaveUndated);
    }
}

} // namespace

bool QFApp::currentCatalogueDirty()
{
    MediaBrowserLibrary* current = retainedCurrentCatalogue();
    if (!current)
        return false;
    // Kept in a local because the catalogue may not be touched after release(), which comes once
    // the lock is given up.
    bool dirty;
    {
        ReadLockHold hold(GetCurrentLibraryAutoRelease::useLibraryLock);
        dirty = current->isDirty();
    }
    current->release();
    return dirty;
}

void QFApp::saveCurrentCatalogue()
{
    MediaBrowserLibrary* current = retainedCurrentCatalogue();
    if (!current)
        return;
    {
        // Held for the whole save, unlike the list's lock, which is free by now. Whether anything
        // changed is not asked: updateMenuItem() enables the command only for a modified
        // catalogue.
        ReadLockHold hold(GetCurrentLibraryAutoRelease::useLibraryLock);
        current->save(MediaBrowserLibrary::UnsettledRecords::SaveUndated);
    }
    current->release();
}

void QFApp::showWorkspaceEditor()
{
    if (!workspaceEditView)
        return;
    workspaceEditView->moveToFront();
    workspaceEditView->setVisible(true);
    if (RootView* root = workspaceEditView->rootView())
        root->setFirstResponder(workspaceEditView->list);
}

void QFApp::showThesaurusWindow()
{
    if (!thesaurusWindow)
        return;
    thesaurusWindow->moveToFront();
    thesaurusWindow->setVisible(true);
    // The keys go to the tree's first column, where editing starts.
    std::vector<ColumnListView*> columns = thesaurusWindow->treeView->columnList();
    RootView* root = thesaurusWindow->rootView();
    // front() needs at least one column, hence the test for an empty list.
    if (root && !columns.empty())
        root->setFirstResponder(columns.front());
}

String QFApp::userGuidePath(const String& programPath)
{
    String installed = installedDataPath(programPath);
    // The installed guide is preferred; the source tree's is tried only when the data folder is
    // unknown or holds no guide.
    if (!installed.isEmpty()) {
        installed.appendPathComponent("guide/index.html");
        if (File::exists(installed))
            return installed;
    }
    // The macro must be a string literal, since the compiler joins the two pieces into one path.
    String built(QUILLFRAME_SOURCE_DATA_FOLDER "/guide/index.html");
    return File::exists(built) ? built : String();
}

void QFApp::openDocumentation()
{
    String guide = userGuidePath(applicationPath());
    // The file is opened within this test: an empty path ends the method before that, and success
    // ends it too, so only a failure reaches the notice.
    if (guide.isEmpty() || ApplicationService::openFileInWorkspace(guide))
        return;
    // Without a program for web pages the desktop shows nothing: the user is told where the
    // guide is.
    if (RootView* root = mainWindow ? mainWindow->rootView() : nullptr)
        new DocumentationNotice(guide, root);
}

void QFApp::handleMenuMessage(int id)
{
    // The base itself counts: 2000000 is the workspace of index 0 and 2000002 that of index 2.
    if (id >= workspaceCommandBase) {
        if (workspaceEditView)
            workspaceEditView->setCurrentWorkspace(id - workspaceCommandBase);
        return;
    }
    // Ends here even without a media browser, so a browser command does not reach
    // AbstractApplication.
    if (isBrowserCommand(id)) {
        if (mediaBrowser)
            mediaBrowser->handleMenuMessage(id);
        return;
    }
    if (!isOwnCommand(id)) {
        AbstractApplication::handleMenuMessage(id);
        return;
    }
    switch (id) {
    case AboutCommand:
        showAbout();
        break;
    case PreferencesCommand:
        showPreferences();
        break;
    case SaveCatalogCommand:
        saveCurrentCatalogue();
        break;
    case DelayImportCommand:
        MediaBrowserLibrary::setDelayImportMode(!MediaBrowserLibrary::isDelayImportMode());
        break;
    case CheckForUpdateCommand:
        if (mainWindow && mainWindow->rootView() && !QFCheckVersion::serverAddress().isEmpty())
            new QFCheckVersion(this, mainWindow->rootView(), true);
        break;
    case SaveAllCatalogsCommand:
        saveAllCatalogues();
        break;
    case UndoCommand:
    case RedoCommand: {
        // Comes with a reference, given back after the step has run.
        UndoManager* manager = UndoManager::currentUndoManager();
        if (!manager)
            break;
        if (id == UndoCommand)
            manager->undo();
        else
            manager->redo();
        manager->release();
        break;
    }
    case EditWorkspaceCommand:
        if (workspaceView)
            workspaceView->setEditMode(!workspaceView->isEditMode());
        break;
    case ManageWorkspacesCommand:
        showWorkspaceEditor();
        break;
    case AutoplayCommand:
        if (mediaBrowser)
            mediaBrowser->autoPlay = !mediaBrowser->autoPlay;
        break;
    case ForumCommand:
        openMakerPage("/forum");
        break;
    case TooltipsCommand:
        View::isTooltipsEnabled = !View::isTooltipsEnabled;
        break;
    case DocumentationCommand:
        openDocumentation();
        break;
    case ThesaurusWindowCommand:
        showThesaurusWindow();
        break;
    case TutorialsCommand:
        openMakerPage(defaultLanguage() == orvel_French ? "/tutorials/quillframegallery/rootfr"
                                                        : "/tutorials/quillframegallery/rooten");
        break;
    // Only -409 to -405 arrive here, as isOwnCommand() lets nothing else through that has no case
    // above. The page is -id - 400, so -407 opens page 7.
    default: {
        // -405 to -409: the pages 5 to 9 of the maker's site.
        std::string path = "/tessweb/index.php?m=0&i=" + std::to_string(-id - 400);
        openMakerPage(path.c_str());
        break;
    }
    }
}

// Sorts ids as handleMenuMessage() does, and the two must stay alike. Without a workspace view or
// a media browser, the items for edit mode and autoplay are left as they came in.
void QFApp::updateMenuItem(MenuItem* item)
{
    int id = item->menuID;
    if (id >= workspaceCommandBase) {
        item->enabled = true;
        return;
    }
    if (isBrowserCommand(id)) {
        if (mediaBrowser)
            mediaBrowser->updateMenuItem(item);
        return;
    }
    if (!isOwnCommand(id)) {
        AbstractApplication::updateMenuItem(item);
        return;
    }
    switch (id) {
    case SaveCatalogCommand:
        item->enabled = currentCatalogueDirty();
        break;
    case DelayImportCommand:
        item->enabled = true;
        item->checked = MediaBrowserLibrary::isDelayImportMode();
        break;
    case SaveAllCatalogsCommand:
        item->enabled = MediaBrowserLibrary::oneLibraryDirty();
        break;
    case UndoCommand:
    case RedoCommand: {
        // Stays empty when there is no undo manager, which gives the bare title.
        String action;
        UndoManager* manager = UndoManager::currentUndoManager();
        if (manager) {
            // canUndo() and canRedo() also fill in the name of the step, so the title is built
            // after them.
            item->enabled = id == UndoCommand ? manager->canUndo(&action) : manager->canRedo(&action);
            manager->release();
        }
        item->titles[0] = undoTitle(id == UndoCommand ? undoTitleSlot : redoTitleSlot, action);
        break;
    }
    case EditWorkspaceCommand:
        if (workspaceView) {
            item->enabled = true;
            item->checked = workspaceView->isEditMode();
        }
        break;
    case ManageWorkspacesCommand:
        item->enabled = workspaceView != nullptr;
        break;
    case ThesaurusWindowCommand:
        item->enabled = thesaurusWindow != nullptr;
        break;
    case AutoplayCommand:
        if (mediaBrowser) {
            item->enabled = true;
            item->checked = mediaBrowser->autoPlay;
        }
        break;
    case TooltipsCommand:
        item->enabled = true;
        item->checked = View::isTooltipsEnabled;
        break;
    case CheckForUpdateCommand:
        item->enabled = !QFCheckVersion::serverAddress().isEmpty();
        break;
    case DocumentationCommand:
        // Looks for the guide on disk at each update, by the same search that openDocumentation()
        // uses.
        item->enabled = !userGuidePath(applicationPath()).isEmpty();
        break;
    case ForumCommand:
    case TutorialsCommand:
        item->enabled = !makerWebAddress().isEmpty();
        break;
    // Also serves commands without a case, such as About: -2 is above -405 and is enabled at once,
    // while -407 needs the maker's address.
    default:
        // The maker's pages 5 to 9 need the maker's site.
        item->enabled = id < FirstWebPageCommand || id > LastWebPageCommand || !makerWebAddress().isEmpty();
        break;
    }
}

} // namespace orvel
