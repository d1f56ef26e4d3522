/*
 * Runs a whole media browser over a temporary catalogue and checks how its folders panel, grid,
 * catalogue list and metadata panes act on one another. A test builds groups under the catalogue's
 * write lock, calibrates the views, sends a command or a drop as the user would, then compares the
 * tree, the grid's names and the undo step. Much of the work is put off: imports run on other
 * threads and must be waited for, and many changes show only after mainThreadSpendTime(). Hooks
 * such as startFileJob, galleryCommands and the scripted panels are static, so a test that
 * installs one takes it out again before its locals go.
 */
#include "BatchJobRecorder.h"
#include "WorkspaceFixture.h"
#include "../media/Eventually.h"
#include "../media/MediaTestSupport.h"

#include "core/Preferences.h"
#include "browser/MBBatchJobStarter.h"
#include "browser/MBCatalogController.h"
#include "browser/MBFoldersController.h"
#include "browser/MBPreviewController.h"
#include "browser/MBSlideShowSettings.h"
#include "browser/MBSpecialFolderButton.h"
#include "browser/panes/MBApplyMetadataController.h"
#include "browser/panes/MBMetadataLayoutEditorController.h"
#include "browser/panes/MBSearchController.h"
#include "browser/MediaBrowser.h"
#include "browser/MBBrowserKeywordsController.h"
#include "browser/MBPreviewController.h"
#include "catalog/CatalogTestSupport.h"
#include "catalog/MBLibraryLoaderThread.h"
#include "core/Dictionary.h"
#include "core/List.h"
#include "core/UndoAction.h"
#include "core/UndoManager.h"
#include "media/MediaPreview.h"
#include "media/MediaServer.h"
#include "media/MediaType.h"
#include "media/PreviewChangeMessage.h"
#include "metadata/KeywordKeys.h"
#include "metadata/MBMetadata.h"
#include "metadata/MBMetadataDatabase.h"
#include "metadata/MetadataStoreSupport.h"
#include "metadata/MBMetadataMessage.h"
#include "metadata/MetadataFieldID.h"
#include "platform/ScriptedPanels.h"
#include "platform/TemporaryFolder.h"
#include "platform/linux/ApplicationService.h"
#include "platform/linux/ApplicationNames.h"
#include "platform/linux/Event.h"
#include "platform/linux/MenuItem.h"
#include "thesaurus/MBThesaurus.h"
#include "ui/Button.h"
#include "ui/ColumnListView.h"
#include "ui/ControlMessage.h"
#include "ui/PopupButton.h"
#include "ui/TextField.h"
#include "platform/linux/Language.h"
#include "ui/Caption.h"
#include "ui/FloatingQuickMessageView.h"
#include "ui/FloatingView.h"
#include "ui/MBFolderPathSelectorView.h"
#include "ui/RootView.h"
#include "ui/TabView.h"
#include "ui/TreeView.h"

#include <gtest/gtest.h>

#include <thread>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

using namespace orvel;
using namespace orvel::test;
namespace fs = std::filesystem;

namespace {

// The names come in stored order, so a comparison checks the order of the groups too. No lock is
// taken here: a caller that may overlap with an import holds the catalogue's lock around the call.
std::vector<std::string> subgroupNames(MediaBrowserGroup* group)
{
    std::vector<std::string> names;
    for (MediaBrowserGroup* subgroup : group->subgroups)
        names.push_back(subgroup->name.asCString());
    return names;
}

// Asks the current manager for the name of the step that undo would take back next. The release
// pairs with the reference currentUndoManager() hands out, as in the three helpers below.
std::string undoName()
{
    UndoManager* manager = UndoManager::currentUndoManager();
    String name;
    manager->canUndo(&name);
    manager->release();
    return name.asCString();
}

void undo()
{
    UndoManager* manager = UndoManager::currentUndoManager();
    manager->undo();
    manager->release();
}

void redo()
{
    UndoManager* manager = UndoManager::currentUndoManager();
    manager->redo();
    manager->release();
}

// Tests compare this with an earlier reading: the same value means that nothing was recorded, and
// one more means that the command made exactly one step, however many groups it touched.
int undoCount()
{
    UndoManager* manager = UndoManager::currentUndoManager();
    int count = manager->cursor();
    manager->release();
    return count;
}

// Keeps the items a contextual menu was given.
struct MenuTarget : View {
    // The items are copied, because contextualMenu() reads them after the panel has finished with
    // the list it passed in.
    void setContextualMenuItems(const std::vector<MenuItem>& given, PullDownMenuSkin) override { items = given; }
    std::vector<MenuItem> items;
};

// The working area of a main window with a browser over a catalogue folder made by the test:
// a loaded current catalogue, the Groups zone beside the Clips and Catalogs zones.
class MediaBrowserTest : public testing::Test {
protected:
    // The two environment variables are set before Preferences::init(), so that what it looks up
    // through them lies in the temporary folder and not in the home of whoever runs the tests. The
    // preferences are then shared by the tests of the suite, so a test that writes some has to put
    // them back.
    static void SetUpTestSuite()
    {
        home = std::make_unique<TemporaryFolder>();
        setenv("HOME", home->path().c_str(), 1);
        setenv("XDG_DATA_HOME", (*home / "data").c_str(), 1);
        setApplicationNames("Quillframe", "Tessaly");
        Preferences::init();
        // One server for the whole suite: the deletion thread ends the catalogues of a test
        // after it, and they still reach the server then.
        MediaServer::cleanup();
        // The one service registered is for .jpg files, which is why a dropped folder yields its
        // pictures and leaves a text file out. The server gets the service through
        // launchService(), and the set entered before it records that handover.
        auto* service = new ExtensionService("JPEG", ".jpg", MediaTypeImage);
        servicesHandedToServer().insert(service);
        MediaServer::server()->launchService(service);
    }
    static void TearDownTestSuite()
    {
        // Preferences are closed first, while the folder that holds them still exists.
        Preferences::cleanup();
        home.reset();
    }
    // Builds from the bottom up: the folders on disk, the current catalogue, the undo manager, the
    // window and its working area, and the browser last, since it takes the working area in its
    // constructor and finds the catalogue already current and loaded.
    void SetUp() override
    {
        catalogs = std::make_unique<TemporaryFolder>();
        disk = std::make_unique<TemporaryFolder>();
        MediaBrowserLibrary::initWithLibraryDirectory(String((*catalogs / "Catalogs").c_str()), false,
            String((*catalogs / "legacy").c_str()));
        catalogue = MediaBrowserLibrary::itsCurrentLibrary;
        ASSERT_NE(catalogue, nullptr);
        ASSERT_EQ(catalogue->loadState(), LibraryLoaded);
        // A new manager for each test, so no step of an earlier test can be undone or counted
        // here.
        UndoManager::setCurrentUndoManager(new UndoManager);

        window = new RootView;
        window->retain();
        window->setFrame({ 0, 0, 1200, 800 });
        workspace = new WorkspaceSuperView;
        workspace->link(window);
        workspace->setFrame({ 0, 0, 1200, 800 });
        browser = std::make_unique<MediaBrowser>(workspace);
        Dictionary* layout = layoutOf({ splitNode(1, 0.5, { tabNode({ 5 }, 0), tabNode({ 4, 7 }, 0) }) });
        // The reference taken here keeps the dictionary alive through the call that reads it and
        // is given back right after.
        layout->retain();
        workspace->deserializeFromDict(layout);
        layout->release();
        // A shortcut into the browser. A test that replaces the browser must read it again, or it
        // points into the one destroyed.
        folders = browser->foldersController;
    }
    // The order matters. Import threads still work on the catalogue, so they are waited for first;
    // the browser goes before the window whose views it fills; the catalogues are terminated once
    // nothing shows them, and loads still running are waited for before the path of the catalogues
    // is cleared. The temporary folders go last, with the fixture object.
    void TearDown() override
    {
        waitForImports();
        window->setFirstResponder(nullptr);
        browser.reset();
        window->release();
        UndoManager::setCurrentUndoManager(nullptr);
        MediaBrowserLibrary::setCurrentLibrary(static_cast<MediaBrowserLibrary*>(nullptr));
        MediaBrowserLibrary::terminateAll();
        MBLibraryLoaderThread::waitForActiveLoads();
        MediaBrowserLibrary::setLibrariesPath(String());
    }

    // Waits until no catalogue has a working thread. An ASSERT leaves just the function it stands
    // in, so after a timeout here the test is marked as failed but its caller still runs on.
    void waitForImports()
    {
        for (MediaBrowserLibrary* each : MediaBrowserLibrary::itsLibraries)
            ASSERT_TRUE(eventually([&] { return each->workingThreads() == 0; }));
    }
    // Makes a file below the test's disk folder, with any parent folders it needs, and returns its
    // full path. The content is plain text, so nothing here may depend on decoding it; what an
    // import goes by in these tests is the name.
    std::string file(const std::string& relative)
    {
        std::string path = *disk / relative;
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path) << "picture\n";
        return path;
    }
    MediaBrowserGroup* root() const { return catalogue->rootGroup(); }
    // Gives the first direct subgroup of that name, or nullptr if there is none. Names need not be
    // unique, for instance after two pastes, and then the later ones are reached through their
    // index.
    MediaBrowserGroup* named(MediaBrowserGroup* group, const char* name)
    {
        for (MediaBrowserGroup* subgroup : group->subgroups)
            if (subgroup->name == String(name))
                return subgroup;
        return nullptr;
    }
    // Takes the path of a drop from outside the program: a list of path strings given to the
    // browser. The import runs on its own thread, so the wait at the end is what lets a caller
    // look at the tree straight away.
    void dropPaths(std::vector<std::string> paths)
    {
        List list;
        for (const std::string& path : paths)
            list.add(new String(path.c_str()));
        browser->dropFileList(list);
        waitForImports();
    }
    // The grid showing a new group "Trips" of these items, selected in the folders panel.
    MBPreviewController* gridShowingGroup(std::vector<const char*> paths)
    {
        // The write lock covers the change of the tree alone. It is given back before the panels
        // calibrate, because they read the same catalogue.
        catalogue->lock(true);
        addGroup(catalogue, root(), "Trips", paths);
        catalogue->unlock(true);
        folders->calibrate();
        // Row 0 is "Trips" as long as the root had no group before it, so call this on a catalogue
        // that is still empty. Selecting the row is what makes the grid show the group.
        folders->listView->setMultiSelection(std::set<int> { 0 });
        MBPreviewController* grid = browser->previewController;
        // The grid first collects the items of the selected group, and its list then lays them
        // out; a test that selects rows needs both.
        grid->calibrate(false, false);
        grid->listView()->calibrate();
        return grid;
    }
    // Ticks until the grid shows `names`. A re-sort that took long (a loaded machine) holds the
    // next ones for a few times its length, and an arrival meanwhile is served at the first
    // tick after that.
    bool ticksUntilShown(MBPreviewController* grid, const std::vector<std::string>& names)
    {
        // Each look runs one tick of the main thread and then compares, so names that are already
        // right still pass through one tick.
        return eventually([&] {
            browser->mainThreadSpendTime();
            return namesIn(grid, false) == names;
        });
    }
    // The names of the items the grid shows, or of those selected, in display order.
    static std::vector<std::string> namesIn(MBPreviewController* grid, bool selectedOnly)
    {
        std::vector<std::string> names;
        std::vector<MediaBrowserFile*> files;
        // getFiles() hands out items with a reference each, which the loop gives back once the
        // name is copied. The display name leaves out folder and extension: "/m/a.jpg" is listed
        // as "a".
        grid->getFiles(files, selectedOnly);
        for (MediaBrowserFile* item : files) {
            names.push_back(item->displayName().asCString());
            item->release();
        }
        return names;
    }
    // Builds the menu for a click on that row of the flat list, or for a click below the rows when
    // the row is -1. The selection is left as it is, so a test sets it first.
    std::vector<MenuItem> contextualMenu(int row)
    {
        MenuTarget target;
        folders->prepareContextualMenu(folders->listView, row, &target);
        return target.items;
    }

    static std::unique_ptr<TemporaryFolder> home;
    std::unique_ptr<TemporaryFolder> catalogs;
    std::unique_ptr<TemporaryFolder> disk;
    MediaBrowserLibrary* catalogue { nullptr };
    RootView* window { nullptr };
    WorkspaceSuperView* workspace { nullptr };
    std::unique_ptr<MediaBrowser> browser;
    MBFoldersController* folders { nullptr };
};

std::unique_ptr<TemporaryFolder> MediaBrowserTest::home;

TEST_F(MediaBrowserTest, TheZonesAreSubscribedAndThePanelsBuiltInsideThem)
{
    // The table of zones is the reference: each zone must carry its title and hold the very view
    // the browser uses for it.
    for (const ZoneEntry& entry : browserZones) {
        EXPECT_EQ(workspace->zoneTitle(entry.zone), String(entry.title));
        EXPECT_EQ(workspace->panelView(entry.zone), browser->zoneView(MediaBrowser::Zone(entry.zone)));
    }
    ASSERT_NE(folders, nullptr);
    ASSERT_NE(browser->previewController, nullptr);
    ASSERT_NE(browser->catalogController, nullptr);
    EXPECT_EQ(folders->currentLevel, root());
    EXPECT_TRUE(folders->flatModeButton->isDown());
    EXPECT_EQ(folders->listView->rowHeight(), 98);
    EXPECT_EQ(browser->currentLibrary, catalogue);
    // The grid and the panels follow their zones' sizes.
    Rectangle zone = browser->zoneView(MediaBrowser::GroupsZone)->frame();
    // The frame of a zone is given in its parent's coordinates, so its width is right minus left.
    // The top bar starts at the zone's left edge, and therefore its right edge must equal that
    // width.
    EXPECT_GT(zone.right - zone.left, 100);
    EXPECT_EQ(folders->topBar->frame().right, zone.right - zone.left);
}

TEST_F(MediaBrowserTest, ADroppedFolderBecomesAGroupWithItsSubfolderAndOneUndoStep)
{
    // Four files are made and three items expected: notes.txt has no service and is left out,
    // while c.jpg arrives through the subfolder "Day".
    std::string trip = *disk / "Trip";
    file("Trip/a.jpg");
    file("Trip/b.jpg");
    file("Trip/Day/c.jpg");
    file("Trip/notes.txt");
    // Cleared first, so that the dirty flag seen later can come from the drop alone.
    catalogue->clearDirty();

    dropPaths({ trip });

    catalogue->lock(false);
    ASSERT_EQ(subgroupNames(root()), (std::vector<std::string> { "Trip" }));
    MediaBrowserGroup* group = named(root(), "Trip");
    EXPECT_NE(named(group, "Day"), nullptr);
    EXPECT_EQ(catalogue->items().size(), 3u);
    catalogue->unlock(false);
    EXPECT_TRUE(catalogue->isDirty());
    EXPECT_EQ(undoName(), "Import or Drop Files");

    // One undo must take away the groups and also the items that came with them, so both the tree
    // and the item list are checked for being empty.
    undo();
    catalogue->lock(false);
    EXPECT_TRUE(root()->subgroups.empty());
    EXPECT_TRUE(catalogue->items().empty());
    catalogue->unlock(false);
}

TEST_F(MediaBrowserTest, NewGroupOnAGroupWithItemsSplitsItsContentAsOneStep)
{
    catalogue->lock(true);
    MediaBrowserGroup* trips = addGroup(catalogue, root(), "Trips", { "/m/a.jpg", "/m/b.jpg" });
    catalogue->unlock(true);
    folders->calibrate();
    int before = undoCount();

    // "Trips" holds two items and no subgroups. To take a subgroup, its items move into a new
    // first subgroup, "Content of Trips", and the group asked for follows as the second. The two
    // changes make one step, so a single undo brings the items back into "Trips".
    folders->newFolder(trips, String("Untitled"), GROUP, nullptr, nullptr);

    EXPECT_EQ(subgroupNames(trips), (std::vector<std::string> { "Content of Trips", "Untitled" }));
    EXPECT_TRUE(trips->content.empty());
    EXPECT_EQ(named(trips, "Content of Trips")->content.size(), 2u);
    EXPECT_EQ(named(trips, "Untitled")->path, String("0"));
    EXPECT_EQ(undoCount(), before + 1);
    EXPECT_EQ(undoName(), "New Group");

    undo();
    EXPECT_TRUE(trips->subgroups.empty());
    EXPECT_EQ(trips->content.size(), 2u);
    // Redo has to rebuild both subgroups in the same order, with the items moved aside again, and
    // leave a catalogue that still meets the general invariants.
    redo();
    EXPECT_EQ(subgroupNames(trips), (std::vector<std::string> { "Content of Trips", "Untitled" }));
    EXPECT_TRUE(trips->content.empty());
    catalogue->lock(false);
    expectCatalogueInvariants(catalogue);
    catalogue->unlock(false);
}

TEST_F(MediaBrowserTest, RenameFlattenAndDeleteAreEachOneUndoStep)
{
    catalogue->lock(true);
    MediaBrowserGroup* trips = addGroup(catalogue, root(), "Trips");
    // "Day 1" and "Day 2" share b.jpg, so there are four entries but three different items.
    // Together with d.jpg in "Work" the catalogue holds four items.
    addGroup(catalogue, trips, "Day 1", { "/m/a.jpg", "/m/b.jpg" });
    addGroup(catalogue, trips, "Day 2", { "/m/b.jpg", "/m/c.jpg" });
    addGroup(catalogue, root(), "Work", { "/m/d.jpg" });
    catalogue->unlock(true);
    folders->calibrate();

    // Rename: the same name records nothing; the empty name means "Untitled".
    int before = undoCount();
    // The count is the proof for the unchanged name: undoName() alone could not tell a step
    // recorded now from an older one of the same name.
    folders->renameObject(folders->listView, trips, String("Trips"));
    EXPECT_EQ(undoCount(), before);
    folders->renameObject(folders->listView, trips, String(""));
    EXPECT_EQ(trips->name, String("Untitled"));
    EXPECT_EQ(undoName(), "Rename");
    undo();
    EXPECT_EQ(trips->name, String("Trips"));

    // Flatten: the shared item is held once; undo gives the subgroups back and empties the group.
    folders->listView->setSelection(0);
    EXPECT_TRUE(folders->notifyHandleMenuMessage(folders->listView, 0, -206, true));
    EXPECT_TRUE(trips->subgroups.empty());
    // Flattening merges {a, b} and {b, c} into {a, b, c}: three items, since a group holds an item
    // once.
    EXPECT_EQ(trips->content.size(), 3u);
    EXPECT_EQ(undoName(), "Flatten Sub-Groups");
    undo();
    EXPECT_EQ(subgroupNames(trips), (std::vector<std::string> { "Day 1", "Day 2" }));
    EXPECT_TRUE(trips->content.empty());

    // Delete the second row: the items stay in the catalogue; undo puts the group back there.
    folders->listView->setSelection(1);
    folders->objectsDeleteSelection(folders->listView, nullptr);
    EXPECT_EQ(subgroupNames(root()), (std::vector<std::string> { "Trips" }));
    EXPECT_EQ(undoName(), "Delete Remove");
    // Deleting "Work" removes the group but not d.jpg, so the count stays at four, unlike the
    // command that also removes the content.
    EXPECT_EQ(catalogue->items().size(), 4u);
    undo();
    EXPECT_EQ(subgroupNames(root()), (std::vector<std::string> { "Trips", "Work" }));
    catalogue->lock(false);
    expectCatalogueInvariants(catalogue);
    catalogue->unlock(false);
}

TEST_F(MediaBrowserTest, AGroupIsNeverDroppedIntoItsOwnSubtree)
{
    catalogue->lock(true);
    MediaBrowserGroup* trips = addGroup(catalogue, root(), "Trips");
    MediaBrowserGroup* day = addGroup(catalogue, trips, "Day");
    MediaBrowserGroup* work = addGroup(catalogue, root(), "Work");
    catalogue->unlock(true);

    // "Day" lies inside "Trips", so this move would make "Trips" its own descendant and cut both
    // off from the root. The drop is refused, and the order of the root and the parent of "Trips"
    // stay as they were.
    folders->dropObjects(day, -1, { trips }, 0, false, true, false, false, true, nullptr, false, 0, nullptr, nullptr);
    EXPECT_EQ(subgroupNames(root()), (std::vector<std::string> { "Trips", "Work" }));
    EXPECT_EQ(trips->superGroup(), root());

    // Onto a sibling it moves, and one undo puts it back at its index.
    folders->dropObjects(work, -1, { trips }, 0, false, true, false, false, true, nullptr, false, 0, nullptr, nullptr);
    EXPECT_EQ(subgroupNames(root()), (std::vector<std::string> { "Work" }));
    EXPECT_EQ(subgroupNames(work), (std::vector<std::string> { "Trips" }));
    EXPECT_EQ(undoName(), "Group Changes");
    // Back at its index means before "Work": the names are compared in order, so a group put back
    // at the end would fail.
    undo();
    EXPECT_EQ(subgroupNames(root()), (std::vector<std::string> { "Trips", "Work" }));
    EXPECT_EQ(trips->superGroup(), root());
}

TEST_F(MediaBrowserTest, ItemsDroppedOnARowWithSubgroupsLandOnThatRowsGroup)
{
    std::string dropped = file("new.jpg");
    catalogue->lock(true);
    addGroup(catalogue, root(), "A");
    // "B" starts with an item of its own and a subgroup as well. A drop onto it has to settle
    // both: old.jpg moves into "Content of B", and "B1" keeps its single item.
    MediaBrowserGroup* b = addGroup(catalogue, root(), "B", { "/m/old.jpg" });
    addGroup(catalogue, b, "B1", { "/m/inner.jpg" });
    catalogue->unlock(true);
    folders->calibrate();

    // The test holds its own reference during the drop and lets go of it right after, before the
    // import has finished. From then on the item must be kept by whoever took it in
    // objectsDropped().
    auto* item = newItem(dropped.c_str());
    item->retain();
    UndoAction* action = nullptr;
    folders->objectsDropped(folders->listView, 1, { item }, 0, &action);
    item->release();
    ASSERT_NE(action, nullptr);
    // The step is there as soon as the drop returns, but the groups are read only after the import
    // thread is through.
    waitForImports();

    // The level followed the row; the row's items moved aside, and the drop was not counted
    // against the old level's rows.
    EXPECT_EQ(folders->currentLevel, b);
    catalogue->lock(false);
    MediaBrowserGroup* aside = named(b, "Content of B");
    ASSERT_NE(aside, nullptr);
    ASSERT_EQ(aside->content.size(), 1u);
    EXPECT_EQ(aside->content.begin()->second->url(), String("/m/old.jpg"));
    EXPECT_EQ(named(b, "B1")->content.size(), 1u);
    bool found = false;
    // Which subgroup of "B" takes the new file is left open: the loop looks through each of them
    // and asks just that one holds it.
    for (MediaBrowserGroup* group : b->subgroups)
        for (auto& [urlID, held] : group->content)
            found = found || held->url() == String(dropped.c_str());
    EXPECT_TRUE(found);
    catalogue->unlock(false);
    // The step is the drop's own, not the caller's: the window hands it to the undo manager, as
    // here; its import thread releases its own hold when it goes.
    UndoManager::addActionToCurrentManager(action);
}

TEST_F(MediaBrowserTest, FolderPathsAndRenamesStayInsideTheParentFolder)
{
    fs::create_directories(*disk / "Watched/Sub");
    fs::create_directories(*disk / "Watched/Taken");
    struct Case {
        const char* name;
        bool renamed;
    };
    // The accepted name comes last on purpose. It moves "Sub" away, and a refused case after it
    // would find no folder left to check. Refused are names with a separator, the two dot names,
    // the empty name and the name of a folder that exists.
    for (Case c : { Case { "a/b", false }, Case { ".", false }, Case { "..", false }, Case { "", false },
             Case { "Taken", false }, Case { "Renamed", true } }) {
        // The group is never added to the catalogue's tree, so nothing else owns it and the loop
        // deletes it itself.
        auto* group = new MediaBrowserGroup(catalogue, nullptr);
        group->path = String((*disk / "Watched/Sub").c_str());
        EXPECT_EQ(MBFoldersController::renameDiskFolder(group, String(c.name)), c.renamed) << c.name;
        EXPECT_EQ(fs::exists(*disk / "Watched/Sub"), !c.renamed) << c.name;
        deleteObject(group);
    }
    EXPECT_TRUE(fs::exists(*disk / "Watched/Taken"));
    EXPECT_TRUE(fs::exists(*disk / "Watched/Renamed"));
    // The marker is joined with exactly one slash, whether or not the folder's path ends in one.
    // folderName() treats the closing slash the same way.
    EXPECT_EQ(MBFoldersController::imageSequenceURL(String("/a/b")), String("/a/b/(* IMAGE SEQUENCE)"));
    EXPECT_EQ(MBFoldersController::imageSequenceURL(String("/a/b/")), String("/a/b/(* IMAGE SEQUENCE)"));
    EXPECT_EQ(MBFoldersController::folderName(String("/a/Trips/")), String("Trips"));
    // The length is passed along because a zero would end an ordinary C string early. A name such
    // as this would reach the file system as "a", another folder than the one shown to the user,
    // so it is not valid.
    const uint16_t withZero[] = { 'a', 0, 'b' };
    EXPECT_FALSE(MBFoldersController::isValidFolderName(String(withZero, 3)));
}

TEST_F(MediaBrowserTest, ContextualMenusFollowTheClickAndTheSelection)
{
    catalogue->lock(true);
    addGroup(catalogue, root(), "A");
    addGroup(catalogue, root(), "B");
    catalogue->unlock(true);
    folders->calibrate();

    // The four states get four menus: 9 entries below the rows, 26 on the one selected row, 16 on
    // several selected rows and 15 on a row while nothing is selected. The counts include whatever
    // separates the entries, so adding an entry to a menu means changing its number here.
    std::vector<MenuItem> below = contextualMenu(-1);
    ASSERT_EQ(below.size(), 9u);
    EXPECT_EQ(below.back().menuID, -205);
    folders->listView->setSelection(0);
    std::vector<MenuItem> one = contextualMenu(0);
    ASSERT_EQ(one.size(), 26u);
    EXPECT_EQ(one.front().titles[0], String("New Sub-Group"));
    folders->listView->setMultiSelection(std::set<int> { 0, 1 });
    EXPECT_EQ(contextualMenu(0).size(), 16u);
    folders->listView->deselectAll();
    std::vector<MenuItem> none = contextualMenu(0);
    EXPECT_EQ(none.size(), 15u);
    EXPECT_EQ(none.back().menuID, -229);
    // Entries of the contextual menu carry no shortcut key.
    for (const MenuItem& item : one)
        EXPECT_EQ(item.key, 0);
}

TEST_F(MediaBrowserTest, MenuCommandsAreValidatedAndRelayed)
{
    // updateMenuItem() changes the item it is given and returns whether it knows the command.
    // Those are separate answers: a known command can still come back disabled, and an unknown one
    // returns false.
    MenuItem newGroup(-200, String("New Group"), false, 'n', 0, orvel_LanguageAny);
    EXPECT_TRUE(browser->updateMenuItem(&newGroup));
    EXPECT_TRUE(newGroup.enabled);
    MenuItem rejected(-234, String("Show Rejected"), false, 0, 0, orvel_LanguageAny);
    EXPECT_TRUE(browser->updateMenuItem(&rejected));
    EXPECT_EQ(rejected.titles[0], String("Show Rejected"));
    // The command is a switch and its title names what the next use would do, so it reads "Hide
    // Rejected" while rejected items are shown. Sending it twice brings the grid back to hiding
    // them.
    EXPECT_TRUE(browser->handleMenuMessage(-234));
    browser->updateMenuItem(&rejected);
    EXPECT_EQ(rejected.titles[0], String("Hide Rejected"));
    EXPECT_TRUE(browser->handleMenuMessage(-234));
    EXPECT_FALSE(browser->previewController->showRejected());
    MenuItem unknown(-9999, String("?"), false, 0, 0, orvel_LanguageAny);
    EXPECT_FALSE(browser->updateMenuItem(&unknown));

    // "New Group" from the menu bar makes "Untitled" in the current level.
    EXPECT_TRUE(browser->handleMenuMessage(-200));
    EXPECT_EQ(subgroupNames(root()), (std::vector<std::string> { "Untitled" }));

    // While the catalogue loads, the group commands are disabled.
    catalogue->setLoadState(LibraryLoadingInBackground);
    browser->updateMenuItem(&newGroup);
    EXPECT_FALSE(newGroup.enabled);
    catalogue->setLoadState(LibraryLoaded);
}

TEST_F(MediaBrowserTest, TemporaryTitlesStandInFrontOfTheStatus)
{
    // A text passed with 0 becomes the status, and one passed with 1 is put before it with " / "
    // between them. With an empty status the title is "a.jpg processed / ", and a later status
    // fills the right side without removing the left.
    browser->displayTitleMessage(String(), 0);
    browser->displayTitleMessage(String("a.jpg processed"), 1);
    EXPECT_EQ(browser->shownTitle(), String("a.jpg processed / "));
    browser->displayTitleMessage(String("2 Clips"), 0);
    EXPECT_EQ(browser->shownTitle(), String("a.jpg processed / 2 Clips"));
}

TEST_F(MediaBrowserTest, CataloguesAreMadeSwitchedAndDeletedWithConfirmation)
{
    MBCatalogController* panel = browser->catalogController;
    ASSERT_NE(panel->listView, nullptr);
    MediaBrowserLibrary* first = catalogue;

    // The command makes the new catalogue current and lists it at once. The test then calls
    // notifyLibraryChanged(), after which the browser and the folders panel must both stand on the
    // new catalogue's root.
    EXPECT_TRUE(browser->handleMenuMessage(-115));
    MediaBrowserLibrary* made = MediaBrowserLibrary::itsCurrentLibrary;
    EXPECT_NE(made, first);
    EXPECT_EQ(made->name(), String("Untitled"));
    EXPECT_EQ(panel->listView->nObjects(), 2);
    browser->notifyLibraryChanged();
    EXPECT_EQ(browser->currentLibrary, made);
    EXPECT_EQ(folders->currentLevel, made->rootGroup());

    // A click selects; the next tick makes the catalogue current and the browser follows it.
    int firstRow = int(std::find(MediaBrowserLibrary::itsLibraries.begin(), MediaBrowserLibrary::itsLibraries.end(), first)
        - MediaBrowserLibrary::itsLibraries.begin());
    panel->listView->setSelection(firstRow);
    // Selecting alone changes nothing yet: the new catalogue is still the current one until the
    // panel's tick.
    EXPECT_EQ(MediaBrowserLibrary::itsCurrentLibrary, made);
    panel->mainThreadSpendTime();
    EXPECT_EQ(MediaBrowserLibrary::itsCurrentLibrary, first);
    EXPECT_EQ(browser->currentLibrary, first);

    // Delete asks first, in the working area's root view.
    size_t before = window->subViews().size();
    panel->objectsDeleteSelection(panel->listView, nullptr);
    // What is seen is one more view in the window, the question itself. It is not answered, so
    // both catalogues are still there.
    EXPECT_EQ(window->subViews().size(), before + 1);
    EXPECT_EQ(MediaBrowserLibrary::itsLibraries.size(), 2u);
}

} // namespace

namespace {

TEST_F(MediaBrowserTest, FileJobsGetEveryFileOfTheSelectedGroupsOncePerGroup)
{
    catalogue->lock(true);
    MediaBrowserGroup* trips = addGroup(catalogue, root(), "Trips");
    addGroup(catalogue, trips, "Day 1", { "/m/a.jpg", "/m/b.jpg" });
    addGroup(catalogue, trips, "Day 2", { "/m/b.jpg" });
    addGroup(catalogue, root(), "Work", { "/m/c.jpg" });
    catalogue->unlock(true);
    folders->calibrate();
    std::vector<std::pair<int, int>> started;
    // The hook stands in for the real job and notes the command and the number of items. It refers
    // to locals of this test, so it is taken out again below, before they go out of scope.
    MBFoldersController::startFileJob = [&](int command, RootView* parent, MediaBrowserLibrary* library, List* items) {
        EXPECT_EQ(parent, window);
        EXPECT_EQ(library, catalogue);
        started.push_back({ command, items->length() });
    };

    // Rows 0 and 1 are "Trips" and "Work". Their files are {a, b} and {b} from the two days and
    // {c}, which makes 2 + 1 + 1 = 4 entries for the first job. The later two jobs act on "Work"
    // alone, with one file each.
    folders->listView->setMultiSelection(std::set<int> { 0, 1 });
    EXPECT_TRUE(folders->notifyHandleMenuMessage(folders->listView, 0, -202, true));
    folders->listView->setSelection(1);
    EXPECT_TRUE(folders->notifyHandleMenuMessage(folders->listView, 1, -204, true));
    EXPECT_TRUE(folders->notifyHandleMenuMessage(folders->listView, 1, -249, true));
    folders->listView->deselectAll();
    // The slideshow aside, this shows that a command can be taken as handled although nothing is
    // started: the call returns true and no fourth entry appears in the list.
    EXPECT_TRUE(folders->notifyHandleMenuMessage(folders->listView, -1, -231, false));
    MBFoldersController::startFileJob = nullptr;

    // The shared item counts in both of its groups; no selection starts nothing.
    EXPECT_EQ(started, (std::vector<std::pair<int, int>> { { -202, 4 }, { -204, 1 }, { -249, 1 } }));
    // Deleting is different: without a selection the panel reports the command as not handled.
    EXPECT_FALSE(folders->notifyHandleMenuMessage(folders->listView, -1, -105, false));
}

} // namespace

namespace {

TEST_F(MediaBrowserTest, TheModeIconSizeAndLevelAreKeptInThePreferences)
{
    catalogue->lock(true);
    MediaBrowserGroup* trips = addGroup(catalogue, root(), "Trips");
    addGroup(catalogue, root(), "Work");
    MediaBrowserGroup* day = addGroup(catalogue, trips, "Day 1");
    addGroup(catalogue, trips, "Day 2");
    catalogue->unlock(true);

    // The small icons halve the row height, from 98 to 49.
    folders->smallIconsButton->setDown(true, true);
    EXPECT_EQ(folders->listView->rowHeight(), 49);
    // The level is set before the switch to the tree, so the path written below also shows that
    // the switch kept it.
    folders->setNewLevel(day, true, false);
    folders->treeModeButton->setDown(true, true);
    EXPECT_EQ(folders->tabView->currentTabIndex(), 1);
    EXPECT_TRUE(folders->libraryButton->isVisible());
    EXPECT_FALSE(folders->pathBar->isVisible());
    browser->writePreferences();
    EXPECT_EQ(Preferences::integerValue(String("MBFolderViewSmallSize"), -1), 1);
    EXPECT_EQ(Preferences::integerValue(String("MBFolderFlatMode"), -1), 0);
    // The path is the index of the group at each step down from the root: "Trips" is 0 there and
    // "Day 1" is 0 within "Trips", hence "0.0".
    EXPECT_EQ(Preferences::stringValue(String("MBFolderIndexedPath"), String()), String("0.0"));

    // A new browser opens where this one was; a path out of range stays at the level reached.
    Preferences::setStringValue(String("MBFolderIndexedPath"), String("0.7"));
    // The old browser goes first, so that two never share the catalogue and the preferences. The
    // folders shortcut has to be read again from the new one.
    browser.reset();
    workspace = new WorkspaceSuperView;
    workspace->link(window);
    browser = std::make_unique<MediaBrowser>(workspace);
    folders = browser->foldersController;
    EXPECT_EQ(folders->currentLevel, trips);
    EXPECT_TRUE(folders->treeModeButton->isDown());
    EXPECT_EQ(folders->listView->rowHeight(), 49);
    // The preferences outlive this test, as the suite shares them. Flat mode and large icons are
    // written back because other tests expect a browser to start with them.
    folders->flatModeButton->setDown(true, true);
    folders->largeIconsButton->setDown(true, true);
    browser->writePreferences();
}

} // namespace

namespace {

TEST_F(MediaBrowserTest, ADoubleClickedGroupIsEnteredAtTheNextTick)
{
    catalogue->lock(true);
    MediaBrowserGroup* trips = addGroup(catalogue, root(), "Trips");
    addGroup(catalogue, root(), "Smart", { }, SMARTGROUP);
    catalogue->unlock(true);
    folders->calibrate();
    Event click;
    // Row 1 is the smart group, which cannot be entered. The tick comes before the check, since an
    // entry put off until then would otherwise go unnoticed.
    folders->cellDoubleClicked(folders->listView, 1, click);
    browser->mainThreadSpendTime();
    EXPECT_EQ(folders->currentLevel, root());
    // The double click just notes the group. The level must still be the root when the call
    // returns, and the change happens in the browser's tick.
    folders->cellDoubleClicked(folders->listView, 0, click);
    EXPECT_EQ(folders->currentLevel, root());
    browser->mainThreadSpendTime();
    EXPECT_EQ(folders->currentLevel, trips);
}

} // namespace

namespace {

TEST_F(MediaBrowserTest, CopiedGroupsPasteAsNewCopiesEachTime)
{
    catalogue->lock(true);
    MediaBrowserGroup* trips = addGroup(catalogue, root(), "Trips", { "/m/a.jpg" });
    MediaBrowserGroup* work = addGroup(catalogue, root(), "Work");
    catalogue->unlock(true);
    folders->calibrate();
    folders->listView->setSelection(0);
    folders->objectsCopySelection(folders->listView);
    // Copying happens with "Trips" selected and pasting with "Work" selected, since the selected
    // group is the one that receives the copies.
    folders->listView->setSelection(1);
    folders->objectsPaste(folders->listView);
    folders->objectsPaste(folders->listView);

    ASSERT_EQ(subgroupNames(work), (std::vector<std::string> { "Trips", "Trips" }));
    // Equal names do not show that these are copies, so the pointers are compared: neither paste
    // gives back the original, and the second does not reuse the group of the first.
    EXPECT_NE(work->subgroups[0], trips);
    EXPECT_NE(work->subgroups[0], work->subgroups[1]);
    EXPECT_EQ(undoName(), "Group Changes");
    catalogue->lock(false);
    expectCatalogueInvariants(catalogue);
    catalogue->unlock(false);
    // Two pastes made two steps, so two undos are needed to empty "Work" again. The original at
    // the root is not touched by either.
    undo();
    undo();
    EXPECT_TRUE(work->subgroups.empty());
    EXPECT_EQ(subgroupNames(root()), (std::vector<std::string> { "Trips", "Work" }));
}

TEST_F(MediaBrowserTest, DeletingAGroupWithItsContentIsOneStepThatUndoesBoth)
{
    catalogue->lock(true);
    addGroup(catalogue, root(), "Trips", { "/m/a.jpg", "/m/b.jpg" });
    addGroup(catalogue, root(), "Work", { "/m/c.jpg" });
    catalogue->unlock(true);
    folders->calibrate();
    folders->listView->setSelection(0);
    // The grid is brought up to date with the selected group before the command, as it would be
    // when the user sees the group's items.
    browser->previewController->calibrate(false, false);

    EXPECT_TRUE(folders->notifyHandleMenuMessage(folders->listView, 0, -237, true));
    EXPECT_EQ(subgroupNames(root()), (std::vector<std::string> { "Work" }));
    // Of the three items just c.jpg is left, because a and b were the content of "Trips".
    EXPECT_EQ(catalogue->items().size(), 1u);
    EXPECT_EQ(undoName(), "Delete Group And Remove Content From Catalog");
    // The list of files waiting for removal is used up by the command and must not be left over,
    // where a later deletion could pick it up.
    EXPECT_EQ(folders->pendingFilesRemoved, nullptr);

    undo();
    // One undo has to bring back three things: the group in its first place, the two items in the
    // catalogue, and the items as the content of the group.
    EXPECT_EQ(subgroupNames(root()), (std::vector<std::string> { "Trips", "Work" }));
    EXPECT_EQ(catalogue->items().size(), 3u);
    EXPECT_EQ(named(root(), "Trips")->content.size(), 2u);
}

TEST_F(MediaBrowserTest, AFolderDroppedOnTheEmptyCatalogueListBecomesANamedCatalogue)
{
    // The slash at the end belongs to the case: the catalogue is still to be called "Trips".
    std::string trip = *disk / "Trips/";
    file("Trips/a.jpg");
    file("Trips/b.jpg");
    MBCatalogController* panel = browser->catalogController;
    auto* folder = newItem(trip.c_str());
    folder->retain();
    // A row of -1 is the free space of the list, so the drop asks for a new catalogue and not for
    // an import into a listed one. The work is spread over three calls: the drop takes the items,
    // notifyDropFinished() closes it, and the tick comes last. The import that follows has to be
    // waited for.
    panel->objectsDropped(panel->listView, -1, { folder }, 0, nullptr);
    folder->release();
    panel->notifyDropFinished(panel->listView);
    panel->mainThreadSpendTime();
    waitForImports();

    MediaBrowserLibrary* made = MediaBrowserLibrary::itsCurrentLibrary;
    ASSERT_NE(made, catalogue);
    EXPECT_EQ(made->name(), String("Trips"));
    EXPECT_EQ(browser->currentLibrary, made);
    made->lock(false);
    EXPECT_EQ(made->items().size(), 2u);
    made->unlock(false);
    // The catalogue that was current before must not get any of the files.
    EXPECT_TRUE(catalogue->items().empty());
}

} // namespace

namespace {

TEST_F(MediaBrowserTest, AReorderListingAGroupTwiceKeepsACopyUntilUndone)
{
    catalogue->lock(true);
    MediaBrowserGroup* a = addGroup(catalogue, root(), "A", { "/m/a.jpg" });
    MediaBrowserGroup* b = addGroup(catalogue, root(), "B");
    catalogue->unlock(true);
    folders->calibrate();

    // The list as the view would have it after the drag, with "A" in two places. A group has one
    // parent and one place, so its first mention keeps the group itself and the second becomes a
    // copy, with the root as its parent too.
    folders->objectsReplacedBy(folders->listView, { b, a, a });
    ASSERT_EQ(subgroupNames(root()), (std::vector<std::string> { "B", "A", "A" }));
    EXPECT_EQ(root()->subgroups[1], a);
    EXPECT_NE(root()->subgroups[2], a);
    EXPECT_EQ(root()->subgroups[2]->superGroup(), root());
    EXPECT_EQ(undoName(), "Group Changes");
    undo();
    EXPECT_EQ(subgroupNames(root()), (std::vector<std::string> { "A", "B" }));
    // After the redo there must be three groups again, so the copy has to survive the undo that
    // took it out of the tree.
    redo();
    EXPECT_EQ(subgroupNames(root()), (std::vector<std::string> { "B", "A", "A" }));
}

} // namespace

namespace {

TEST_F(MediaBrowserTest, RatingsFromTheGridGoToTheMetadataStoreAndOnceToTheWriter)
{
    // Declared before the store is opened, so the folder is removed only after cleanup() has
    // closed the store at the end.
    TemporaryFolder storeFolder;
    MBMetadataDatabase::initWithPath(String(storeFolder.path().c_str()));
    std::string first = file("first.jpg");
    std::string second = file("second.jpg");
    MBPreviewController* grid = gridShowingGroup({ first.c_str(), second.c_str() });
    // Both read, without a rating: their records are at hand.
    for (const std::string& path : { first, second }) {
        MediaBrowserFile* item = itemOf(catalogue, path.c_str());
        item->mediaType = MediaTypeImage;
        storeRecordOfARead(item->urlID());
        ASSERT_NE(item->getFileMetadata(), nullptr) << path;
    }
    // Both items are selected before the recorder starts, so that the jobs it notes come from the
    // rating alone.
    grid->listView()->setMultiSelection(std::set<int> { 0, 1 });
    BatchJobRecorder jobs;

    // The rating keys reach the grid through the browser, as from the grid's menu.
    browser->contentSources.applyStarsToSelection(3);

    // One write of both files, into the working area's root view.
    EXPECT_EQ(jobs.started, (std::vector<BatchJobRecorder::Job> { { MBBatchJobKind::WriteMetadata, window, 2 } }));
    for (const std::string& path : { first, second }) {
        MediaBrowserFile* item = itemOf(catalogue, path.c_str());
        EXPECT_EQ(item->rate, 3);
        // metadataForURL() hands out a reference, given back below. The rating is checked in two
        // places because the item shown and the record stored are separate copies of it.
        MBMetadata* stored = MBMetadataDatabase::mainDatabase()->metadataForURL(item->urlID());
        ASSERT_NE(stored, nullptr) << path;
        EXPECT_EQ(stored->findRateFromMetadata(), 3) << path;
        stored->release();
    }
    MBMetadataDatabase::cleanup();
}

} // namespace

namespace {

TEST_F(MediaBrowserTest, TheGridsCommandsReachTheFoldersPanelAndTheKeywordsPanelFollowsTheGrid)
{
    // The browser's member has the type of the base class. The cast makes sure that the browser's
    // own kind of keywords panel is behind it.
    EXPECT_NE(dynamic_cast<MBBrowserKeywordsController*>(browser->keywordsController), nullptr);
    EXPECT_EQ(browser->contentSources.dialogRoot(), window);
    EXPECT_EQ(browser->contentSources.keywordsPanel(), browser->keywordsController);
    MBPreviewController* grid = gridShowingGroup({ "/m/a.jpg", "/m/b.jpg" });
    grid->listView()->setMultiSelection(std::set<int> { 0, 1 });
    // "New Group With Selection" from the grid's menu makes a group of the two items.
    EXPECT_TRUE(grid->notifyHandleMenuMessage(nullptr, -1, -200, false));
    catalogue->lock(false);
    // "Trips" was there before, so two groups mean that exactly one was made.
    EXPECT_EQ(subgroupNames(root()).size(), 2u);
    catalogue->unlock(false);
}

// A record stored for a selected file, by the metadata pane or any other step, shows its words
// in the keywords list at once; a file not selected leaves the list alone.
TEST_F(MediaBrowserTest, TheKeywordsListFollowsTheRecordsOfTheSelectedFiles)
{
    MBPreviewController* grid = gridShowingGroup({ "/m/a.jpg", "/m/b.jpg" });
    grid->listView()->setMultiSelection(std::set<int> { 0 });
    MBKeywordsController* keywords = browser->keywordsController;
    // Gives a file a record with one keyword and announces the change by the file's ID, as a step
    // that stores metadata does. The announcement names the file whether it is selected or not:
    // leaving out the others is up to the panel.
    auto give = [&](const char* path, const char* word) {
        MediaBrowserFile* item = itemOf(catalogue, path);
        // The record of a file read.
        item->mediaType = MediaTypeImage;
        MBMetadata* record = new MBMetadata;
        record->keywords.insert(KeywordKeys::stringToKey(String(word)));
        item->setMetadata(record);
        std::vector<int> changed { item->urlID() };
        browser->notifyMBMetadataChanged(changed, false);
    };
    // The file that is not selected comes first, while the list is still empty. In the other order
    // a word of b.jpg could hide behind the one of a.jpg.
    give("/m/b.jpg", "lake");
    EXPECT_TRUE(keywords->shownKeywords.empty());
    give("/m/a.jpg", "river");
    EXPECT_EQ(keywords->shownKeywords, std::vector<String> { String("river") });
}

} // namespace

namespace {

// Counts the grid's redraw requests.
class RedrawCountingList : public ColumnListView {
public:
    // Counts the request and then passes it on, so the grid goes on working as with an ordinary
    // list.
    void refresh(bool full) override
    {
        ++requests;
        ColumnListView::refresh(full);
    }
    int requests { 0 };
};

// The record a preview brings is announced after the preview arrived and the grid was drawn:
// an orientation it gives the item turns the picture at the grid's next redraw, which the
// announcement asks for.
TEST_F(MediaBrowserTest, ARecordThatTurnsAShownItemRedrawsTheGrid)
{
    MBPreviewController* grid = gridShowingGroup({ "/m/a.jpg", "/m/b.jpg" });
    // The test keeps its own reference to the list it puts into the grid, and remembers the grid's
    // own list to put back at the end.
    auto* counting = new RedrawCountingList;
    counting->retain();
    counting->setColumnListSource(grid);
    ColumnListView* shown = grid->listView();
    grid->setListView(counting);
    // The first tick draws the grid in its new list. The counter is set to zero after it, so that
    // what is counted belongs to the announcement.
    grid->renderTick(1.0);
    counting->requests = 0;

    MediaBrowserFile* item = itemOf(catalogue, "/m/b.jpg");
    auto* turned = new MBMetadata;
    turned->fields[StaticMetadata_EXIFOrientation] = MBMetadata::stringToKey(String("right side, top"));
    // The orientation is worked out from the text field before the record is announced, because
    // the item is to take the finished value from it.
    turned->findOrientationFromMetadata(item->urlID());
    MBMetadataMessage announcement;
    announcement.add(item->urlID(), turned);
    catalogue->handle(&announcement);
    EXPECT_NE(item->orientation, 0) << "the item takes the record's orientation";
    grid->renderTick(2.0);
    // Exactly one request: none would leave the old picture standing, and more would draw the same
    // grid repeatedly.
    EXPECT_EQ(counting->requests, 1);

    // The grid gets its own list back before the counting one is released, as it would otherwise
    // keep a pointer to a list that may be gone.
    grid->setListView(shown);
    counting->release();
}

// A grid sorted by a value that items take from records or previews arriving after its sort
// (a fresh import, records read late) puts them in the order of the values shown at the next
// tick, the selected item still selected.
TEST_F(MediaBrowserTest, AGridSortedByAValueThatArrivesLaterIsSortedAgainAtTheNextTick)
{
    MBPreviewController* grid = gridShowingGroup({ "/m/a.jpg", "/m/b.jpg", "/m/c.jpg" });
    MediaBrowserFile* a = itemOf(catalogue, "/m/a.jpg");
    // Sends a.jpg a new record with this rating in the way the metadata store does, as a message
    // handled by the catalogue.
    auto recordRating = [&](const char* stars) {
        auto* record = new MBMetadata;
        record->fields[StaticMetadata_IPTCXapRating] = MBMetadata::stringToKey(String(stars));
        MBMetadataMessage announcement;
        announcement.add(a->urlID(), record);
        catalogue->handle(&announcement);
    };
    // The same for a value that a preview brings: the message names the item by its URL and not by
    // its ID.
    auto previewSize = [&](int64_t size) {
        auto* preview = new MediaPreview;
        preview->mediaType = MediaTypeImage;
        preview->fileSize = size;
        PreviewChangeMessage arrival;
        arrival.kind = PreviewChangeMessage::previewArrivedKind;
        arrival.url = a->url();
        arrival.setPreview(preview);
        catalogue->handle(&arrival);
    };
    struct Case {
        const char* what;
        int sortMode;
        bool inverse;
        std::function<void()> arrive;
        std::vector<std::string> before, after;
    };
    // Each case moves a from first to last. Ratings 1, 2, 3 become 5, 2, 3, which sorts as b, c,
    // a. Highest first starts from 3, 2, 1, and a rating of 0 puts a behind 2 and 1. File sizes
    // 10, 20, 30 become 50, 20, 30, again b, c, a.
    const Case cases[] = {
        { "a rating read from a record", SortByRate, false, [&] { recordRating("5"); }, { "a", "b", "c" },
            { "b", "c", "a" } },
        { "a rating read from a record, highest first", SortByRate, true, [&] { recordRating("0"); },
            { "a", "b", "c" }, { "b", "c", "a" } },
        { "a file size brought by a preview", SortByFileSize, false, [&] { previewSize(50); }, { "a", "b", "c" },
            { "b", "c", "a" } },
    };
    auto shown = [&] { return namesIn(grid, false); };
    for (const Case& test : cases) {
        int stars = 1;
        int64_t size = 10;
        for (const char* path : { "/m/a.jpg", "/m/b.jpg", "/m/c.jpg" }) {
            MediaBrowserFile* item = itemOf(catalogue, path);
            item->mediaType = MediaTypeImage;
            // The values are written anew for each case, since the one before changed a. For the
            // inverse order 4 - stars turns 1, 2, 3 into 3, 2, 1, so that the grid starts as a, b,
            // c there too.
            item->rate = test.inverse ? 4 - stars : stars;
            item->fileSize = size;
            ++stars;
            size += 10;
        }
        grid->setSortMode(test.sortMode);
        grid->sortOrientationButton()->setDown(test.inverse, false);
        grid->calibrate(false, false);
        ASSERT_EQ(shown(), test.before) << test.what;
        // Row 0 is a. After the sort the selection must be row 2, which shows that it follows the
        // item and not the row number.
        grid->listView()->setMultiSelection(std::set<int> { 0 });

        test.arrive();
        // The wait and the comparison below say the same on success. The second is there for a
        // failure, when it prints the names that were really shown.
        EXPECT_TRUE(ticksUntilShown(grid, test.after)) << test.what;
        EXPECT_EQ(shown(), test.after) << test.what;
        std::set<int> selected;
        grid->listView()->getMultiSelection(selected);
        EXPECT_EQ(selected, std::set<int> { 2 }) << test.what << ": the item that moved stays selected";
    }
    grid->sortOrientationButton()->setDown(false, false);
}

// The grid's filters set before the items' records or previews arrive (a fresh import, a
// catalogue opened while its files are read) let through, at the next tick, exactly the items
// that match the values that came, the selected item still selected; the rejection setting and
// the display filter also after the user's own edits, whose next tick the smart groups share.
TEST_F(MediaBrowserTest, AGridFilteredByValuesThatArriveLaterShowsTheMatchingItemsAtTheNextTick)
{
    MBPreviewController* grid = gridShowingGroup({ "/m/a.jpg", "/m/b.jpg", "/m/c.jpg" });
    const char* paths[] = { "/m/a.jpg", "/m/b.jpg", "/m/c.jpg" };
    // Announces a new record holding just what the fill function writes. As the record replaces
    // the one before, a field left out is a value taken away.
    auto announce = [&](const char* path, std::function<void(MBMetadata&)> fill) {
        auto* record = new MBMetadata;
        fill(*record);
        MBMetadataMessage announcement;
        announcement.add(itemOf(catalogue, path)->urlID(), record);
        catalogue->handle(&announcement);
    };
    auto rated = [](const char* stars) {
        return [stars](MBMetadata& record) {
            record.fields[StaticMetadata_IPTCXapRating] = MBMetadata::stringToKey(String(stars));
        };
    };
    auto captioned = [](const char* caption) {
        return [caption](MBMetadata& record) {
            record.fields[StaticMetadata_IPTCCaptionAbstract] = MBMetadata::stringToKey(String(caption));
        };
    };
    auto keyworded = [](const char* word) {
        return [word](MBMetadata& record) { record.keywords.insert(MBThesaurus::stringToKey(String(word))); };
    };
    // Brings a preview that tells the kind of the file, which is what the display filter looks at.
    // The item's own type was set to an image before, so a movie arriving here changes it.
    auto previewKind = [&](const char* path, int kind) {
        auto* preview = new MediaPreview;
        preview->mediaType = kind;
        preview->videoCodec = String("jpeg");
        PreviewChangeMessage arrival;
        arrival.kind = PreviewChangeMessage::previewArrivedKind;
        arrival.url = itemOf(catalogue, path)->url();
        arrival.setPreview(preview);
        catalogue->handle(&arrival);
    };
    MediaFileFindConditionBlock ratedAboveTwo;
    // A search condition for ratings above 2: an item rated 4 or 5 passes, one without a rating
    // does not.
    ratedAboveTwo.Conditions.push_back(
        MediaFileFindConditionBlockField::of(StaticMetadata_Rate, MediaFileCondition::IsBiggerThan, String("2")));
    // A case sets the filters, runs "before" to reach its starting values, and then lets one value
    // come in through "arrive". The two lists of names are what the grid shows before and after
    // the tick that follows.
    struct Case {
        const char* what;
        const char* typed;
        std::vector<MediaFileFindConditionBlock> conditions;
        bool moviesHidden;
        std::function<void()> before;
        std::function<void()> arrive;
        std::vector<std::string> shownBefore, shownAfter;
    };
    // The cases come in pairs where they can: a value that lets an item in, and one that puts it
    // out again. Searching ignores case and takes the start of a word, as "harb" finds "Harbour".
    // A rating of -1 stands for a rejection, which the grid hides unless it is told to show
    // rejected items.
    const Case cases[] = {
        { "a caption that a record brings, searched for", "beach", {}, false, [] {},
            [&] { announce("/m/a.jpg", captioned("Beach at dusk")); }, {}, { "a" } },
        { "a keyword that a record brings, searched for", "harb", {}, false, [] {},
            [&] { announce("/m/c.jpg", keyworded("Harbour")); }, {}, { "c" } },
        { "a caption that a newer record no longer holds", "beach", {}, false,
            [&] { announce("/m/a.jpg", captioned("Beach at dusk")); },
            [&] { announce("/m/a.jpg", captioned("Hills")); }, { "a" }, {} },
        { "a rating that a record brings, under a search for more than two stars", "", { ratedAboveTwo }, false,
            [] {}, [&] { announce("/m/b.jpg", rated("4")); }, {}, { "b" } },
        { "a rejection that a record brings", "", {}, false, [] {}, [&] { announce("/m/a.jpg", rated("-1")); },
            { "a", "b", "c" }, { "b", "c" } },
        { "a rejection that a record takes back", "", {}, false, [&] { announce("/m/c.jpg", rated("-1")); },
            [&] { announce("/m/c.jpg", rated("3")); }, { "a", "b" }, { "a", "b", "c" } },
        { "a hidden kind that a preview brings", "", {}, true, [] {},
            [&] { previewKind("/m/a.jpg", MediaTypeMovie); }, { "a", "b", "c" }, { "b", "c" } },
        { "a shown kind that a preview brings", "", {}, true, [&] { previewKind("/m/c.jpg", MediaTypeMovie); },
            [&] { previewKind("/m/c.jpg", MediaTypeImage); }, { "a", "b" }, { "a", "b", "c" } },
        { "a rating the user gives, under a search for more than two stars", "", { ratedAboveTwo }, false, [] {},
            [&] {
                // Nothing is selected or shown at this point, so c can come into the grid only
                // through the tick that follows the rating.
                grid->listView()->setMultiSelection(std::set<int> {});
                ASSERT_TRUE(grid->displayFiles().empty());
                MediaBrowserFile* c = itemOf(catalogue, "/m/c.jpg");
                c->retain();
                std::vector<MBPreviewController::GivenRating> edited { { c, 5 } };
                grid->rateChangedForFiles(edited, nullptr, nullptr);
            },
            {}, { "c" } },
    };
    auto shown = [&] { return namesIn(grid, false); };
    auto selected = [&] { return namesIn(grid, true); };
    MediaLibraryDisplayType movies { MediaTypeMovie, true };
    grid->setSortMode(SortByName);
    for (const Case& test : cases) {
        // An empty record for each file removes the captions, keywords and ratings of the case
        // before, and the type goes back to an image. Without this the cases would depend on their
        // order.
        for (const char* path : paths) {
            announce(path, [](MBMetadata&) {});
            itemOf(catalogue, path)->mediaType = MediaTypeImage;
        }
        test.before();
        catalogue->displayFilter().erase(movies);
        if (test.moviesHidden)
            catalogue->displayFilter()[MediaLibraryDisplayType { MediaTypeMovie, false }];
        browser->searchController->conditionBlocks = test.conditions;
        grid->quickSearchField()->setStringValue(String(test.typed), 0, false);
        // The filters are applied and one tick is run before the first comparison, so that work
        // left over from the setup is not mistaken for the effect of the value that arrives.
        grid->calibrate(false, false);
        browser->mainThreadSpendTime();
        ASSERT_EQ(shown(), test.shownBefore) << test.what;
        // The item that stays shown in both is selected.
        std::vector<std::string> kept;
        // Collects the names shown both before and after and selects the last of them. With a, b,
        // c before and b, c after, that is c in row 2, which then moves to row 1 and must still be
        // selected.
        for (const std::string& name : test.shownBefore)
            if (std::find(test.shownAfter.begin(), test.shownAfter.end(), name) != test.shownAfter.end())
                kept.push_back(name);
        if (!kept.empty()) {
            auto at = std::find(test.shownBefore.begin(), test.shownBefore.end(), kept.back());
            grid->listView()->setMultiSelection(std::set<int> { int(at - test.shownBefore.begin()) });
        }

        test.arrive();
        // The message itself must leave the grid alone. The change belongs to the tick, so a burst
        // of messages does not filter the grid again for each one.
        EXPECT_EQ(shown(), test.shownBefore) << test.what << ": not before the tick";
        EXPECT_TRUE(ticksUntilShown(grid, test.shownAfter)) << test.what;
        EXPECT_EQ(shown(), test.shownAfter) << test.what;
        // With no item in both lists nothing was selected, and nothing may be selected afterwards
        // either.
        EXPECT_EQ(selected(), kept.empty() ? kept : std::vector<std::string> { kept.back() }) << test.what;
    }
    catalogue->displayFilter().erase(movies);
    // The filters are taken off again in the browser, so that the grid is left unfiltered.
    browser->searchController->conditionBlocks.clear();
    grid->quickSearchField()->setStringValue(String(), 0, false);
}

TEST_F(MediaBrowserTest, ConvertFromTheMenuBarStartsOnTheGridsSelection)
{
    MBPreviewController* grid = gridShowingGroup({ "/m/a.jpg", "/m/b.jpg", "/m/c.jpg" });
    BatchJobRecorder jobs;
    MenuItem convert(-249, String("Convert"), false, 0, 0, orvel_LanguageAny);

    // Without a selection the command is still known to the browser, so the update returns true,
    // but it is disabled.
    grid->listView()->deselectAll();
    EXPECT_TRUE(browser->updateMenuItem(&convert));
    EXPECT_FALSE(convert.enabled);
    grid->listView()->setMultiSelection(std::set<int> { 0, 2 });
    EXPECT_TRUE(browser->updateMenuItem(&convert));
    EXPECT_TRUE(convert.enabled);
    EXPECT_TRUE(browser->handleMenuMessage(-249));

    // Rows 0 and 2 are selected, so one job with two of the three files starts, with the window as
    // the place for its dialog.
    EXPECT_EQ(jobs.started, (std::vector<BatchJobRecorder::Job> { { MBBatchJobKind::Convert, window, 2 } }));
}

TEST_F(MediaBrowserTest, FindSimilarSlideshowAndWebOptionsReachTheirPanesAndDialogs)
{
    MBPreviewController* grid = gridShowingGroup({ "/m/a.jpg", "/m/b.jpg" });
    MediaBrowserFile* first = itemOf(catalogue, "/m/a.jpg");
    first->fileSize = 4321;
    first->mediaType = MediaTypeImage;
    grid->listView()->setMultiSelection(std::set<int> { 0 });
    // The commands are shared by all browsers. They are kept here and put back below, because the
    // replacements refer to locals of this test.
    MediaBrowser::GalleryCommands installed = MediaBrowser::galleryCommands;
    std::vector<std::string> shownFor;
    MediaBrowser::galleryCommands.groupOptions = [&](MediaBrowser&, MediaBrowserLibrary* from,
                                                     MediaBrowserGroup* group) {
        EXPECT_EQ(from, catalogue);
        shownFor.push_back(group->name.asCString());
    };
    MediaBrowser::galleryCommands.clipOptions = [&](MediaBrowser&, MediaBrowserLibrary* from, MediaBrowserFile* item) {
        EXPECT_EQ(from, catalogue);
        shownFor.push_back(item->url().asCString());
    };

    // The web options: the grid's item, then the folders panel's selected group, from the
    // menu bar and from its contextual menu.
    EXPECT_TRUE(browser->handleMenuMessage(-251));
    EXPECT_TRUE(browser->handleMenuMessage(-250));
    EXPECT_TRUE(folders->notifyHandleMenuMessage(folders->listView, 0, -250, true));
    // A new user field of the catalogue reaches the gallery model editor through the metadata pane.
    int fieldChanges = 0;
    MediaBrowser::galleryCommands.fieldsChanged = [&] { ++fieldChanges; };
    catalogue->registerUserMetadataField(String("Price"), true, true);
    MediaBrowser::galleryCommands = installed;
    // One entry for the clip command with the item's URL, then two with the group's name: the menu
    // bar and the contextual menu reach the same group.
    EXPECT_EQ(shownFor, (std::vector<std::string> { "/m/a.jpg", "Trips", "Trips" }));
    EXPECT_EQ(fieldChanges, 1);

    // Find Similar Files fills the search pane from the selected item and shows the catalogue.
    EXPECT_TRUE(browser->handleMenuMessage(-228));
    ASSERT_FALSE(browser->searchController->conditionBlocks.empty());
    EXPECT_FALSE(browser->searchController->conditionBlocks.back().Conditions.empty());
    // The search goes over the whole catalogue, so the panel leaves "Trips" for the root.
    EXPECT_EQ(folders->currentSelectedLevel(), root());

    // The folders panel's slideshow shows the dialog.
    EXPECT_EQ(browser->slideShowSettings, nullptr);
    EXPECT_TRUE(folders->notifyHandleMenuMessage(folders->listView, 0, -229, true));
    ASSERT_NE(browser->slideShowSettings, nullptr);
    EXPECT_TRUE(browser->slideShowSettings->isVisible());
}

// Looks at the direct subviews of the window and adds one for each message. Tests compare it with
// the count before, as messages already shown are still counted.
int messageCount(RootView* root)
{
    int count = 0;
    for (View* view : root->subViews())
        count += dynamic_cast<FloatingQuickMessageView*>(view) != nullptr;
    return count;
}

// The texts of the messages' captions, in the order the messages were shown.
std::vector<std::string> captionTexts(View* view)
{
    // Goes through the views depth first, a view before its subviews, so the last text belongs to
    // the message added last.
    std::vector<std::string> texts;
    if (auto* caption = dynamic_cast<Caption*>(view))
        texts.push_back(caption->caption().asCString());
    for (View* sub : view->subViews()) {
        std::vector<std::string> below = captionTexts(sub);
        texts.insert(texts.end(), below.begin(), below.end());
    }
    return texts;
}

TEST_F(MediaBrowserTest, ExchangeCommandsAskForAFileAndWriteOrReadIt)
{
    catalogue->lock(true);
    addGroup(catalogue, root(), "Trips", { "/m/a.jpg" });
    catalogue->unlock(true);
    ScriptedPanels panels;
    SystemPanelRunner::install(&panels);
    // The answer is put in the queue before the command, since the panel takes it from there. The
    // tick afterwards lets the panel finish and the command go on with the chosen path.
    auto answer = [&](int command, const std::string& path) {
        panels.answers.push_back({ SystemPanelResult::confirmed, { String(path.c_str()) } });
        EXPECT_TRUE(browser->handleMenuMessage(command));
        ApplicationService::mainThreadSpendTime();
    };

    // The exports write the current catalogue, completing the file's extension.
    answer(-10, *disk / "Saved");
    answer(-8, *disk / "Fields");
    // The path was given without an extension: "Saved" is written as Saved.xml and "Fields" as
    // Fields.tab.
    EXPECT_TRUE(fs::exists(*disk / "Saved.xml"));
    EXPECT_TRUE(fs::exists(*disk / "Fields.tab"));
    ASSERT_EQ(panels.savePanels.size(), 2u);
    EXPECT_EQ(messageCount(window), 0);

    // A cancelled panel does nothing; an import of the export becomes the current catalogue,
    // which the browser follows.
    EXPECT_TRUE(browser->handleMenuMessage(-9));
    ApplicationService::mainThreadSpendTime();
    EXPECT_EQ(browser->currentLibrary, catalogue);
    answer(-9, *disk / "Saved.xml");
    MediaBrowserLibrary* imported = MediaBrowserLibrary::itsCurrentLibrary;
    EXPECT_NE(imported, catalogue);
    EXPECT_EQ(browser->currentLibrary, imported);
    EXPECT_EQ(subgroupNames(imported->rootGroup()), (std::vector<std::string> { "Trips" }));
    // The cancelled panel counts too: one cancelled and one answered make two.
    EXPECT_EQ(panels.openPanels.size(), 2u);
    // The user is told what came in.
    EXPECT_EQ(messageCount(window), 1);
    // The counts come from the catalogue exported above: a.jpg as the one clip and "Trips" as the
    // one group.
    EXPECT_EQ(captionTexts(window).back(),
        "The catalog \"" + imported->name().asCString() + "\" was imported with 1 Clip and 1 Group.");

    // Files that are not what the import reads are refused with a message.
    std::ofstream(*disk / "Cut.xml") << "<OrvelStruct><ROOT>";
    answer(-9, *disk / "Cut.xml");
    // A failed import must leave the current catalogue alone. Each failure adds one message, which
    // takes the count from 1 to 2 and then to 3 for the file that does not exist.
    EXPECT_EQ(MediaBrowserLibrary::itsCurrentLibrary, imported);
    EXPECT_EQ(messageCount(window), 2);
    answer(-7, *disk / "Missing.tab");
    EXPECT_EQ(messageCount(window), 3);
    // The panels are a local of this test, so the runner must let go of them before it ends.
    SystemPanelRunner::install(nullptr);
}

} // namespace

namespace {

// Every smart group of the catalogue holds the items of its conditions from the next tick on,
// wherever it lies, and so does one of a catalogue read from its file (read without content).
TEST_F(MediaBrowserTest, SmartGroupsFollowTheirContentAtTheNextTickAndAfterALoad)
{
    gridShowingGroup({ "/m/a.jpg", "/m/b.jpg" });
    // Adds a smart group with a single condition on the rating to any catalogue and parent. The
    // condition is set under the same write lock as the group is added, so no other thread sees
    // the group without it.
    auto addRated = [](MediaBrowserLibrary* in, MediaBrowserGroup* parent, const char* name) {
        in->lock(true);
        MediaBrowserGroup* smart = addGroup(in, parent, name, { }, SMARTGROUP);
        MediaFileFindConditionBlock block;
        block.Conditions.push_back(MediaFileFindConditionBlockField::of(StaticMetadata_Rate, 7, String("2")));
        smart->conditions = { block };
        in->unlock(true);
        return smart;
    };
    auto tick = [&] {
        // As when the last rebuild is long enough ago.
        browser->smartFolderStopwatch.stop();
        browser->mainThreadSpendTime();
    };
    MediaBrowserGroup* top = addRated(catalogue, root(), "Rated");
    MediaBrowserGroup* inside = addRated(catalogue, named(root(), "Trips"), "Rated Trips");
    browser->smartFoldersNeedUpdate(true);
    tick();
    // No item has a rating yet, so the first rebuild leaves the group empty.
    EXPECT_EQ(top->nObjects(), 0);
    catalogue->lock(true);
    // The rating is written straight into the item, which tells nobody. The call to
    // smartFoldersNeedUpdate() below is what asks for the rebuild.
    itemOf(catalogue, "/m/a.jpg")->rate = 3;
    catalogue->unlock(true);
    browser->smartFoldersNeedUpdate(false);
    EXPECT_EQ(top->nObjects(), 0) << "not before the tick";
    tick();
    EXPECT_EQ(top->nObjects(), 1);
    // The second smart group lies inside "Trips" and not at the root, so the rebuild has to go
    // down the whole tree.
    EXPECT_EQ(inside->nObjects(), 1);

    // A record read from the store gives b its rating: nothing else asks for the rebuild.
    auto* rated = new MBMetadata;
    rated->fields[StaticMetadata_IPTCXapRating] = MBMetadata::stringToKey(String("4"));
    MBMetadataMessage announcement;
    announcement.add(itemOf(catalogue, "/m/b.jpg")->urlID(), rated);
    catalogue->handle(&announcement);
    tick();
    EXPECT_EQ(top->nObjects(), 2) << "the count follows the ratings the store's records bring";

    MediaBrowserLibrary* loaded = newCatalogue("Loaded");
    loaded->setLoadState(LibraryLoaded);
    loaded->lock(true);
    addGroup(loaded, loaded->rootGroup(), "Trips", { "/n/c.jpg", "/n/d.jpg" });
    // One of the two items gets a rating that meets the condition, so the smart group of this
    // catalogue must end up with 1 and not 2.
    itemOf(loaded, "/n/c.jpg")->rate = 4;
    loaded->unlock(true);
    MediaBrowserGroup* loadedRated = addRated(loaded, loaded->rootGroup(), "Rated");
    MediaBrowserLibrary::setCurrentLibrary(loaded);
    browser->notifyLibraryChanged();
    tick();
    EXPECT_EQ(loadedRated->nObjects(), 1);

    // The first catalogue becomes current again and the browser is told, before the other one is
    // terminated. The browser would otherwise still show a catalogue that is going away.
    MediaBrowserLibrary::setCurrentLibrary(catalogue);
    browser->notifyLibraryChanged();
    loaded->terminate();
    loaded->release();
}

// A change of the groups announced on another thread (an import's) reaches the folders panel's
// list at the main thread's next tick: that thread calibrates no view, as it held a list's lock
// while it waited for the catalogue, whose writer waited for the main thread in that list.
TEST_F(MediaBrowserTest, GroupsChangedOnAnotherThreadReachTheFoldersListAtTheNextTick)
{
    catalogue->lock(true);
    addGroup(catalogue, root(), "Trips", { "/m/a.jpg" });
    catalogue->unlock(true);
    browser->notifyMBGroupModified(root());
    ColumnListView* list = browser->foldersController->listView;
    // On the main thread the announcement reaches the list at once, so no tick is needed here.
    // This is the state the other thread must not disturb.
    ASSERT_EQ(list->nObjects(), 1);
    // Its frame is what a calibration sets.
    Rectangle calibrated = list->frame();
    std::thread importer([&] {
        catalogue->lock(true);
        MediaBrowserGroup* group = addGroup(catalogue, root(), "Imported", { "/m/b.jpg" });
        // The lock is given back before the change is announced, so whoever hears of it can read
        // the catalogue.
        catalogue->unlock(true);
        catalogue->notifyGroupModified(group);
    });
    // Joined before anything is compared: whatever the thread could have done to the list has
    // happened by then, and the frame is read without a race.
    importer.join();
    EXPECT_EQ(list->frame(), calibrated) << "not calibrated on the importing thread";
    browser->mainThreadSpendTime();
    EXPECT_NE(list->frame(), calibrated);
    EXPECT_EQ(list->nObjects(), 2);
}

std::vector<std::string> menuTitles(PopupButton* popup)
{
    // Reads the first title of each entry, in the order of the menu.
    std::vector<std::string> titles;
    for (const MenuItem& item : popup->items())
        titles.push_back(item.titles[0].asCString());
    return titles;
}

bool lists(const std::vector<std::string>& titles, const char* title)
{
    return std::find(titles.begin(), titles.end(), std::string(title)) != titles.end();
}

// Both panes follow the current catalogue: its personal fields in their rows, its layouts in
// their menus, those the layout page makes too; the page takes another current catalogue's.
TEST_F(MediaBrowserTest, BothPanesAndTheLayoutPageFollowTheCatalogueItsFieldsAndLayouts)
{
    MBApplyMetadataController* metadata = browser->applyMetadataController;
    MBSearchController* search = browser->searchController;
    catalogue->registerUserMetadataField(String("Mood"), true, true);
    // The field registered last is at the end of the list, so this is the ID of "Mood". Both panes
    // must have a row for it without being asked to rebuild.
    int mood = catalogue->userFieldIDs().back();
    EXPECT_EQ(metadata->fieldTextFields.count(mood), 1u);
    EXPECT_EQ(search->valueFields.count(mood), 1u);

    auto* page = new View;
    page->link(window);
    page->setFrame({ 0, 0, 700, 450 });
    browser->metadataLayoutPage = new MBMetadataLayoutEditorController(&browser->paneHost, page);
    // Stands for the page's add button: the page goes by the tag of the control that sent the
    // message, so a control with this tag does the same as a click.
    Control addButton;
    addButton.setTag(MBMetadataLayoutEditorController::addTag);
    ControlMessage add(ControlValueChanged, &addButton);
    browser->metadataLayoutPage->handle(&add);
    for (PopupButton* popup : { metadata->metadataPopup, search->metadataPopup })
        EXPECT_TRUE(lists(menuTitles(popup), "Untitled"));

    MediaBrowserLibrary* other = newCatalogue("Other");
    other->setLoadState(LibraryLoaded);
    // The field and the layout are added while the other catalogue is not current. The panes must
    // pick both up from the change of the catalogue alone.
    other->registerUserMetadataField(String("Place"), true, false);
    int place = other->userFieldIDs().back();
    other->customLayouts().push_back(CustomMetadataLayout(String("Theirs"), { place }));
    MediaBrowserLibrary::setCurrentLibrary(other);
    browser->notifyLibraryChanged();
    for (PopupButton* popup : { metadata->metadataPopup, search->metadataPopup }) {
        EXPECT_TRUE(lists(menuTitles(popup), "Theirs"));
        // "Untitled" belongs to the first catalogue. Its absence shows that the menus are filled
        // anew and not just added to.
        EXPECT_FALSE(lists(menuTitles(popup), "Untitled"));
    }
    EXPECT_EQ(search->valueFields.count(place), 1u);
    EXPECT_EQ(metadata->fieldTextFields.count(place), 1u);
    ASSERT_EQ(browser->metadataLayoutPage->layouts.size(), 1u);
    EXPECT_EQ(browser->metadataLayoutPage->layouts.front().name, String("Theirs"));
    EXPECT_EQ(browser->metadataLayoutPage->sourceCatalogue(), other);

    MediaBrowserLibrary::setCurrentLibrary(catalogue);
    browser->notifyLibraryChanged();
    // The test made the page's controller, so it deletes it and clears the browser's pointer. A
    // pointer left behind would be used at the next change of the catalogue or of its layouts.
    delete browser->metadataLayoutPage;
    browser->metadataLayoutPage = nullptr;
    other->terminate();
    other->release();
}

} // namespace

namespace {

// A folder's mirror under the root, holding its folder's one picture, beside a plain group.
class FolderMirrorTest : public MediaBrowserTest {
protected:
    // Leaves a fixed order that the tests count on: row 0 is the mirror and row 1 is "Trips". The
    // mirror's path names a folder that really exists, with its picture in it.
    void SetUp() override
    {
        MediaBrowserTest::SetUp();
        std::string picture = file("Mirrored/a.jpg");
        catalogue->lock(true);
        mirror = addGroup(catalogue, root(), "Mirrored", { picture.c_str() }, DISKGROUP);
        mirror->path = String((*disk / "Mirrored").c_str());
        addGroup(catalogue, root(), "Trips", { "/m/b.jpg" });
        catalogue->unlock(true);
        folders->calibrate();
    }
    // Asks the panel about a command as a menu does, with the panel locked during the question.
    // The command must be known in any case, and the result tells only whether it is enabled.
    bool enabled(int id, int row, bool contextual)
    {
        MenuItem item(id, String("?"), false, 0, 0, orvel_LanguageAny);
        folders->lock();
        EXPECT_TRUE(folders->notifyUpdateMenuItem(folders->listView, row, &item, contextual)) << id;
        folders->unlock();
        return item.enabled;
    }
    // Each item comes with a reference that the caller gives back when it is done with the drops.
    std::vector<Object*> retainedItems(std::vector<std::string> paths)
    {
        std::vector<Object*> items;
        for (const std::string& path : paths) {
            MediaBrowserFile* item = newItem(path.c_str());
            item->retain();
            items.push_back(item);
        }
        return items;
    }
    // Waits first, so that an import started by mistake would have added its files by the time the
    // tree is compared. The two items are the mirror's picture and the one in "Trips".
    void expectUnchangedTree()
    {
        waitForImports();
        catalogue->lock(false);
        EXPECT_TRUE(mirror->subgroups.empty());
        EXPECT_EQ(mirror->content.size(), 1u);
        EXPECT_EQ(subgroupNames(root()), (std::vector<std::string> { "Mirrored", "Trips" }));
        EXPECT_EQ(catalogue->items().size(), 2u);
        catalogue->unlock(false);
    }

    MediaBrowserGroup* mirror { nullptr };
};

} // namespace

TEST_F(FolderMirrorTest, CommandsThatWouldFillAMirrorAreDisabledThereAndStayEnabledBesideIt)
{
    // New Group, Import..., Import Files and Hierarchy..., Import Image Sequence..., New Directory Group...
    const int filling[] { -200, -201, -205, -241, -246 };
    // With the mirror as the level and a row of -1 the commands aim at the mirror itself, both
    // from the menu bar and from a click below the rows.
    folders->setNewLevel(mirror, true, false);
    for (int id : filling) {
        EXPECT_FALSE(enabled(id, -1, false)) << id << " from the menu bar in the mirror";
        EXPECT_FALSE(enabled(id, -1, true)) << id << " from the contextual menu in the mirror";
    }
    EXPECT_TRUE(enabled(-229, -1, false)) << "a slideshow of the mirror";
    // The button follows the level as the menus do, and its tooltip gives the reason instead of
    // the usual text.
    EXPECT_FALSE(folders->newGroupButton->enabled.load());
    EXPECT_EQ(folders->newGroupButton->tooltip(0), MBFoldersController::folderMirrorRefusal());

    // A null level stands for the root of the catalogue.
    folders->setNewLevel(nullptr, true, false);
    for (int id : filling)
        EXPECT_TRUE(enabled(id, -1, false)) << id << " at the root";
    // Over the mirror's row the commands aim at the mirror, but a new directory group goes into
    // the level; over the plain group's row they aim at that group.
    for (int id : filling) {
        // The expected value depends on the command: true for -246, which puts its group beside
        // the mirror, and false for the other four.
        EXPECT_EQ(enabled(id, 0, true), id == -246) << id << " over the mirror";
        EXPECT_TRUE(enabled(id, 1, true)) << id << " over Trips";
    }
    EXPECT_TRUE(folders->newGroupButton->enabled.load());
    EXPECT_EQ(folders->newGroupButton->tooltip(0), tableText(275));
}

TEST_F(FolderMirrorTest, NewGroupsAndDropsIntoAMirrorAreRefusedWithTheReason)
{
    // Both numbers are taken before the first attempt. Each refusal must raise the messages by one
    // and leave the undo steps as they were.
    int steps = undoCount();
    int messages = messageCount(window);
    std::string outside = file("Elsewhere/c.jpg");
    std::vector<Object*> items = retainedItems({ outside });
    // A group is tried as well as files, because a drop of groups moves something inside the
    // catalogue while a drop of files would import.
    auto* trips = named(root(), "Trips");
    std::vector<Object*> groupsDragged { trips };

    struct Case {
        const char* what;
        std::function<void()> attempt;
    };
    // The mirror is reached in each way it can be aimed at: as a parent, as the current level when
    // no parent is given, as a row of the root, and as the target with no row. The second case
    // sets the level back to the root for those after it.
    const Case cases[] {
        { "a new group in the mirror", [&] { EXPECT_EQ(folders->newFolder(mirror, String("Untitled"), GROUP, nullptr, nullptr), nullptr); } },
        { "a new group in the mirror as the level", [&] {
             folders->setNewLevel(mirror, true, false);
             EXPECT_EQ(folders->newFolder(nullptr, String("Untitled"), GROUP, nullptr, nullptr), nullptr);
             folders->setNewLevel(nullptr, true, false);
         } },
        { "files dropped on the mirror's row", [&] {
             folders->dropObjects(root(), 0, items, 2, false, true, false, false, true, nullptr, false, 0, nullptr, nullptr);
         } },
        { "files dropped into the mirror where no row is", [&] {
             folders->dropObjects(mirror, -1, items, 1, false, true, false, false, true, nullptr, false, 0, nullptr, nullptr);
         } },
        { "a group dropped into the mirror", [&] {
             folders->dropObjects(mirror, -1, groupsDragged, 1, false, true, false, false, true, nullptr, false, 0,
                 nullptr, nullptr);
         } },
    };
    for (const Case& attempt : cases) {
        attempt.attempt();
        EXPECT_EQ(messageCount(window), ++messages) << attempt.what;
        EXPECT_EQ(undoCount(), steps) << attempt.what;
        expectUnchangedTree();
    }
    // The items were used by several attempts, so they are released only after the loop.
    for (Object* item : items)
        item->release();

    // The lists refuse the drop while it hovers, and say why when it is let go there.
    folders->setNewLevel(mirror, true, false);
    // In the flat list a row of -1 means the level itself, here the mirror. At the root row 0 is
    // the mirror and refuses, while row 1 is "Trips" and accepts.
    EXPECT_FALSE(folders->acceptDropOver(folders->listView, -1));
    folders->notifyDropRefused(folders->listView, -1);
    EXPECT_EQ(messageCount(window), ++messages);
    folders->setNewLevel(nullptr, true, false);
    EXPECT_FALSE(folders->acceptDropOver(folders->listView, 0));
    EXPECT_TRUE(folders->acceptDropOver(folders->listView, 1));
    folders->notifyDropRefused(folders->listView, 0);
    EXPECT_EQ(messageCount(window), ++messages);
    // The null pointer is cast to choose the version for the column browser, which is given the
    // parent group along with the row.
    EXPECT_FALSE(folders->acceptDropOver(static_cast<TreeView*>(nullptr), root(), 0));
    folders->notifyDropRefused(static_cast<TreeView*>(nullptr), root(), 0);
    EXPECT_EQ(messageCount(window), ++messages);
    // A drop refused elsewhere is no mirror's refusal.
    folders->notifyDropRefused(folders->listView, 1);
    // Row 1 is "Trips", which is no mirror, so the count stays the same.
    EXPECT_EQ(messageCount(window), messages);
}

namespace {

// In the column browser the commands act on the groups selected in the column they come from:
// the row's column for a contextual menu, the column with the focus for the menu bar (a
// column without a selection stands for the group it lists), also once the tree changed.
TEST_F(MediaBrowserTest, TreeModeJobsActOnTheGroupsSelectedInTheirColumn)
{
    // Each group holds a number of files of its own power of two, so a count names the groups.
    auto paths = [](const char* stem, int n) {
        // A deque: what it holds stays in place as it grows, so the texts handed out stay valid.
        static std::deque<std::string> kept;
        // The texts live on in the static container, as the list returned holds just pointers to
        // them.
        std::vector<const char*> out;
        for (int i = 0; i < n; ++i)
            out.push_back(kept.emplace_back("/m/" + std::string(stem) + std::to_string(i) + ".jpg").c_str());
        return out;
    };
    // addGroup() puts the new group at the end, so it is taken from there and put in front. Each
    // row after it moves down by one, which tells a selection that follows its groups from one
    // that stays on row numbers. The 16 files are the next power of two, so they would show in a
    // count.
    auto putFirst = [&](MediaBrowserGroup* parent, const char* name) {
        catalogue->lock(true);
        MediaBrowserGroup* added = addGroup(catalogue, parent, name, paths(name, 16));
        parent->subgroups.pop_back();
        parent->subgroups.insert(parent->subgroups.begin(), added);
        catalogue->unlock(true);
        browser->notifyMBGroupModified(parent);
    };
    catalogue->lock(true);
    MediaBrowserGroup* trips = addGroup(catalogue, root(), "Trips");
    addGroup(catalogue, trips, "Day 1", paths("one", 1));
    MediaBrowserGroup* day2 = addGroup(catalogue, trips, "Day 2", paths("two", 2));
    addGroup(catalogue, trips, "Day 3", paths("three", 4));
    addGroup(catalogue, root(), "Work", paths("work", 8));
    catalogue->unlock(true);
    folders->treeModeButton->setDown(true, true);
    TreeView* tree = folders->treeView;
    ASSERT_NE(tree, nullptr);
    auto column = [&](size_t index) {
        // Fetched at each call, as selecting in one column changes the columns to its right. An
        // index past the end gives nullptr.
        std::vector<ColumnListView*> columns = tree->columnList();
        return index < columns.size() ? columns[index] : nullptr;
    };
    auto select = [&](MediaBrowserGroup* level, size_t index, std::set<int> rows) {
        // The level opens the columns down to the one wanted, and the rows are then selected
        // there.
        folders->setNewLevel(level, true, true);
        ASSERT_NE(column(index), nullptr);
        column(index)->setMultiSelection(rows);
    };
    std::vector<std::pair<int, int>> started;
    MBFoldersController::startFileJob = [&](int command, RootView*, MediaBrowserLibrary* library, List* items) {
        EXPECT_EQ(library, catalogue);
        started.push_back({ command, items->length() });
    };
    // A step selects something, then sends the command from the given column and row and names the
    // number of entries the job must get. A row of -1 is used for the menu bar.
    struct Step {
        const char* what;
        std::function<void()> select;
        size_t column;
        int row;
        int command;
        bool contextual;
        int files;
    };
    // The days hold 1, 2 and 4 files and "Work" 8, so "Trips" is 1 + 2 + 4 = 7 and both are 15.
    // Day 1 and Day 3 give 5 files, but the command with the hierarchy gets 2 entries, one for
    // each group. Order matters: the fourth step uses the selection of the third, and the groups
    // put in front stay. By the last step "Trips" has two more days of 16 files, 7 + 32 = 39.
    const Step steps[] = {
        { "Trips alone, on its row", [&] { select(trips, 0, { 0 }); }, 0, 0, -202, true, 7 },
        { "Trips and Work, on Work's row", [&] { select(root(), 0, { 0, 1 }); }, 0, 1, -231, true, 15 },
        { "Day 2, on its row", [&] { select(day2, 1, { 1 }); }, 1, 1, -204, true, 2 },
        { "Day 2, from the menu bar", [] {}, 1, -1, -249, false, 2 },
        { "Day 1 and Day 3, from the menu bar", [&] { select(trips, 1, { 0, 2 }); }, 1, -1, -202, false, 5 },
        { "Day 1 and Day 3, on Day 3's row", [&] { select(trips, 1, { 0, 2 }); }, 1, 2, -249, true, 5 },
        { "Day 1 and Day 3 with their hierarchy, from the menu bar", [&] { select(trips, 1, { 0, 2 }); }, 1, -1,
            -203, false, 2 },
        { "Trips, from the menu bar of the column it opened", [&] { select(trips, 0, { 0 }); }, 1, -1, -231, false,
            7 },
        { "Day 2 and Day 3 once a group was put before them, from the menu bar",
            [&] {
                select(trips, 1, { 1, 2 });
                putFirst(trips, "Day 0");
            },
            1, -1, -202, false, 6 },
        { "Day 1 and Day 3 once a group was put before them, on Day 3's row",
            [&] {
                select(trips, 1, { 1, 3 });
                putFirst(trips, "Day -1");
            },
            1, 4, -231, true, 5 },
        { "Trips once a group was put before it, from the menu bar",
            [&] {
                select(trips, 0, { 0 });
                putFirst(root(), "Archive");
            },
            0, -1, -204, false, 39 },
    };
    for (const Step& step : steps) {
        // Cleared before the selection, so that a job started by the selection alone would show up
        // as well.
        started.clear();
        step.select();
        ColumnListView* list = column(step.column);
        ASSERT_NE(list, nullptr) << step.what;
        EXPECT_TRUE(tree->notifyHandleMenuMessage(list, step.row, step.command, step.contextual)) << step.what;
        // The whole list is compared, so a second job for the same command would fail too.
        EXPECT_EQ(started, (std::vector<std::pair<int, int>> { { step.command, step.files } })) << step.what;
    }
    MBFoldersController::startFileJob = nullptr;
}

// Deleting takes the groups the user selected in the view or column last clicked in, wherever
// a change of the tree moved them since.
TEST_F(MediaBrowserTest, DeleteRemovesTheGroupsTheUserSelectedAlsoAfterAChange)
{
    struct Case {
        const char* what;
        bool tree;
        std::set<int> rows; // selected among the days
        bool putDayFirst;
        size_t column; // the column deleting, in tree mode
        std::vector<std::string> daysLeft; // empty: the trip itself is gone
    };
    // The rows 1 and 2 are Day 2 and Day 3 when they are selected. Putting Day 0 in front moves
    // them to 2 and 3, and deleting by row number would take Day 1 and Day 2. Day 0 and Day 1 must
    // be left. In the third case the column of the trip deletes, so the days selected beside it
    // must not count.
    const Case cases[] = {
        { "flat list", false, { 1, 2 }, true, 0, { "Day 0", "Day 1" } },
        { "the column of the days", true, { 1, 2 }, true, 1, { "Day 0", "Day 1" } },
        { "the column of the trip, the days selected beside it", true, { 0, 2 }, false, 0, { } },
    };
    int n = 0;
    for (const Case& c : cases) {
        // Each case has a trip of its own name, so what an earlier case left at the root cannot be
        // confused with it.
        std::string name = "Trip " + std::to_string(n++);
        catalogue->lock(true);
        MediaBrowserGroup* trip = addGroup(catalogue, root(), name.c_str());
        for (const char* day : { "Day 1", "Day 2", "Day 3" })
            addGroup(catalogue, trip, day);
        catalogue->unlock(true);
        (c.tree ? folders->treeModeButton : folders->flatModeButton)->setDown(true, true);
        folders->setNewLevel(trip, true, true);
        ColumnListView* deleting = folders->listView;
        if (c.tree) {
            std::vector<ColumnListView*> columns = folders->treeView->columnList();
            ASSERT_GE(columns.size(), 2u) << c.what;
            // With the trip as the level, the last column lists its days. The column that deletes
            // is chosen separately, and in the third case it is another one.
            columns.back()->setMultiSelection(c.rows);
            deleting = columns[c.column];
        } else {
            deleting->setMultiSelection(c.rows);
        }
        if (c.putDayFirst) {
            catalogue->lock(true);
            MediaBrowserGroup* added = addGroup(catalogue, trip, "Day 0");
            // As above, the new day goes from the end to the front and the panel is told, after
            // the user has already made the selection.
            trip->subgroups.pop_back();
            trip->subgroups.insert(trip->subgroups.begin(), added);
            catalogue->unlock(true);
            browser->notifyMBGroupModified(trip);
        }
        deleting->handleMenuMessage(-105);
        if (c.daysLeft.empty()) {
            EXPECT_EQ(named(root(), name.c_str()), nullptr) << c.what;
            // The trip has left the root but still has its three days: it was deleted as a whole,
            // and the days were not taken out of it.
            EXPECT_EQ(subgroupNames(trip).size(), 3u) << c.what;
        } else {
            EXPECT_EQ(subgroupNames(trip), c.daysLeft) << c.what;
        }
    }
}

// "Delete Group And Remove Content From Catalog" on a group of the column browser removes that
// group's content, whichever groups beside it the grid shows.
TEST_F(MediaBrowserTest, TreeModeDeleteWithContentRemovesTheContentOfTheGroupItDeletes)
{
    catalogue->lock(true);
    MediaBrowserGroup* trips = addGroup(catalogue, root(), "Trips");
    addGroup(catalogue, trips, "Day 1", { "/m/a.jpg" });
    addGroup(catalogue, trips, "Day 2", { "/m/b.jpg" });
    addGroup(catalogue, root(), "Work", { "/m/c.jpg" });
    catalogue->unlock(true);
    folders->treeModeButton->setDown(true, true);
    folders->setNewLevel(trips, true, true);
    std::vector<ColumnListView*> columns = folders->treeView->columnList();
    ASSERT_EQ(columns.size(), 2u);
    // Selecting Day 1 opens a third column for it, so the columns are fetched again. The grid may
    // now stand on the day while the next command is aimed at the trip.
    columns[1]->setMultiSelection(std::set<int> { 0 });
    columns = folders->treeView->columnList();
    ASSERT_EQ(columns.size(), 3u);
    columns[0]->setMultiSelection(std::set<int> { 0 });
    // Deletes "Trips" from the first column, so the pictures of both days must go. Taking just
    // what Day 1 shows would leave b.jpg behind, and c.jpg belongs to "Work" and stays.
    EXPECT_TRUE(folders->treeView->notifyHandleMenuMessage(columns[0], 0, -237, true));
    EXPECT_EQ(subgroupNames(root()), (std::vector<std::string> { "Work" }));
    for (const char* path : { "/m/a.jpg", "/m/b.jpg" })
        EXPECT_EQ(itemOf(catalogue, path), nullptr) << path;
    EXPECT_NE(itemOf(catalogue, "/m/c.jpg"), nullptr);
}

// Flattening from the menu bar at the catalogue's root takes the one group selected there,
// never the root itself.
TEST_F(MediaBrowserTest, TreeModeFlattenFromTheMenuBarAtTheRootTakesTheSelectedGroup)
{
    catalogue->lock(true);
    addGroup(catalogue, root(), "Trips");
    MediaBrowserGroup* smart = addGroup(catalogue, root(), "Best", { }, SMARTGROUP);
    // The smart group is given a subgroup of its own, so that flattening has something to remove
    // and its effect can be told from doing nothing.
    addGroup(catalogue, smart, "Inner", { "/m/a.jpg" });
    catalogue->unlock(true);
    folders->treeModeButton->setDown(true, true);
    folders->setNewLevel(root(), true, true);
    std::vector<ColumnListView*> columns = folders->treeView->columnList();
    // A single column, the root's, is open. It is both the level and the column with the
    // selection, so the command has to choose between the root and row 1.
    ASSERT_EQ(columns.size(), 1u);
    columns[0]->setMultiSelection(std::set<int> { 1 });
    columns[0]->handleMenuMessage(-206);
    // Had the root been flattened, "Trips" and "Best" would be gone. They are still there, and
    // just "Inner" has been taken out of its parent.
    EXPECT_EQ(subgroupNames(root()), (std::vector<std::string> { "Trips", "Best" }));
    EXPECT_TRUE(smart->subgroups.empty());
}

} // namespace
