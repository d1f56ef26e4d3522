/*
 * Drives the preview grid over a small catalogue through its menu, drag, clipboard and undo entry
 * points, and checks the outcome in the catalogue, on disk and in recorders placed around the
 * grid. GridCommandsTest builds the catalogue, window and list, and installs doubles that note
 * what the grid asks of the folder panel, the job starter and the undo history. HeldBackReadsTest
 * puts the real batch writer in place of the recording one and adds a store that hands over a
 * record when a test calls catchUp, so a test picks the order of reads, writes and undos. The
 * fixtures built on it mostly vary what the files and the stored records hold, through makeFile
 * and earlierFields. Library, undo manager, job starter, clipboard and preferences are set
 * globally, so SetUp and TearDown must stay paired.
 */
#include "platform/TemporaryFolder.h"

#include "core/Preferences.h"
#include "batch/MBBatchJobLauncher.h"
#include "batch/MetadataWriteFailures.h"
#include "browser/MBBatchJobStarter.h"
#include "browser/MBBrowserKeywordsController.h"
#include "browser/MBMoveToTrash.h"
#include "browser/MBMoveToTrashDialog.h"
#include "browser/MBPreviewContentSources.h"
#include "browser/MBPreviewController.h"
#include "catalog/CatalogTestSupport.h"
#include "core/Broadcaster.h"
#include "core/Dictionary.h"
#include "core/List.h"
#include "core/RetainedHandle.h"
#include "core/UndoAction.h"
#include "core/UndoManager.h"
#include "media/Eventually.h"
#include "media/MediaServer.h"
#include "media/MediaType.h"
#include "metadata/EditsJournal.h"
#include "metadata/ExifToolTags.h"
#include "metadata/MBMetadata.h"
#include "metadata/MBMetadataDatabase.h"
#include "metadata/HeldBackStore.h"
#include "metadata/KeywordListEdit.h"
#include "metadata/MBMetadataDatabaseStream.h"
#include "metadata/XMPManager.h"
#include "metadata/MetadataFieldID.h"
#include "metadata/RatingEdit.h"
#include "platform/linux/ApplicationNames.h"
#include "platform/linux/File.h"
#include "platform/linux/Language.h"
#include "platform/linux/MenuItem.h"
#include "thesaurus/MBThesaurus.h"
#include "thesaurus/MBThesaurusEntry.h"
#include "thesaurus/ThesaurusTestSupport.h"
#include "ui/Button.h"
#include "ui/Clipboard.h"
#include "ui/ColumnListView.h"
#include "ui/ControlMessage.h"
#include "ui/RootView.h"
#include "ui/ScrollView.h"

#include "support/TestPrerequisite.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <glib.h>
#include <list>
#include <memory>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace orvel;

namespace {

// The grid's neighbours, writing down what reaches them.
class RecordingSources : public MBPreviewContentSources {
public:
    // Overwrites the caller's set instead of adding to it, so whatever it held before the call is
    // gone.
    void folderSelection(std::set<int>& selected) override { selected = rows; }
    // This getter and the next hand out a reference the caller has to release, since both go
    // through retained(). They answer with the same group, so a test cannot tell which of the two
    // the grid asked.
    MediaBrowserGroup* currentLevel() override { return retained(level); }
    MediaBrowserGroup* currentSelectedLevel() override { return retained(level); }
    // Unlike the level getters, this adds no reference to the groups it returns.
    std::vector<MediaBrowserGroup*> groups() override { return listed; }
    bool isFullscreen() override { return fullScreen; }
    MBKeywordsController* keywordsPanel() override { return keywords; }
    RootView* dialogRoot() override { return root; }
    // Notes the call and leaves `level` alone, as setFolderSelection leaves `rows` alone. A test
    // that expects the browser to be put back must therefore look at `calls`, not at these fields.
    void setFolderLevel(MediaBrowserGroup* group) override { calls.push_back("level:" + name(group)); }
    void setFolderSelection(const std::set<int>& selected) override
    {
        calls.push_back("rows:" + std::to_string(selected.size()));
    }
    void newGroupWithItems(const std::vector<Object*>& items) override
    {
        calls.push_back("newGroup:" + std::to_string(items.size()));
    }
    // The last three arguments do not enter the note. A file of media type 0, codec "jpeg" and 42
    // bytes is written down as "similar:0:jpeg:42".
    void findSimilarFiles(int type, const String& codec, int64_t size, int, int, double) override
    {
        calls.push_back("similar:" + std::to_string(type) + ":" + codec.asCString() + ":" + std::to_string(size));
    }

    static MediaBrowserGroup* retained(MediaBrowserGroup* group)
    {
        // A null group passes through, so a test may leave `level` unset.
        if (group)
            group->retain();
        return group;
    }
    static std::string name(MediaBrowserGroup* group) { return group ? group->name.asCString() : "none"; }

    // Positions in `listed` of the selected folders: 0 is Trips, 1 is Family, and 2 is the group
    // one test adds behind them.
    std::set<int> rows;
    MediaBrowserGroup* level { nullptr };
    std::vector<MediaBrowserGroup*> listed;
    bool fullScreen { false };
    RootView* root { nullptr };
    MBKeywordsController* keywords { nullptr };
    // One entry per request in the order it came, so a comparison with the whole vector also
    // checks the order and that nothing else was asked for.
    std::vector<std::string> calls;
};

// What one start call asked for, copied into strings so that later changes to the items or their
// records do not alter it. `paths` and `ratings` run in parallel, with one entry in each for every
// item.
struct StartedJob {
    MBBatchJobKind kind;
    View* parent;
    std::vector<std::string> paths;
    // The rating field of each item's record, for the metadata writes.
    std::vector<std::string> ratings;
};

// Starts no work, so files on disk stay as they were and a test sees just what the grid changed by
// itself.
class RecordingStarter : public MBBatchJobStarter {
public:
    void start(MBBatchJobKind kind, View* parent, MediaBrowserLibrary*, List& items) override
    {
        StartedJob job { kind, parent, {}, {} };
        for (int i = 0; i < items.length(); ++i) {
            // The cast is unchecked: every object in the list has to be a MediaBrowserFile.
            auto* item = static_cast<MediaBrowserFile*>(items.objectAtPosNoRetain(i));
            job.paths.push_back(item->url().asCString());
            MBMetadata* record = item->metadata();
            // Without a record the iterator is only value-initialised and must not be compared
            // with a map's end. The test of `record` that comes first in the condition below
            // prevents that.
            auto rating = record ? record->fields.find(StaticMetadata_IPTCXapRating) : decltype(record->fields.end()) {};
            // An item without a record and one whose record lacks the field both give an empty
            // string, which keeps the ratings aligned with the paths.
            job.ratings.push_back(
                record && rating != record->fields.end() ? MBMetadata::keyToString(rating->second).asCString() : "");
        }
        jobs.push_back(job);
    }
    void renameFile(RootView* root, MediaBrowserLibrary*, const String& path) override
    {
        renamed.push_back(path.asCString());
        renameRoot = root;
    }
    std::vector<StartedJob> jobs;
    std::vector<std::string> renamed;
    RootView* renameRoot { nullptr };
};

// Writes down the contextual menus it is given.
class MenuRecordingList : public ColumnListView {
public:
    void setContextualMenuItems(const std::vector<MenuItem>& items, PullDownMenuSkin skin) override
    {
        // Each call replaces the menu noted before, so after a loop over several menus the list
        // still holds the last one.
        menu = items;
        ColumnListView::setContextualMenuItems(items, skin);
    }
    std::vector<MenuItem> menu;
};

// Keeps the last step it was given; the history holds it.
class CapturingUndoManager : public UndoManager {
public:
    void addAction(UndoAction* action) override
    {
        // Only this line changes `last`. If the pointer is the same before and after a command,
        // the command recorded no step, which is how the trash tests use it.
        last = action;
        UndoManager::addAction(action);
    }
    UndoAction* last { nullptr };
};

// The real controller except for two operations, which are noted instead of carried out, so that
// no application is started for a file.
class RecordingGrid : public MBPreviewController {
public:
    using MBPreviewController::MBPreviewController;
    void openWithAppAtPath(String application) override { applications.push_back(application.asCString()); }
    void openOrRevealSelection(bool open) override { opened.push_back(open); }
    std::vector<std::string> applications;
    // True for a request to open the selection and false for one to reveal it: id -208 gives true
    // and -209 gives false.
    std::vector<bool> opened;
};

// root
//   Trips: a.jpg, b.jpg, c.jpg
//     Sub: b.jpg
//   Family: a.jpg, d.jpg
class GridCommandsTest : public testing::Test {
protected:
    // GLib reads the home and data folders once per process: the trash stays in the first.
    static TemporaryFolder& userHome()
    {
        // Built at the first call and kept until the process ends, so it outlives the `home`
        // folder that each test gets for itself.
        static TemporaryFolder folder;
        return folder;
    }
    static void SetUpTestSuite()
    {
        // Done once before the first test of the suite, because GLib would ignore a change made
        // after it had read the folders. Derived fixtures inherit this function and set the same
        // values again.
        setenv("HOME", userHome().path().c_str(), 1);
        setenv("XDG_DATA_HOME", (userHome() / "data").c_str(), 1);
    }
    // The trash is shared by the tests of one process, so an entry left by one test would satisfy
    // another test's check for the same name. a.jpg and the frames folder are each looked for in
    // one test.
    static std::string trashed(const std::string& name) { return std::string(g_get_user_data_dir()) + "/Trash/files/" + name; }

    void SetUp() override
    {
        setApplicationNames("Quillframe", "Tessaly");
        // Each test starts without the settings an earlier one left.
        std::filesystem::remove(Preferences::filePath().asCString());
        Preferences::init();
        MediaServer::cleanup();
        undoManager = new CapturingUndoManager;
        UndoManager::setCurrentUndoManager(undoManager);
        // The starter is a member of the fixture and is installed by address, so TearDown has to
        // uninstall it before the fixture is destroyed.
        MBBatchJobStarter::install(&starter);
        // The clipboard is global and could still hold what an earlier test copied. The copy test
        // relies on finding it empty.
        Clipboard::setClip(nullptr, ClipboardFromProgram);
        std::filesystem::create_directories(home / "m");
        // The files hold their own names as text and are no pictures. That is enough for tests
        // that ask whether a file exists; the fixtures that write metadata replace them with real
        // images.
        for (const char* name : { "a.jpg", "b.jpg", "c.jpg", "d.jpg" })
            writeText(home / ("m/" + std::string(name)), name);
        catalogue = newCatalogue("Fixture");
        catalogue->setLoadState(LibraryLoaded);
        MediaBrowserLibrary::setCurrentLibrary(catalogue);
        MediaBrowserGroup* root = catalogue->rootGroup();
        // a.jpg and b.jpg each sit in two of these groups, so a removal that stopped at the group
        // on show would be noticed.
        trips = addGroup(catalogue, root, "Trips", { path("a.jpg"), path("b.jpg"), path("c.jpg") });
        sub = addGroup(catalogue, trips, "Sub", { path("b.jpg") });
        family = addGroup(catalogue, root, "Family", { path("a.jpg"), path("d.jpg") });
        sources.level = root;
        sources.listed = root->subgroups;
        // Row 0 of `listed` is Trips, so unless a test changes the rows, the grid shows a, b and c
        // at indices 0, 1 and 2.
        sources.rows = { 0 };

        window = new RootView;
        // The fixture's own reference, given back in TearDown. It keeps the window alive for the
        // comparisons with a job's parent and a dialog's parent view.
        window->retain();
        window->setFrame({ 0, 0, 800, 600 });
        sources.root = window;
        scroll = new ScrollView;
        scroll->link(window);
        scroll->setFrame({ 0, 0, 400, 300 });
        list = new MenuRecordingList;
        list->link(scroll);
        list->setColumnListSource(&grid);
        list->setFrame({ 1, 1, 401, 301 });
        list->setRowsHeight(40);
        grid.setListView(list);
        grid.setScrollView(scroll);
        // The tests select by index, so the order has to be fixed: sorted by name, index 0 is
        // a.jpg.
        grid.setSortMode(SortByName);
        // The grid gathers its items before the list calibrates itself over them. A test that
        // changes `sources.rows` repeats both calls in this order, or the list would go on with
        // the earlier rows.
        grid.calibrate(false, false);
        list->calibrate();
    }
    void TearDown() override
    {
        // The keywords panel was given the grid, the sources and a view in the window, so it goes
        // before them. The sources drop their pointer to it first, so that nothing reaches a
        // destroyed panel.
        sources.keywords = nullptr;
        keywordsPanel.reset();
        MBBatchJobStarter::install(nullptr);
        Clipboard::setClip(nullptr, ClipboardFromProgram);
        // The grid is a member and outlives the window, so it has to let go of the list and the
        // scroll view before the window is released.
        grid.setListView(nullptr);
        grid.setScrollView(nullptr);
        window->release();
        // The catalogue stops being the current library before it is terminated and released, so
        // that the global does not go on naming it.
        MediaBrowserLibrary::setCurrentLibrary(nullptr);
        UndoManager::setCurrentUndoManager(nullptr);
        catalogue->terminate();
        catalogue->release();
        Preferences::cleanup();
    }

    // Keeps the string in `paths` and hands out its characters. SetUp calls this several times
    // within one expression, and the earlier pointers must survive the later calls: a std::list
    // does not move its elements as it grows, while a vector would.
    const char* path(const std::string& name)
    {
        paths.push_back(home / ("m/" + name));
        return paths.back().c_str();
    }
    // Joins the names in display order, without extensions, such as "a b c". The grid's lock is
    // held across the loop because displayFiles belongs to the grid.
    std::string shown()
    {
        std::string names;
        grid.lock();
        for (MediaBrowserFile* item : grid.displayFiles())
            names.append(names.empty() ? "" : " ").append(item->displayName().asCString());
        grid.unlock();
        return names;
    }
    // Reads the group itself and not the grid, so it also covers groups that are not on show and
    // items the grid hides.
    static std::string names(MediaBrowserGroup* group)
    {
        std::string text;
        for (auto& [urlID, item] : group->files())
            text.append(text.empty() ? "" : " ").append(item->displayName().asCString());
        return text;
    }
    void select(std::set<int> indices) { list->setMultiSelection(indices); }
    // Also expects the grid to claim the id, so it suits only ids the grid answers for. An id it
    // leaves alone has to be checked through notifyUpdateMenuItem directly.
    bool enabled(int id)
    {
        MenuItem item(id, String("x"), false, 0, 0, orvel_LanguageAny);
        EXPECT_TRUE(grid.notifyUpdateMenuItem(nullptr, -1, &item, false)) << id;
        return item.enabled;
    }
    UndoAction* lastStep() { return undoManager->last; }
    // An empty name means that no step has been recorded yet.
    std::string lastStepName()
    {
        UndoAction* step = lastStep();
        return step ? step->name().asCString() : "";
    }
    void undo()
    {
        // The getter hands out a reference, which has to be given back once the step has been
        // undone.
        UndoManager* manager = UndoManager::currentUndoManager();
        manager->undo();
        manager->release();
    }
    MediaBrowserFile* item(const std::string& name) { return itemOf(catalogue, path(name)); }
    // The keywords panel beside the grid, with the thesaurus given in its tab form: the grid's
    // drops and pastes of keywords go to it.
    MBBrowserKeywordsController& showKeywordsPanel(const char* thesaurus)
    {
        // A leading tab makes a word the child of the one above it: "Travel\n\tSea\nMountain\n"
        // gives Travel with the child Sea, and Mountain beside Travel.
        TextData text(thesaurus);
        MBThesaurus::defaultThesaurus()->tabDeserializeFromStream(text, false);
        auto* panelView = new View;
        panelView->setFrame({ 400, 0, 800, 600 });
        panelView->link(window);
        keywordsPanel = std::make_unique<MBBrowserKeywordsController>(nullptr, panelView, &grid, &sources);
        // The sources are what leads the grid to the panel, so without this line the panel would
        // exist but get no drops or pastes.
        sources.keywords = keywordsPanel.get();
        return *keywordsPanel;
    }

    TemporaryFolder home;
    CapturingUndoManager* undoManager { nullptr };
    // Grows with each call of path() and is not cleared during a test, so pointers handed out
    // earlier stay valid until the fixture goes.
    std::list<std::string> paths;
    MediaBrowserLibrary* catalogue { nullptr };
    MediaBrowserGroup* trips { nullptr };
    MediaBrowserGroup* sub { nullptr };
    MediaBrowserGroup* family { nullptr };
    RecordingSources sources;
    RecordingStarter starter;
    // Takes the address of `sources`, which therefore has to be declared before it. Members are
    // destroyed in reverse order, so the grid also goes first.
    RecordingGrid grid { &sources };
    RootView* window { nullptr };
    ScrollView* scroll { nullptr };
    MenuRecordingList* list { nullptr };
    std::unique_ptr<MBBrowserKeywordsController> keywordsPanel;
};

// Separators count as entries with the id 0, so a comparison of ids covers the grouping of a menu
// too.
std::vector<int> idsOf(const std::vector<MenuItem>& items)
{
    std::vector<int> ids;
    for (const MenuItem& item : items)
        ids.push_back(item.menuID);
    return ids;
}

// The menu depends on where the pointer is, how many files are selected and whether applications
// are configured. With the pointer on no row, index -1, just two entries appear whatever is
// selected; on a row, the head varies and the tail stays the same.
TEST_F(GridCommandsTest, ContextualMenuFollowsThePointerAndTheSelection)
{
    // The tail shared by every menu opened on a row. A 0 is a separator.
    const std::vector<int> common = { 0, -101, -100, -105, -227, 0, -103, -104, 0, -207, 0, -200, 0, -202, -230,
        -249, -204, -231, -239, 0, -210, -211, -212, -213, -214, -235, 0, -233, -236, 0, -215, -216, -217, -218,
        -219, -232, 0, -229 };
    // `head` is taken by value, so each case gets a list of its own and `common` stays unchanged.
    auto with = [&](std::vector<int> head) {
        head.insert(head.end(), common.begin(), common.end());
        return head;
    };
    auto* applications = new List;
    applications->add(new String("/usr/share/applications/Photo Tool.desktop"));
    applications->add(new String("gimp"));
    // With one file selected the head also holds -209 and -228. The last case has the pointer on
    // row 1 while rows 0 and 2 are selected, and still gets the menu for several files: the count
    // of the selection decides, not the row.
    struct Case {
        int index;
        std::set<int> selection;
        bool openWith;
        std::vector<int> ids;
    } cases[] = {
        { -1, { 0 }, false, { -103, -104 } },
        { 0, { 0 }, false, with({ -208, -209, -228 }) },
        { 0, { 0, 1 }, false, with({ -208 }) },
        { -1, { 0 }, true, { -103, -104 } },
        { 1, { 1 }, true, with({ -208, 1000000, 1000001, 0, -209, -228 }) },
        { 1, { 0, 2 }, true, with({ -208, 1000000, 1000001, 0 }) },
    };
    for (const Case& c : cases) {
        // Once set, the preference stays set for the rest of the loop, so the two row cases
        // without applications have to come before the ones that have them.
        if (c.openWith)
            Preferences::setObject(String("MBApplicationLinkSupport"), applications);
        select(c.selection);
        grid.notifyContextualMenuWillBegin(list, c.index);
        EXPECT_EQ(idsOf(list->menu), c.ids) << c.index << " " << c.selection.size();
        for (const MenuItem& item : list->menu) {
            EXPECT_EQ(item.isSeparator(), item.menuID == 0);
            EXPECT_FALSE(item.checked);
            EXPECT_EQ(item.key, 0);
            EXPECT_EQ(item.modifiers, 0);
        }
    }
    // The list still holds the menu of the last case. Folder and ".desktop" are dropped from an
    // entry's title, while a bare name such as "gimp" is used as it is.
    EXPECT_EQ(std::string(list->menu[1].titles[0].asCString()), "Open With Photo Tool");
    EXPECT_EQ(std::string(list->menu[2].titles[0].asCString()), "Open With gimp");
    // The last case's head takes the indices 0 to 3, so index 24 is entry 20 of `common`, the id
    // -210.
    EXPECT_EQ(std::string(list->menu[24].titles[0].asCString()), "<*>");
}

// `one` is the expected state of commands that need exactly one file and `any` that of commands
// that need at least one. Full screen disables both groups, even with a file selected.
TEST_F(GridCommandsTest, CommandsAreEnabledByTheSelectedCountOutsideFullScreen)
{
    struct Case {
        std::set<int> selection;
        bool fullScreen;
        bool one;
        bool any;
    } cases[] = {
        { {}, false, false, false },
        { { 1 }, false, true, true },
        { { 0, 2 }, false, false, true },
        { { 1 }, true, false, false },
    };
    for (const Case& c : cases) {
        select(c.selection);
        sources.fullScreen = c.fullScreen;
        // These work on a single file, so two selected files disable them just as none does.
        for (int id : { -209, -228, -251 })
            EXPECT_EQ(enabled(id), c.one) << id << " " << c.selection.size();
        // 1000000 and 1999999 are the two ends of the range of ids for opening with an
        // application. The values just outside it, 999999 and 2000000, appear below among the ids
        // the grid does not answer for.
        for (int id : { -200, -202, -204, -207, -208, -210, -214, -215, -219, -227, -229, -230, -231, -232, -233, -235,
                 -236, -238, -239, -249, 1000000, 1999999 })
            EXPECT_EQ(enabled(id), c.any) << id << " " << c.selection.size();
    }
    // Ids the grid does not answer for are left alone, edit commands included.
    for (int id : { -250, -248, -237, -234, -226, -220, -206, -205, -203, -201, -199, -252, -100, -105, 999999,
             2000000 }) {
        MenuItem item(id, String("x"), false, 0, 0, orvel_LanguageAny);
        // Cleared by hand, so that a grid which touched an item it does not answer for would show
        // up as an enabled one.
        item.enabled = false;
        EXPECT_FALSE(grid.notifyUpdateMenuItem(list, 0, &item, true)) << id;
        EXPECT_FALSE(item.enabled) << id;
        EXPECT_FALSE(grid.notifyHandleMenuMessage(list, 0, id, true)) << id;
    }
}

// Checks that a command on several files makes one step and one job, and that an undo takes back
// the last step alone.
TEST_F(GridCommandsTest, RatingAndRejectionCommandsRecordOneStepEach)
{
    EXPECT_EQ(shown(), "a b c");
    select({ 0, 1 });
    // Id -212 stands for three stars, whichever place the command comes from: here there is no
    // list and no row.
    EXPECT_TRUE(grid.notifyHandleMenuMessage(nullptr, -1, -212, false));
    EXPECT_EQ(item("a.jpg")->rate, 3);
    EXPECT_EQ(item("b.jpg")->rate, 3);
    EXPECT_EQ(lastStepName(), tableText(463).asCString());
    // The written ratings reach the store's records and the writer, for the files that changed.
    ASSERT_EQ(starter.jobs.size(), 1u);
    EXPECT_EQ(starter.jobs[0].kind, MBBatchJobKind::WriteMetadata);
    EXPECT_EQ(starter.jobs[0].parent, window);
    // The recorder reads the ratings while the job is being started, so these values also prove
    // that the records were changed before the writer was called.
    EXPECT_EQ(starter.jobs[0].ratings, (std::vector<std::string> { "3", "3" }));

    select({ 1 });
    EXPECT_TRUE(grid.notifyHandleMenuMessage(list, 1, -233, true));
    // Rejection is stored as the rating -1 and so replaces the three stars, which the undo below
    // has to bring back.
    EXPECT_EQ(item("b.jpg")->rate, -1);
    // Hidden rejected items leave the grid at once.
    EXPECT_EQ(shown(), "a c");
    undo();
    // Back to 3 and not to no rating: the first command's step is still in force.
    EXPECT_EQ(item("b.jpg")->rate, 3);
    EXPECT_EQ(shown(), "a b c");

    // c.jpg is at index 2 again only because the undo brought b.jpg back; while b.jpg was hidden,
    // c.jpg was at index 1.
    select({ 2 });
    EXPECT_TRUE(grid.notifyHandleMenuMessage(nullptr, -1, -215, false));
    EXPECT_EQ(item("c.jpg")->orientation, 1);
    EXPECT_EQ(lastStepName(), tableText(464).asCString());
}

// Removing from the catalogue reaches groups that are not on show, and the undo must put every
// file back into each group it came from.
TEST_F(GridCommandsTest, RemoveFromCatalogTakesItemsOutOfEveryGroupWithUndo)
{
    select({ 0, 1 });
    EXPECT_TRUE(grid.notifyHandleMenuMessage(list, 0, -227, true));
    EXPECT_EQ(names(trips), "c");
    EXPECT_EQ(names(sub), "");
    EXPECT_EQ(names(family), "d");
    EXPECT_EQ(shown(), "c");
    UndoAction* step = lastStep();
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(std::string(step->name().asCString()), tableText(416).asCString());
    EXPECT_EQ(step->kind, 1);
    // object() hands out a counted reference, as the lookups in the dictionary do, hence the three
    // releases once the record has been checked.
    auto* record = static_cast<Dictionary*>(step->object());
    ASSERT_NE(record, nullptr);
    Object* removed = record->object("filesRemoved");
    Object* library = record->object("library");
    EXPECT_EQ(library, catalogue);
    ASSERT_NE(removed, nullptr);
    // a and b leave the root and Trips, b leaves Sub, a leaves Family.
    EXPECT_EQ(static_cast<List*>(removed)->length(), 6);
    removed->release();
    library->release();
    record->release();

    undo();
    EXPECT_EQ(names(trips), "a b c");
    EXPECT_EQ(names(sub), "b");
    EXPECT_EQ(names(family), "a d");
}

// Each of these commands must start exactly one job of its kind, with the selected files and the
// window as parent.
TEST_F(GridCommandsTest, BatchCommandsStartTheirJobsWithTheSelectionInTheWorkingArea)
{
    struct Case {
        int id;
        std::set<int> selection;
        MBBatchJobKind kind;
        size_t count;
    } cases[] = {
        { -202, { 0, 2 }, MBBatchJobKind::Copy, 2 },
        { -230, { 1 }, MBBatchJobKind::Move, 1 },
        { -231, { 0, 1, 2 }, MBBatchJobKind::SearchMissingFiles, 3 },
        { -249, { 2 }, MBBatchJobKind::Convert, 1 },
        { -204, { 0, 1 }, MBBatchJobKind::Rename, 2 },
    };
    for (const Case& c : cases) {
        // Cleared for each case, so that a count of 1 speaks for this command alone.
        starter.jobs.clear();
        select(c.selection);
        EXPECT_TRUE(grid.notifyHandleMenuMessage(nullptr, -1, c.id, false));
        ASSERT_EQ(starter.jobs.size(), 1u) << c.id;
        EXPECT_EQ(starter.jobs[0].kind, c.kind) << c.id;
        EXPECT_EQ(starter.jobs[0].parent, window) << c.id;
        EXPECT_EQ(starter.jobs[0].paths.size(), c.count) << c.id;
    }
    // The jobs left over are those of the last case, the renaming of rows 0 and 1, so the paths
    // also show that the selection's order is kept.
    EXPECT_EQ(starter.jobs[0].paths, (std::vector<std::string> { home / "m/a.jpg", home / "m/b.jpg" }));

    // One file gets the dialog that renames one file; none gets nothing, and still answers.
    starter.jobs.clear();
    select({ 2 });
    EXPECT_TRUE(grid.notifyHandleMenuMessage(nullptr, -1, -204, false));
    EXPECT_EQ(starter.renamed, (std::vector<std::string> { home / "m/c.jpg" }));
    EXPECT_EQ(starter.renameRoot, window);
    // With nothing selected the commands still return true, which means the id was handled, but
    // neither a job nor a dialog follows.
    select({});
    for (int id : { -204, -202 })
        EXPECT_TRUE(grid.notifyHandleMenuMessage(nullptr, -1, id, false));
    EXPECT_TRUE(starter.jobs.empty());
    EXPECT_EQ(starter.renamed.size(), 1u);
}

// Covers the commands that lead out of the grid: opening with an application, opening or
// revealing, making a group and looking for similar files.
TEST_F(GridCommandsTest, OpenWithAndTheOtherCommandsReachTheirOperations)
{
    auto* applications = new List;
    applications->add(new String("/opt/viewer"));
    applications->add(new String("/usr/share/applications/editor.desktop"));
    Preferences::setObject(String("MBApplicationLinkSupport"), applications);
    select({ 0, 1, 2 });
    // The id less 1000000 is the position in the list of applications, so 1000001 picks the second
    // entry. 1000007 lies beyond the two entries: it is answered, but no application is asked for.
    EXPECT_TRUE(grid.notifyHandleMenuMessage(list, 0, 1000001, true));
    EXPECT_TRUE(grid.notifyHandleMenuMessage(list, 0, 1000007, true));
    EXPECT_EQ(grid.applications, (std::vector<std::string> { "/usr/share/applications/editor.desktop" }));

    EXPECT_TRUE(grid.notifyHandleMenuMessage(nullptr, -1, -208, false));
    EXPECT_TRUE(grid.notifyHandleMenuMessage(nullptr, -1, -209, false));
    EXPECT_EQ(grid.opened, (std::vector<bool> { true, false }));

    EXPECT_TRUE(grid.notifyHandleMenuMessage(nullptr, -1, -200, false));
    // Values given by hand, since the file on disk is plain text. They have to come back unchanged
    // in the note about similar files.
    item("b.jpg")->mediaType = 0;
    item("b.jpg")->setVideoCodec(String("jpeg"));
    item("b.jpg")->fileSize = 42;
    select({ 1 });
    EXPECT_TRUE(grid.notifyHandleMenuMessage(nullptr, -1, -228, false));
    EXPECT_EQ(sources.calls, (std::vector<std::string> { "newGroup:3", "similar:0:jpeg:42" }));
}

// A move by dragging takes the files out of the folders that were selected when the drag began,
// using the step that the drop target supplies.
TEST_F(GridCommandsTest, DragMoveTakesItemsOutOfTheGroupsTheDragStartedFrom)
{
    // With both folders selected, a.jpg is in each of them but is shown once.
    sources.rows = { 0, 1 };
    grid.calibrate(false, false);
    list->calibrate();
    EXPECT_EQ(shown(), "a b c d");
    select({ 0, 1 });
    grid.notifyDragWillStart(list);
    ASSERT_TRUE(grid.dragInProgress());
    // Sub is not a source, since it was not selected itself. Even so b.jpg leaves it below,
    // because it lies under Trips.
    EXPECT_EQ(grid.dragSourceGroups(), (std::vector<MediaBrowserGroup*> { trips, family }));
    EXPECT_EQ(grid.dragSelectedURLIDs().size(), 2u);

    // The drop target's own step receives the record.
    auto* step = new UndoAction("_MediaLibrary_", String("Drop"), 7, new Dictionary);
    // An extra reference, so that the step can still be looked at and undone at the end of the
    // test, whatever becomes of the first one.
    step->retain();
    UndoAction* undo = step;
    // The step is handed over by address, so that the grid writes the removed files into it. The
    // checks below read them from this very step.
    grid.objectsDeleteSelection(list, &undo);
    grid.notifyDragDidEnd(list, false);
    EXPECT_FALSE(grid.dragInProgress());
    EXPECT_EQ(names(trips), "c");
    EXPECT_EQ(names(sub), "");
    EXPECT_EQ(names(family), "d");
    EXPECT_EQ(shown(), "c d");
    auto* record = static_cast<Dictionary*>(step->object());
    auto* removed = static_cast<List*>(record->object("filesRemoved"));
    ASSERT_NE(removed, nullptr);
    // a.jpg leaves Trips and Family, b.jpg leaves Trips and Sub, which makes four. Removal from
    // the catalogue gives six for the same files, because there they leave the root as well.
    EXPECT_EQ(removed->length(), 4);
    removed->release();
    record->release();

    // The folders panel's undo hands the record to the grid.
    grid.processUndoFileRemoved(true, step);
    EXPECT_EQ(names(trips), "a b c");
    EXPECT_EQ(names(family), "a d");
    step->release();
}

// An aborted drag must restore the items, the selection and the folder panel as they were at its
// start, even if the grid was rebuilt in between.
TEST_F(GridCommandsTest, AbortedDragPutsTheBrowserBackAsItWas)
{
    select({ 2 });
    grid.notifyDragWillStart(list);
    // Something rebuilt the grid while the drag went on.
    sources.rows = { 1 };
    grid.calibrate(false, false);
    list->calibrate();
    EXPECT_EQ(shown(), "a d");
    // The second argument says that the drag was aborted; the move test above passes false here.
    grid.notifyDragDidEnd(list, true);
    // `sources.rows` is still { 1 }, as the recorder does not apply what it is told. The three
    // files can thus only come from what the grid kept when the drag began.
    EXPECT_EQ(shown(), "a b c");
    std::set<int> selection;
    list->getMultiSelection(selection);
    EXPECT_EQ(selection, (std::set<int> { 2 }));
    // The level has to be set before the rows, because rows are positions within the level that is
    // on show.
    EXPECT_EQ(sources.calls,
        (std::vector<std::string> { "level:" + RecordingSources::name(catalogue->rootGroup()), "rows:1" }));
    EXPECT_EQ(names(trips), "a b c");
    EXPECT_TRUE(grid.dragSourceGroups().empty());
}

// What is copied are copies of the items, and the grid does not take those back: its paste accepts
// keywords and nothing else that is tried here.
TEST_F(GridCommandsTest, CopyPutsItemCopiesOnTheClipboardAndOnlyKeywordsArePasted)
{
    // Filled with other types beforehand, to show that the call replaces the contents instead of
    // adding to them.
    std::vector<ObjectTypeID> types { 1, 2 };
    grid.dragObjectTypes(types);
    EXPECT_EQ(types, (std::vector<ObjectTypeID> { MediaBrowserFile::classTypeAsID() }));
    EXPECT_TRUE(grid.supportClipboardCopy(list));

    // With an empty selection the clipboard is left as it was, so no empty list is put there.
    select({});
    grid.objectsCopySelection(list);
    EXPECT_EQ(Clipboard::currentClip(nullptr), nullptr);
    select({ 0, 2 });
    grid.objectsCopySelection(list);
    // Starts with a value that differs from the expected one, so that the check below fails if the
    // call does not fill it in.
    ClipboardSourceInfo info = -1;
    Object* clip = Clipboard::currentClip(&info);
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(info, ClipboardFromProgram);
    // Checked before the cast that follows, which does no checking of its own.
    ASSERT_EQ(clip->typeAsID(), List::classTypeAsID());
    auto* copies = static_cast<List*>(clip);
    ASSERT_EQ(copies->length(), 2);
    auto* first = static_cast<MediaBrowserFile*>(copies->objectAtPosNoRetain(0));
    // A different object with the same URL, so later changes to the catalogue's item do not reach
    // the clipboard.
    EXPECT_NE(first, item("a.jpg"));
    EXPECT_EQ(first->url(), item("a.jpg")->url());
    EXPECT_NE(first->metadataSourceDescriptor(), nullptr);
    EXPECT_EQ(static_cast<MediaBrowserFile*>(copies->objectAtPosNoRetain(1))->url(), item("c.jpg")->url());
    clip->release();
    EXPECT_FALSE(grid.canPasteCurrentClipboard(list));

    auto* keywords = new List;
    keywords->add(new MBThesaurusEntry(String("Sea"), nullptr));
    Clipboard::setClip(keywords, ClipboardFromProgram);
    EXPECT_TRUE(grid.canPasteCurrentClipboard(list));
    Clipboard::setClip(new String("text"), ClipboardFromProgram);
    EXPECT_FALSE(grid.canPasteCurrentClipboard(list));
}

// A folder of frames, a folder of anything, and the places that never go.
TEST_F(GridCommandsTest, TrashRefusesWhatIsNoFileOrSequenceFolder)
{
    std::string frames = home / "frames";
    std::filesystem::create_directories(frames);
    // The upper-case extension and the hidden file are there to show that neither spoils a folder
    // of frames.
    for (const char* name : { "f001.png", "f002.PNG", ".hidden" })
        writeText(frames + "/" + name, "x");
    std::string mixed = home / "mixed";
    // A folder inside is enough for refusal, although the only file beside it is a frame.
    std::filesystem::create_directories(mixed + "/inner");
    writeText(mixed + "/f001.png", "x");
    std::string kinds = home / "kinds";
    std::filesystem::create_directories(kinds);
    writeText(kinds + "/f001.png", "x");
    writeText(kinds + "/notes.txt", "x");
    std::filesystem::create_symlink(home / "m", home / "linkToFolder");
    // Mounting may not be possible where the tests run. The case of a volume's top folder is then
    // left out and the others still count.
    bool mounted = home.mountSmallFileSystem("volume", "64k");
    if (mounted)
        writeText(home / "volume/f001.png", "x");

    using R = MBMoveToTrash::Refusal;
    // The last path element "(* IMAGE SEQUENCE)" addresses the folder above it as one item.
    // `frames` passes with it and is refused without it, so a plain folder path cannot send a
    // whole folder to the trash.
    struct Case {
        std::string url;
        R refusal;
    } cases[] = {
        { home / "m/a.jpg", R::None },
        { home / "m/none.jpg", R::Missing },
        { "relative/a.jpg", R::Missing },
        { frames + "/(* IMAGE SEQUENCE)", R::None },
        { frames, R::NotASequenceFolder },
        { mixed + "/(* IMAGE SEQUENCE)", R::NotASequenceFolder },
        { kinds + "/(* IMAGE SEQUENCE)", R::NotASequenceFolder },
        { home / "m", R::NotASequenceFolder },
        { userHome().path() + "/(* IMAGE SEQUENCE)", R::ProtectedFolder },
        { userHome().path() + "/", R::ProtectedFolder },
        { "/(* IMAGE SEQUENCE)", R::ProtectedFolder },
        { "/proc/(* IMAGE SEQUENCE)", R::ProtectedFolder },
        // The link itself goes, never the folder it names.
        { home / "linkToFolder", R::None },
    };
    for (const Case& c : cases)
        EXPECT_EQ(MBMoveToTrash::refusalFor(String(c.url.c_str())), c.refusal) << c.url;
    if (mounted) {
        EXPECT_EQ(MBMoveToTrash::refusalFor(String((home / "volume/(* IMAGE SEQUENCE)").c_str())), R::ProtectedFolder);
    }
}

// Looks through the direct children of the dialog's content alone. The result is null both when no
// view has the tag and when the first one that has it is no button.
Button* buttonTagged(FloatingView* dialog, int tag)
{
    for (View* view : dialog->contentView->subViews()) {
        if (view->tag() == tag)
            return dynamic_cast<Button*>(view);
    }
    return nullptr;
}

// Returns null once the dialog has left the root, which is how the tests see that it was closed.
// If there were several, the last one would be returned.
MBMoveToTrashDialog* openDialog(RootView* root)
{
    MBMoveToTrashDialog* found = nullptr;
    for (View* view : root->subViews()) {
        if (auto* dialog = dynamic_cast<MBMoveToTrashDialog*>(view))
            found = dialog;
    }
    return found;
}

// Sends the message that the button's handler gets when its value changes. The handler may close
// the dialog, so neither the button nor the dialog may be used afterwards; the tests look the
// dialog up anew.
void press(Button* button)
{
    ControlMessage message(ControlValueChanged, button);
    button->messageHandler->handle(&message);
}

// One file can go and one cannot. The trashed file leaves the catalogue, the other stays listed,
// and a report follows.
TEST_F(GridCommandsTest, MoveToTrashAsksWithTheCountAndRemovesOnlyWhatWent)
{
    // b.jpg is a folder in the way of its item: it stays, listed, and in the catalogue.
    std::filesystem::remove(home / "m/b.jpg");
    std::filesystem::create_directories(home / "m/b.jpg/inner");
    // The selection survives the cancelled question, so the second command further down works on
    // the same two files.
    select({ 0, 1 });
    EXPECT_TRUE(grid.notifyHandleMenuMessage(list, 0, -239, true));
    MBMoveToTrashDialog* question = openDialog(window);
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->superView(), window);
    // Nothing moves before the answer; Cancel keeps everything.
    EXPECT_TRUE(std::filesystem::exists(home / "m/a.jpg"));
    press(buttonTagged(question, MBMoveToTrashDialog::cancelTag));
    EXPECT_EQ(openDialog(window), nullptr);
    EXPECT_TRUE(std::filesystem::exists(home / "m/a.jpg"));
    EXPECT_EQ(names(trips), "a b c");

    // Taken after the cancelled attempt, to show that a completed move to the trash records no
    // step either.
    UndoAction* before = lastStep();
    EXPECT_TRUE(grid.notifyHandleMenuMessage(list, 0, -239, true));
    question = openDialog(window);
    ASSERT_NE(question, nullptr);
    press(buttonTagged(question, MBMoveToTrashDialog::trashTag));
    EXPECT_FALSE(std::filesystem::exists(home / "m/a.jpg"));
    EXPECT_TRUE(std::filesystem::exists(trashed("a.jpg")));
    EXPECT_TRUE(std::filesystem::exists(home / "m/b.jpg/inner"));
    EXPECT_EQ(names(trips), "b c");
    // a.jpg leaves Family as well, although the command was given while Trips was on show.
    EXPECT_EQ(names(family), "d");
    EXPECT_EQ(lastStep(), before);
    // This is a new dialog and not the question: it has an OK button and comes up because b.jpg
    // could not be moved.
    MBMoveToTrashDialog* report = openDialog(window);
    ASSERT_NE(report, nullptr);
    EXPECT_NE(buttonTagged(report, MBMoveToTrashDialog::okTag), nullptr);
    press(buttonTagged(report, MBMoveToTrashDialog::okTag));
    EXPECT_EQ(openDialog(window), nullptr);
    EXPECT_EQ(std::string(MBMoveToTrashDialog::questionText(2).asCString()),
        "2 files will be moved to the Trash and removed from the catalog.");
}

// A sequence is one item in the catalogue but a whole folder on disk, and moving it to the trash
// has to take the folder with its frames.
TEST_F(GridCommandsTest, MoveToTrashOfAnImageSequenceTrashesItsFolder)
{
    std::string frames = home / "m/frames";
    std::filesystem::create_directories(frames);
    for (const char* name : { "f001.png", "f002.png" })
        writeText(frames + "/" + name, name);
    std::string sequence = frames + "/(* IMAGE SEQUENCE)";
    MediaBrowserGroup* clips = addGroup(catalogue, catalogue->rootGroup(), "Clips", { sequence.c_str() });
    // `listed` is a copy made in SetUp, so it has to be taken again before row 2 can mean the new
    // group.
    sources.listed = catalogue->rootGroup()->subgroups;
    sources.rows = { 2 };
    grid.calibrate(false, false);
    list->calibrate();
    // The item is shown under the name of its folder, not under the marker that ends its URL.
    ASSERT_EQ(shown(), "frames");
    UndoAction* before = lastStep();
    select({ 0 });
    EXPECT_TRUE(grid.notifyHandleMenuMessage(nullptr, -1, -239, false));
    MBMoveToTrashDialog* question = openDialog(window);
    ASSERT_NE(question, nullptr);
    press(buttonTagged(question, MBMoveToTrashDialog::trashTag));
    EXPECT_FALSE(std::filesystem::exists(frames));
    EXPECT_TRUE(std::filesystem::exists(trashed("frames/f001.png")));
    EXPECT_EQ(names(clips), "");
    EXPECT_EQ(openDialog(window), nullptr) << "nothing failed";
    EXPECT_EQ(lastStep(), before);
}

} // namespace

namespace {

// The keywords are thesaurus keys. Turning them into words and sorting these gives a text that
// does not depend on the order or the values of the keys. The item must have a record, since the
// result is used without a check.
std::string keywordsOf(MediaBrowserFile* item)
{
    std::string text;
    std::set<String, StringLess> words;
    for (int key : item->getFileMetadata()->keywords)
        words.insert(MBThesaurus::keyToString(key));
    for (const String& word : words)
        text += (text.empty() ? "" : ",") + word.asCString();
    return text;
}

TEST_F(GridCommandsTest, KeywordsDroppedOrPastedOnTheGridGoToTheSelectedFilesAndIntoThem)
{
    showKeywordsPanel("Travel\n\tSea\nMountain\n");
    // Gives both files an empty record, so that the words found afterwards can only come from the
    // drop and the paste.
    for (const char* name : { "a.jpg", "c.jpg" })
        item(name)->setMetadata(new MBMetadata);

    select({ 0, 2 });
    MBThesaurusEntry* sea = childNamed(childNamed(MBThesaurus::defaultThesaurus()->root(), "Travel"), "Sea");
    ASSERT_NE(sea, nullptr);
    // The drop lands on row 0, yet the word goes to both selected files. Giving "Sea" also gives
    // its parent "Travel".
    grid.objectsDropped(list, 0, { sea }, 2, nullptr);
    EXPECT_EQ(keywordsOf(item("a.jpg")), "Sea,Travel");
    EXPECT_EQ(keywordsOf(item("c.jpg")), "Sea,Travel");
    ASSERT_EQ(starter.jobs.size(), 1u);
    EXPECT_EQ(starter.jobs[0].kind, MBBatchJobKind::WriteMetadata);
    EXPECT_EQ(starter.jobs[0].paths, (std::vector<std::string> { home / "m/a.jpg", home / "m/c.jpg" }));

    auto* clip = new List;
    clip->add(childNamed(MBThesaurus::defaultThesaurus()->root(), "Mountain"));
    Clipboard::setClip(clip, ClipboardFromProgram);
    // Only c.jpg is selected now, so "Mountain" must not reach a.jpg, which was part of the drop.
    select({ 2 });
    ASSERT_TRUE(grid.canPasteCurrentClipboard(list));
    grid.objectsPaste(list);
    EXPECT_EQ(keywordsOf(item("c.jpg")), "Mountain,Sea,Travel");
    EXPECT_EQ(keywordsOf(item("a.jpg")), "Sea,Travel");
    // The paste starts a write of its own, so the two edits make two jobs.
    EXPECT_EQ(starter.jobs.size(), 2u);
}

// Reads the file itself and not the catalogue or the store. An empty string means that it holds no
// rating, which differs from a rating of "0".
std::string ratingInFile(const std::string& path)
{
    std::vector<PreviewMetadata> entries;
    XMPManager::extractToPreviewMetadata(String(path.c_str()), entries);
    for (const PreviewMetadata& entry : entries)
        if (entry.id == StaticMetadata_IPTCXapRating)
            return entry.value.asCString();
    return "";
}

// a.jpg, b.jpg and c.jpg are upright pictures with one star, as the store last read them; the
// store holds back its reads but a.jpg's, and the real writer writes the files.
class HeldBackReadsTest : public GridCommandsTest {
protected:
    void SetUp() override
    {
        GridCommandsTest::SetUp();
        // Comes after the base has been set up, so that its TearDown finds everything it takes
        // apart even if a program is lacking.
        REQUIRE_PREREQUISITE(haveProgram("convert"), "ImageMagick's convert");
        REQUIRE_PREREQUISITE(haveProgram("exiftool"), "exiftool");
        XMPManager::init();
        // The list of failures is global, so one left by an earlier test would be taken for a
        // failure of this one.
        MetadataWriteFailures::clear();
        for (const std::string& name : names)
            makeFile(name);
        std::filesystem::create_directories(storeFolder);
        {
            Broadcaster announcements;
            // Plays the part of an earlier run: it writes the records on this thread and ends with
            // the block, before the store under test is opened on the same folder.
            MBMetadataDatabaseStream earlier(String(storeFolder.c_str()), 0, &announcements,
                MBMetadataDatabaseStream::Threading::CallersThread);
            for (const std::string& name : names) {
                auto* record = new MBMetadata;
                for (const auto& [field, value] : earlierFields(name))
                    record->fields[field] = MBMetadata::stringToKey(String(value.c_str()));
                // The keywords of a record are derived from its text fields, which were filled
                // directly just above, so they have to be built from them before the record is
                // stored.
                record->rebuildKeywordsFromTexts();
                earlier.setMetadataForURL(item(name)->urlID(), item(name)->url(), record);
            }
        }
        EditsJournal::open(String(journalFolder.c_str()));
        store = new HeldBackStore(storeFolder);
        // From here on the real writer changes the files, and `starter.jobs` no longer tells
        // anything in these fixtures.
        MBBatchJobStarter::install(&writer);
        for (const std::string& name : names) {
            item(name)->mediaType = MediaTypeImage;
            // Matches the rating of "1" in the default records. Fixtures with other records set
            // other stars after this SetUp has run.
            item(name)->rate = 1;
        }
        // Only a.jpg's record is read.
        store->catchUp(item("a.jpg")->urlID());
        ASSERT_NE(item("a.jpg")->getFileMetadata(), nullptr);
    }
    void TearDown() override
    {
        // The store goes while the catalogue still exists; the base then takes that apart.
        MBMetadataDatabase::cleanup();
        MetadataWriteFailures::clear();
        GridCommandsTest::TearDown();
    }

    // The picture as an earlier run found it, and what its record held then.
    virtual void makeFile(const std::string& name)
    {
        // Overwrites the text file the base put there with a real image, which carries no rating.
        // The "1" of the default record is thus in the store alone.
        ASSERT_EQ(std::system(("convert -size 24x16 xc:teal '" + pathOf(name) + "'").c_str()), 0);
    }
    // SetUp calls this and makeFile once per file. At that point the whole object has been built,
    // so a derived fixture's override is the one that runs.
    virtual std::map<int, std::string> earlierFields(const std::string&) { return { { StaticMetadata_IPTCXapRating, "1" } }; }

    std::string pathOf(const std::string& name) { return home / ("m/" + name); }
    void redo()
    {
        UndoManager* manager = UndoManager::currentUndoManager();
        manager->redo();
        manager->release();
    }
    // Waits until the catalogue has no working thread left, for up to 20 seconds, and fails the
    // test otherwise. What the writer has put into files may be read only after this.
    void writesDone() { EXPECT_TRUE(eventually([&] { return catalogue->workingThreads() == 0; }, 20.0)); }
    // The records held back, b.jpg's and c.jpg's, are read now.
    void letRecordsThrough()
    {
        for (const char* name : { "b.jpg", "c.jpg" })
            store->catchUp(item(name)->urlID());
    }
    // The commands the journal keeps, as a killed run would leave them.
    std::vector<EditsJournal::Command> journalled()
    {
        std::vector<String> files;
        File::folderItems(String(journalFolder.c_str()), files);
        std::vector<EditsJournal::Command> commands;
        // A file that does not decode as a command is passed over, so the result counts complete
        // commands only.
        for (const String& file : files)
            if (auto command = EditsJournal::decode(contentsOf(journalFolder + "/" + file.asCString())))
                commands.push_back(std::move(*command));
        return commands;
    }
    // Rates every item with three stars by the menu, then lets each held record through once its
    // file holds the rating, or is one that cannot be written, so that the read brings the older
    // star; until the writer is done.
    void rateAllThree(const std::set<std::string>& unwritable = {})
    {
        select({ 0, 1, 2 });
        EXPECT_TRUE(grid.notifyHandleMenuMessage(nullptr, -1, -212, false));
        // lateAsks counts the requests for records that were still held back. It must stay at 0,
        // because a command that waited for them would block the user.
        EXPECT_EQ(store->lateAsks, 0) << "the command waited for records the store had not read";
        for (const std::string& name : names)
            EXPECT_EQ(item(name)->rate, 3) << name;
        // The journal holds the command whole while files still wait for their marks.
        std::vector<EditsJournal::Command> commands = journalled();
        ASSERT_EQ(commands.size(), 1u);
        ASSERT_EQ(commands[0].edits.size(), names.size());
        for (size_t index = 0; index < names.size(); ++index) {
            EXPECT_EQ(std::string(commands[0].edits[index].path.asCString()), pathOf(names[index]));
            const MetadataFieldEdits& values = commands[0].edits[index].values;
            // A file whose record was not read takes the rating under the step's mark.
            if (names[index] == "a.jpg") {
                // The record of a.jpg is at hand, so its rating is journalled as a plain field
                // value.
                EXPECT_EQ(values, (MetadataFieldEdits { { StaticMetadata_IPTCXapRating, String("3") } }));
                continue;
            }
            ASSERT_EQ(values.size(), 1u) << names[index];
            ASSERT_EQ(values.begin()->first, RatingEdit::editField) << names[index];
            // For the other two the journal keeps an edit that is still to be applied: the new
            // value together with the mark of its step, since what the file held before is not
            // known yet.
            RatingEdit given = RatingEdit::ofText(values.begin()->second.value_or(String()));
            EXPECT_EQ(given.value, std::optional<String>(String("3"))) << names[index];
            EXPECT_FALSE(given.mark.isEmpty()) << names[index];
        }
        // A file that cannot be written will not come to hold "3", so waiting for that would use
        // up the whole time limit.
        letThroughOnce([&](const std::string& name) { return unwritable.contains(name) || ratingInFile(pathOf(name)) == "3"; });
    }
    // Lets each held record (b.jpg's, c.jpg's) through once `fileIsReady` says its file is, so
    // that the read brings what the file held before; until the writer is done.
    void letThroughOnce(const std::function<bool(const std::string&)>& fileIsReady)
    {
        std::set<std::string> held { "b.jpg", "c.jpg" };
        EXPECT_TRUE(eventually(
            [&] {
                // The iterator moves on in the body: erase returns the next one, and a file that
                // is not ready is stepped over and tried again at the next poll.
                for (auto name = held.begin(); name != held.end();) {
                    if (!fileIsReady(*name)) {
                        ++name;
                        continue;
                    }
                    store->catchUp(item(*name)->urlID());
                    name = held.erase(name);
                }
                // Both conditions are needed, because letting a record through may bring further
                // work for the writer after the last file was ready.
                return held.empty() && catalogue->workingThreads() == 0;
            },
            20.0));
    }
    // The stars shown once the item's record is read, and the store's record.
    void expectRatedRecord(const std::string& name, bool written)
    {
        ASSERT_NE(item(name)->getFileMetadata(), nullptr) << name;
        EXPECT_EQ(item(name)->rate, 3) << name;
        MBMetadata* stored = store->metadataForURL(item(name)->urlID());
        ASSERT_NE(stored, nullptr) << name;
        EXPECT_EQ(stored->findRateFromMetadata(), 3) << name;
        // A field stays in unwrittenFields as long as its write is not known to have succeeded.
        // `written` is therefore false for the file that could not be written, though its record
        // shows the new stars.
        EXPECT_EQ(stored->unwrittenFields.empty(), written) << name << ": whether the write is known";
        stored->release();
    }

    // Hides the base's names(group) in these fixtures. The order matches the grid's rows, so
    // names[1] is the file at index 1.
    const std::vector<std::string> names { "a.jpg", "b.jpg", "c.jpg" };
    std::string storeFolder { home / "store" };
    std::string journalFolder { home / "edits" };
    // Set in SetUp, after the records of the earlier run have been written; it is null until then.
    HeldBackStore* store { nullptr };
    MBBatchJobLauncher writer;
};

TEST_F(HeldBackReadsTest, ARatingReachesEveryFileWhetherOrNotItsMetadataIsReadYet)
{
    rateAllThree();
    for (const std::string& name : names) {
        // exiftool ends with an error status when no file meets the -if condition, so the exit
        // status is the check. The single quotes keep the shell from expanding the tag's name.
        EXPECT_EQ(std::system(("exiftool -q -q -if '$XMP-xmp:Rating eq 3' -XMP-xmp:Rating '" + pathOf(name) + "' >/dev/null").c_str()), 0)
            << name;
        expectRatedRecord(name, true);
    }
    EXPECT_TRUE(journalled().empty()) << "every file holds the command";
    EXPECT_TRUE(MetadataWriteFailures::list().empty());
}

TEST_F(HeldBackReadsTest, AFileNotReadYetThatCannotBeWrittenIsNamedWithWhy)
{
    // Gone, and a folder in its place.
    std::filesystem::remove(pathOf("b.jpg"));
    // A folder under the file's name exists but cannot be written as a picture, which makes the
    // failure certain.
    std::filesystem::create_directories(pathOf("b.jpg"));
    rateAllThree({ "b.jpg" });
    std::vector<MetadataWriteFailures::Failure> failures = MetadataWriteFailures::list();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(std::string(failures[0].path.asCString()), pathOf("b.jpg"));
    EXPECT_FALSE(failures[0].reason.isEmpty());
    // The new rating stays on show and in the record, but the record also keeps it noted as not
    // yet written.
    expectRatedRecord("b.jpg", false);
    for (const char* name : { "a.jpg", "c.jpg" }) {
        EXPECT_EQ(ratingInFile(pathOf(name)), "3") << name;
        expectRatedRecord(name, true);
    }
    // Kept for the next start, which writes it again.
    EXPECT_EQ(journalled().size(), 1u);
}

TEST_F(HeldBackReadsTest, ARotationReachesEveryRecordWhetherOrNotItIsReadYet)
{
    select({ 0, 1, 2 });
    EXPECT_TRUE(grid.notifyHandleMenuMessage(nullptr, -1, -215, false));
    EXPECT_EQ(store->lateAsks, 0) << "the command waited for records the store had not read";
    for (const std::string& name : names)
        EXPECT_EQ(item(name)->orientation, 1) << name;
    for (const char* name : { "b.jpg", "c.jpg" })
        store->catchUp(item(name)->urlID());
    for (const std::string& name : names) {
        ASSERT_NE(item(name)->getFileMetadata(), nullptr) << name;
        // The record that arrives was stored before the rotation. It must take over the new
        // orientation and not set the old one again.
        EXPECT_EQ(item(name)->orientation, 1) << name << ": kept once its record is read";
        MBMetadata* stored = store->metadataForURL(item(name)->urlID());
        ASSERT_NE(stored, nullptr) << name;
        EXPECT_EQ(stored->orientation, 1) << name;
        // The rating comes from the earlier record, so the rotation was merged into that record
        // and did not replace it.
        EXPECT_EQ(stored->findRateFromMetadata(), 1) << name;
        stored->release();
    }
}

// The store last read the pictures without a rating, and they show no stars.
class HeldBackUnratedTest : public HeldBackReadsTest {
protected:
    std::map<int, std::string> earlierFields(const std::string&) override { return {}; }
};

TEST_F(HeldBackUnratedTest, UndoingARatingOfFilesNotReadYetGivesThemBackWithoutARating)
{
    // The base fixture gave each item one star, which does not fit records without a rating.
    for (const std::string& name : names)
        item(name)->rate = 0;
    rateAllThree();
    undo();
    EXPECT_TRUE(eventually([&] { return catalogue->workingThreads() == 0; }, 20.0));
    for (const std::string& name : names) {
        EXPECT_EQ(item(name)->rate, 0) << name;
        EXPECT_EQ(ratingInFile(pathOf(name)), "") << name << ": the file held no rating, not one of no stars";
        MBMetadata* stored = store->metadataForURL(item(name)->urlID());
        ASSERT_NE(stored, nullptr) << name;
        // The field itself must be gone. A stored "0" would also show as no stars, but it would be
        // a rating that the file did not have.
        EXPECT_EQ(stored->fields.count(StaticMetadata_IPTCXapRating), 0u) << name;
        stored->release();
    }
    EXPECT_TRUE(journalled().empty()) << "every file holds the undo";
}

// What exiftool reads of a tag, list items joined by ";"; empty without the tag.
std::string tagInFile(const std::string& path, const std::string& tag)
{
    // -s3 prints the bare values and -sep joins the items of a list, so two keywords come back as
    // "base;sea". The path stands in single quotes and must not contain one.
    std::string text = output("exiftool -q -q -s3 -sep ';' '-" + tag + "' '" + path + "'");
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

// Each picture holds the words "base" and "sea" in one block: a.jpg and c.jpg in their XMP
// packets (c.jpg with a hierarchy), b.jpg in its IPTC block; the store last read them so.
class HeldBackKeywordsTest : public HeldBackReadsTest {
protected:
    void makeFile(const std::string& name) override
    {
        // The base makes the picture anew, so the tags can only be added after it.
        HeldBackReadsTest::makeFile(name);
        std::string tags = name == "b.jpg" ? "-IPTC:Keywords=base -IPTC:Keywords=sea"
                                           : "-XMP-dc:Subject=base -XMP-dc:Subject=sea";
        if (name == "c.jpg")
            tags += " '-XMP-lr:HierarchicalSubject=Places|sea' '-XMP-lr:HierarchicalSubject=Things|base'";
        ASSERT_EQ(std::system(("exiftool -q -overwrite_original " + tags + " '" + pathOf(name) + "'").c_str()), 0);
    }
    std::map<int, std::string> earlierFields(const std::string& name) override
    {
        // A file's words are stored under the field of the block that holds them: the IPTC
        // keywords for b.jpg, the packet's subject for the other two.
        return { { name == "b.jpg" ? StaticMetadata_IPTCKeywords : StaticMetadata_DCSUBJECT, "base;sea" } };
    }
};

TEST_F(HeldBackKeywordsTest, KeywordsAddedAndRemovedReachEachBlockOfFilesNotReadYet)
{
    MBBrowserKeywordsController& keywords = showKeywordsPanel("Mountain\nsea\n");

    select({ 0, 1, 2 });
    // The words of the record at hand, a.jpg's, shown at once.
    keywords.clipSelectionChanged();
    ASSERT_EQ(keywords.nObjects(keywords.keywordList), 2);
    MBThesaurusEntry* root = MBThesaurus::defaultThesaurus()->root();
    // "sea" is in the panel already, so dropping two words adds one row and the count goes from 2
    // to 3.
    grid.objectsDropped(list, 0, { childNamed(root, "Mountain"), childNamed(root, "sea") }, 2, nullptr);
    ASSERT_EQ(keywords.nObjects(keywords.keywordList), 3);
    // Shown again: "Mountain", "base", "sea".
    keywords.clipSelectionChanged();
    ASSERT_EQ(keywords.nObjects(keywords.keywordList), 3);
    // In the sorted list of "Mountain", "base" and "sea", index 2 is "sea", the word to be
    // removed.
    keywords.keywordList->setSelection(2);
    keywords.objectsDeleteSelection(keywords.keywordList, nullptr);
    EXPECT_EQ(store->lateAsks, 0) << "the panel waited for records the store had not read, to show or to edit";
    // Both commands whole on disk, each with every item.
    std::vector<EditsJournal::Command> commands = journalled();
    // Adding and removing are two commands. Neither file content nor a record has to be known for
    // them to be journalled.
    ASSERT_EQ(commands.size(), 2u);
    for (const EditsJournal::Command& command : commands)
        EXPECT_EQ(command.edits.size(), names.size());

    // Each record is let through once its file took the first command.
    letThroughOnce([&](const std::string& name) {
        // Each file is asked for the word in the block that it had from the start, which is the
        // one its stored record knows.
        std::string block = name == "b.jpg" ? "IPTC:Keywords" : "XMP-dc:Subject";
        return tagInFile(pathOf(name), block).find("Mountain") != std::string::npos;
    });
    struct Expected {
        const char* name;
        const char* iptc;
        const char* subject;
        const char* hierarchy;
    };
    // Each block gains the word added and loses the word removed, a block the file lacked
    // takes the word added alone, and "sea" leaves the hierarchy too: a.jpg, read, shows it so.
    const Expected expected[] = {
        { "a.jpg", "Mountain", "base;Mountain", "" },
        { "b.jpg", "base;Mountain", "Mountain", "" },
        { "c.jpg", "Mountain", "base;Mountain", "Things|base" },
    };
    for (const Expected& file : expected) {
        std::string path = pathOf(file.name);
        EXPECT_EQ(tagInFile(path, "IPTC:Keywords"), file.iptc) << file.name;
        EXPECT_EQ(tagInFile(path, "XMP-dc:Subject"), file.subject) << file.name;
        EXPECT_EQ(tagInFile(path, "XMP-lr:HierarchicalSubject"), file.hierarchy) << file.name;
        MBMetadata* stored = store->metadataForURL(item(file.name)->urlID());
        ASSERT_NE(stored, nullptr) << file.name;
        std::set<std::string> words;
        for (int key : stored->keywords)
            words.insert(MBThesaurus::keyToString(key).asCString());
        EXPECT_EQ(words, (std::set<std::string> { "Mountain", "base" })) << file.name << ": the record as it arrived, edited";
        EXPECT_TRUE(stored->unwrittenFields.empty()) << file.name << ": the writes are known";
        stored->release();
    }
    EXPECT_TRUE(journalled().empty()) << "every file holds both commands";
    EXPECT_TRUE(MetadataWriteFailures::list().empty());

    // Both undone: each block of the files read late gets back the word removed only where it
    // was, and loses the words added only where they were not.
    undo();
    undo();
    EXPECT_TRUE(eventually([&] { return catalogue->workingThreads() == 0; }, 20.0));
    // a.jpg is left out here, as this check is about the files whose records came late. A block
    // that the command created must be without words again: b.jpg has an empty subject.
    for (const Expected& file : { Expected { "b.jpg", "base;sea", "", "" }, Expected { "c.jpg", "", "base;sea", "" } }) {
        EXPECT_EQ(tagInFile(pathOf(file.name), "IPTC:Keywords"), file.iptc) << file.name;
        EXPECT_EQ(tagInFile(pathOf(file.name), "XMP-dc:Subject"), file.subject) << file.name;
    }
}


// Keeps the metadata writes asked for while held, and starts them in their order when let go.
struct HeldBackWriter : MBBatchJobStarter {
    explicit HeldBackWriter(MBBatchJobStarter& writer)
        : writer(writer)
    {
    }
    void start(MBBatchJobKind kind, View* parent, MediaBrowserLibrary* catalogue, List& items) override
    {
        // Jobs of other kinds pass straight through, and after letGo so do the metadata writes.
        if (!holding || kind != MBBatchJobKind::WriteMetadata) {
            writer.start(kind, parent, catalogue, items);
            return;
        }
        // The list belongs to the caller and may be gone by the time of letGo, so the items are
        // put into a list kept here.
        auto* kept = new List;
        kept->addList(&items);
        held.push_back({ parent, catalogue, RetainedHandle<List>(kept) });
    }
    void renameFile(RootView*, MediaBrowserLibrary*, const String&) override { }
    void letGo()
    {
        // Cleared before the loop, so that a write asked for while the held ones are being started
        // is passed on and does not end up in the vector being walked.
        holding = false;
        for (Held& job : held)
            writer.start(MBBatchJobKind::WriteMetadata, job.parent, job.catalogue, *job.items.get());
        held.clear();
    }

    struct Held {
        View* parent;
        MediaBrowserLibrary* catalogue;
        RetainedHandle<List> items;
    };
    // A reference to the fixture's real writer. That one is a member of a base class, so it exists
    // before this object and outlives it.
    MBBatchJobStarter& writer;
    bool holding { true };
    std::vector<Held> held;
};

// When the records of b.jpg and c.jpg arrive and the files are written, beside the undo of a
// word given to all three files while those records were not read.
enum class UndoOrder {
    // Undo first, then the records, then the held writes: the late records meet an edit that has
    // been taken back but was never written.
    RecordsBeforeEveryWrite,
    // b.jpg's record arrives without the word its file's IPTC block holds.
    RecordLackingTheFilesWordBeforeEveryWrite,
    // The edit and its undo reach the writer together, and the records arrive once both are in the
    // files.
    UndoBeforeTheWrite,
    // The file really takes the word and loses it again before its record arrives.
    UndoAfterTheWrite,
    // Undo, redo and undo all happen while the writes are held, so the final state must not depend
    // on how often the step was turned round.
    RedoneAndUndoneAgain,
};

std::string orderName(const ::testing::TestParamInfo<UndoOrder>& order)
{
    // The names stand in the order of the enumerators, because the value serves as the index. A
    // new enumerator needs its name at the same position.
    const char* const names[] = { "RecordsBeforeEveryWrite", "RecordLackingTheFilesWordBeforeEveryWrite", "UndoBeforeTheWrite",
        "UndoAfterTheWrite", "RedoneAndUndoneAgain" };
    return names[int(order.param)];
}

// b.jpg holds "sea" in its IPTC block alone, beside "base" in its packet; c.jpg and a.jpg, which
// is read, hold no keywords. The store last read them so.
class HeldBackSeaUndoTest : public HeldBackReadsTest, public ::testing::WithParamInterface<UndoOrder> {
protected:
    void SetUp() override
    {
        HeldBackReadsTest::SetUp();
        // Has to follow the base SetUp, which installs the real writer; otherwise that call would
        // replace this one and nothing would be held.
        MBBatchJobStarter::install(&heldWriter);
    }
    void makeFile(const std::string& name) override
    {
        HeldBackReadsTest::makeFile(name);
        if (name == "b.jpg")
            ASSERT_EQ(std::system(("exiftool -q -overwrite_original -IPTC:Keywords=sea -XMP-dc:Subject=base '" + pathOf(name) + "'").c_str()), 0);
    }
    std::map<int, std::string> earlierFields(const std::string& name) override
    {
        // The stored record leaves out "sea" while the file keeps it in its IPTC block, so here
        // the file and the record disagree about what an undo has to restore.
        if (name == "b.jpg" && GetParam() == UndoOrder::RecordLackingTheFilesWordBeforeEveryWrite)
            return { { StaticMetadata_IPTCXapRating, "1" }, { StaticMetadata_DCSUBJECT, "base" } };
        if (name == "b.jpg")
            return { { StaticMetadata_IPTCXapRating, "1" }, { StaticMetadata_IPTCKeywords, "sea" }, { StaticMetadata_DCSUBJECT, "base" } };
        return HeldBackReadsTest::earlierFields(name);
    }
    // The words of a list field of the store's record.
    std::string storedList(const std::string& name, int list)
    {
        MBMetadata* stored = store->metadataForURL(item(name)->urlID());
        // An ASSERT cannot be used in a function that returns a value, so a null record is
        // reported here and "?" is returned, which matches none of the expected texts.
        EXPECT_NE(stored, nullptr) << name;
        if (!stored)
            return "?";
        auto field = stored->fields.find(list);
        String text = field == stored->fields.end() ? String() : MBMetadata::keyToString(field->second);
        stored->release();
        // Splitting the text into words and joining them again gives both sides of the comparison
        // the same form.
        return KeywordListEdit::joined(KeywordListEdit::wordsOf(text)).asCString();
    }

    HeldBackWriter heldWriter { writer };
};

// Whatever the order of undo, reads and writes, each block must end with the words it held at
// first. "sea" must stay where b.jpg already had it and must go from the blocks that received it.
TEST_P(HeldBackSeaUndoTest, UndoGivesEachBlockOfFilesNotReadYetTheWordsItHeldBefore)
{
    showKeywordsPanel("sea\n");
    select({ 0, 1, 2 });
    grid.objectsDropped(list, 0, { childNamed(MBThesaurus::defaultThesaurus()->root(), "sea") }, 1, nullptr);
    EXPECT_EQ(store->lateAsks, 0) << "the panel waited for records the store had not read";
    switch (GetParam()) {
    case UndoOrder::RecordsBeforeEveryWrite:
    case UndoOrder::RecordLackingTheFilesWordBeforeEveryWrite:
        undo();
        letRecordsThrough();
        heldWriter.letGo();
        break;
    case UndoOrder::UndoBeforeTheWrite:
        undo();
        heldWriter.letGo();
        writesDone();
        letRecordsThrough();
        break;
    case UndoOrder::UndoAfterTheWrite:
        heldWriter.letGo();
        writesDone();
        // Makes sure that the word really was in the file before the undo. Without this the case
        // could pass without a write ever having taken place.
        ASSERT_EQ(tagInFile(pathOf("c.jpg"), "XMP-dc:Subject"), "sea");
        undo();
        writesDone();
        letRecordsThrough();
        break;
    case UndoOrder::RedoneAndUndoneAgain:
        undo();
        redo();
        undo();
        heldWriter.letGo();
        writesDone();
        letRecordsThrough();
        break;
    }
    // Some of the orders end by letting go of the writes, so the files may be read only after one
    // more wait.
    writesDone();
    struct Held {
        const char* name;
        const char* iptc;
        const char* subject;
    };
    // In this order the record never had "sea" for b.jpg. The undo must give the file its word
    // back and leave the record without it: "sea" is expected in the file, an empty text in the
    // record.
    bool recordLacks = GetParam() == UndoOrder::RecordLackingTheFilesWordBeforeEveryWrite;
    for (const Held& file : { Held { "a.jpg", "", "" }, Held { "b.jpg", "sea", "base" }, Held { "c.jpg", "", "" } }) {
        EXPECT_EQ(tagInFile(pathOf(file.name), "IPTC:Keywords"), file.iptc) << file.name;
        EXPECT_EQ(tagInFile(pathOf(file.name), "XMP-dc:Subject"), file.subject) << file.name;
        // Each gets back its own words: the record its own too.
        std::string recordIPTC = recordLacks && file.name == std::string("b.jpg") ? "" : file.iptc;
        EXPECT_EQ(storedList(file.name, StaticMetadata_IPTCKeywords), recordIPTC) << file.name << ": the store's record";
        EXPECT_EQ(storedList(file.name, StaticMetadata_DCSUBJECT), file.subject) << file.name << ": the store's record";
    }
    EXPECT_TRUE(journalled().empty()) << "every file holds the undo";
    EXPECT_TRUE(MetadataWriteFailures::list().empty());
}

INSTANTIATE_TEST_SUITE_P(Orders, HeldBackSeaUndoTest,
    ::testing::Values(UndoOrder::RecordsBeforeEveryWrite, UndoOrder::RecordLackingTheFilesWordBeforeEveryWrite,
        UndoOrder::UndoBeforeTheWrite, UndoOrder::UndoAfterTheWrite, UndoOrder::RedoneAndUndoneAgain),
    orderName);

// When the records of b.jpg and c.jpg arrive and the files are written, beside the undo of a
// rating given to all three files while those records were not read.
enum class RatingUndoOrder {
    // The edit and its undo are both pending when the old records arrive, and nothing has been
    // written yet.
    UndoBeforeTheRecordsAndTheWrite,
    // The files take the new rating and then the old one again while the records are still held
    // back.
    UndoBeforeTheRecords,
    // The records arrive between the rating and its undo, so at the undo they are at hand although
    // the files have not been touched.
    UndoBeforeTheWrite,
    UndoAfterTheRecordsAndTheWrite,
    RedoneAndUndoneAgain,
};

std::string ratingOrderName(const ::testing::TestParamInfo<RatingUndoOrder>& order)
{
    // In the order of the enumerators, which serve as indices here as well.
    const char* const names[] = { "UndoBeforeTheRecordsAndTheWrite", "UndoBeforeTheRecords", "UndoBeforeTheWrite",
        "UndoAfterTheRecordsAndTheWrite", "RedoneAndUndoneAgain" };
    return names[int(order.param)];
}

// b.jpg's file holds the rating 4 and c.jpg's none, while the catalogue shows them with 2 and 0
// stars; a.jpg, read, holds 1. The store last read the files so.
class HeldBackRatingUndoTest : public HeldBackReadsTest, public ::testing::WithParamInterface<RatingUndoOrder> {
protected:
    void SetUp() override
    {
        HeldBackReadsTest::SetUp();
        MBBatchJobStarter::install(&heldWriter);
        // Differs on purpose from the 4 in the file. An undo that wrote back the stars on show
        // would leave 2 there and be noticed.
        item("b.jpg")->rate = 2;
        item("c.jpg")->rate = 0;
    }
    void makeFile(const std::string& name) override
    {
        HeldBackReadsTest::makeFile(name);
        // c.jpg gets no rating at all, so its undo has to remove the tag and not write a 0.
        if (name != "c.jpg") {
            std::string rating = name == "b.jpg" ? "4" : "1";
            ASSERT_EQ(std::system(("exiftool -q -overwrite_original -XMP-xmp:Rating=" + rating + " '" + pathOf(name) + "'").c_str()), 0);
        }
    }
    std::map<int, std::string> earlierFields(const std::string& name) override
    {
        if (name == "c.jpg")
            return {};
        return { { StaticMetadata_IPTCXapRating, name == "b.jpg" ? "4" : "1" } };
    }
    std::string storedRating(const std::string& name)
    {
        MBMetadata* stored = store->metadataForURL(item(name)->urlID());
        // Reported without leaving the function, for the same reason as in storedList: a value has
        // to be returned.
        EXPECT_NE(stored, nullptr) << name;
        if (!stored)
            return "?";
        auto field = stored->fields.find(StaticMetadata_IPTCXapRating);
        std::string text = field == stored->fields.end() ? "" : MBMetadata::keyToString(field->second).asCString();
        stored->release();
        return text;
    }

    HeldBackWriter heldWriter { writer };
};

// The undo must restore what each file held and not the stars the catalogue showed: 4 for b.jpg,
// shown with 2, and no tag for c.jpg, shown with 0.
TEST_P(HeldBackRatingUndoTest, UndoGivesEachFileNotReadYetTheRatingItHeldBefore)
{
    select({ 0, 1, 2 });
    EXPECT_TRUE(grid.notifyHandleMenuMessage(nullptr, -1, -212, false));
    EXPECT_EQ(store->lateAsks, 0) << "the rating waited for records the store had not read";
    switch (GetParam()) {
    case RatingUndoOrder::UndoBeforeTheRecordsAndTheWrite:
        undo();
        letRecordsThrough();
        heldWriter.letGo();
        break;
    case RatingUndoOrder::UndoBeforeTheRecords:
        heldWriter.letGo();
        writesDone();
        undo();
        writesDone();
        letRecordsThrough();
        break;
    case RatingUndoOrder::UndoBeforeTheWrite:
        letRecordsThrough();
        undo();
        heldWriter.letGo();
        break;
    case RatingUndoOrder::UndoAfterTheRecordsAndTheWrite:
        heldWriter.letGo();
        writesDone();
        // Confirms that the rating was written, so that the undo that follows has something to
        // take out of the file.
        ASSERT_EQ(tagInFile(pathOf("c.jpg"), "XMP-xmp:Rating"), "3");
        letRecordsThrough();
        undo();
        break;
    case RatingUndoOrder::RedoneAndUndoneAgain:
        undo();
        redo();
        undo();
        heldWriter.letGo();
        writesDone();
        letRecordsThrough();
        break;
    }
    writesDone();
    for (auto [name, rating] : { std::pair { "a.jpg", "1" }, { "b.jpg", "4" }, { "c.jpg", "" } }) {
        EXPECT_EQ(tagInFile(pathOf(name), "XMP-xmp:Rating"), rating) << name << ": the file's own rating, or none";
        EXPECT_EQ(storedRating(name), rating) << name << ": the store's record";
    }
    EXPECT_TRUE(journalled().empty()) << "every file holds the undo";
    EXPECT_TRUE(MetadataWriteFailures::list().empty());
}

INSTANTIATE_TEST_SUITE_P(Orders, HeldBackRatingUndoTest,
    ::testing::Values(RatingUndoOrder::UndoBeforeTheRecordsAndTheWrite, RatingUndoOrder::UndoBeforeTheRecords,
        RatingUndoOrder::UndoBeforeTheWrite, RatingUndoOrder::UndoAfterTheRecordsAndTheWrite, RatingUndoOrder::RedoneAndUndoneAgain),
    ratingOrderName);

// b.jpg holds "Europe" and "Asia" in its IPTC block and was never read: an earlier run quit
// before its read, so the store keeps no record of it, and the item has the empty one it made
// to be shown.
class HeldBackNeverReadTest : public HeldBackReadsTest {
protected:
    void SetUp() override
    {
        HeldBackReadsTest::SetUp();
        // Undoes what the base SetUp set for this item and marks it as still waiting for its first
        // read.
        item("b.jpg")->mediaType = MediaTypeNotImported;
        item("b.jpg")->firstReadPending = true;
        // Asking for the record is what makes the item's empty one, so that it exists before the
        // keywords are given.
        ASSERT_NE(item("b.jpg")->getFileMetadata(), nullptr);
    }
    void makeFile(const std::string& name) override
    {
        HeldBackReadsTest::makeFile(name);
        if (name == "b.jpg") {
            ASSERT_EQ(std::system(("exiftool -q -overwrite_original -IPTC:Keywords=Europe -IPTC:Keywords=Asia '" + pathOf(name) + "'").c_str()), 0);
        }
    }
    std::map<int, std::string> earlierFields(const std::string& name) override
    {
        return name == "b.jpg" ? std::map<int, std::string>() : HeldBackReadsTest::earlierFields(name);
    }
};

TEST_F(HeldBackNeverReadTest, KeywordsGivenAndUndoneKeepTheWordsOfAFileNeverRead)
{
    showKeywordsPanel("Europe\n");
    select({ 0, 1, 2 });
    // The word given is one that b.jpg has already, which neither its empty record nor the store
    // can tell.
    grid.objectsDropped(list, 0, { childNamed(MBThesaurus::defaultThesaurus()->root(), "Europe") }, 1, nullptr);
    EXPECT_TRUE(eventually([&] { return catalogue->workingThreads() == 0; }, 20.0));
    // "Europe" is not added a second time and "Asia" survives, although the record at hand knew of
    // neither.
    EXPECT_EQ(tagInFile(pathOf("b.jpg"), "IPTC:Keywords"), "Europe;Asia") << "given";
    EXPECT_EQ(tagInFile(pathOf("c.jpg"), "IPTC:Keywords"), "Europe") << "given";
    undo();
    EXPECT_TRUE(eventually([&] { return catalogue->workingThreads() == 0; }, 20.0));
    // The undo must leave "Europe" in place here, because the file held it before the command;
    // from c.jpg, which received it, the word goes.
    EXPECT_EQ(tagInFile(pathOf("b.jpg"), "IPTC:Keywords"), "Europe;Asia") << "undone";
    EXPECT_EQ(tagInFile(pathOf("c.jpg"), "IPTC:Keywords"), "") << "undone";
    EXPECT_TRUE(MetadataWriteFailures::list().empty());
}

// As another program left them, every record read: a.jpg holds "Animals" and "Dog" in its
// packet, with the hierarchy entry "Animals|Dog", and "Dog" in its IPTC block; b.jpg "Dog" and
// "Cat" in its IPTC block and no packet; c.jpg "Dog" in its packet beside a rating, and no IPTC
// block.
class ReadKeywordsUndoTest : public HeldBackReadsTest {
protected:
    void SetUp() override
    {
        HeldBackReadsTest::SetUp();
        // Unlike in the other fixtures, the records of b.jpg and c.jpg are read before the test
        // starts, so the edits can work from known contents.
        letRecordsThrough();
        for (const std::string& name : names) {
            MBMetadata* record = item(name)->metadataAtHand();
            ASSERT_NE(record, nullptr) << name;
            record->release();
        }
        // Taken last, when the files are complete and no command has been given, so it is the
        // state that an undo has to reproduce.
        before = blocksOfAll();
    }
    void makeFile(const std::string& name) override
    {
        HeldBackReadsTest::makeFile(name);
        ASSERT_EQ(std::system(("exiftool -q -overwrite_original " + tagsOf(name) + " '" + pathOf(name) + "'").c_str()), 0);
    }
    static std::string tagsOf(const std::string& name)
    {
        // The hierarchy entry is quoted because the shell would take its "|" for a pipe.
        if (name == "a.jpg")
            return "-XMP-dc:Subject=Animals -XMP-dc:Subject=Dog '-XMP-lr:HierarchicalSubject=Animals|Dog' -IPTC:Keywords=Dog";
        if (name == "b.jpg")
            return "-IPTC:Keywords=Dog -IPTC:Keywords=Cat";
        return "-XMP-dc:Subject=Dog -XMP-xmp:Rating=3";
    }
    std::map<int, std::string> earlierFields(const std::string& name) override
    {
        // Has to list the same words per block as tagsOf, so that the record and the file agree at
        // the start.
        if (name == "a.jpg")
            return { { StaticMetadata_DCSUBJECT, "Animals;Dog" }, { StaticMetadata_IPTCKeywords, "Dog" } };
        if (name == "b.jpg")
            return { { StaticMetadata_IPTCKeywords, "Dog;Cat" } };
        return { { StaticMetadata_DCSUBJECT, "Dog" }, { StaticMetadata_IPTCXapRating, "3" } };
    }
    // Whether the file has a packet and an IPTC block, and every tag of them by its group, in
    // the order of their names: the datasets of an IPTC block may take another order.
    std::map<std::string, std::string> blocksOfAll()
    {
        std::map<std::string, std::string> blocks;
        for (const std::string& name : names) {
            std::string path = "'" + pathOf(name) + "'";
            // Cutting the block to one byte and counting gives 1 if it exists and 0 if not. An
            // empty block that is left behind is thus told apart from none, while its size and
            // layout do not matter.
            std::string text = "packet " + output("exiftool -q -q -b -XMP " + path + " | head -c 1 | wc -c") + "IPTC "
                + output("exiftool -q -q -b -IPTC " + path + " | head -c 1 | wc -c");
            std::istringstream tags(output("exiftool -q -q -G1 -s -XMP:all -IPTC:all " + path));
            // The set sorts the lines, and a line that occurs twice counts once.
            std::set<std::string> lines;
            for (std::string line; std::getline(tags, line);)
                lines.insert(line);
            for (const std::string& line : lines)
                text += line + "\n";
            blocks[name] = text;
        }
        return blocks;
    }
    // The words the panel lists for the selection, as its records hold them now.
    std::string listed(MBBrowserKeywordsController& keywords)
    {
        // Makes the panel take up the selection again; without it the list would show the words
        // from before the last command.
        keywords.clipSelectionChanged();
        std::string words;
        for (const String& word : keywords.shownKeywords)
            words += (words.empty() ? "" : ",") + word.asCString();
        return words;
    }
    void expectAsBefore(const char* when)
    {
        // Read once for all the files, which must not change meanwhile, so the writes have to be
        // done before this is called.
        std::map<std::string, std::string> now = blocksOfAll();
        for (const std::string& name : names)
            EXPECT_EQ(now[name], before[name]) << name << " " << when;
        EXPECT_TRUE(MetadataWriteFailures::list().empty()) << when;
    }

    std::map<std::string, std::string> before;
};

// Takes "Dog" out of three files that hold it in different blocks. The undo must bring it back to
// those blocks alone, without creating a packet or an IPTC block where there was none.
TEST_F(ReadKeywordsUndoTest, AWordRemovedAndUndoneComesBackToTheBlocksThatHeldItAlone)
{
    MBBrowserKeywordsController& keywords = showKeywordsPanel("Dog\n");
    select({ 0, 1, 2 });
    ASSERT_EQ(listed(keywords), "Animals,Cat,Dog");
    struct Removed {
        const char* name;
        const char* iptc;
        const char* subject;
    };
    // "Dog" leaves every block and the hierarchy entry that ends in it.
    const Removed removed[] = { { "a.jpg", "", "Animals" }, { "b.jpg", "Cat", "" }, { "c.jpg", "", "" } };
    // Used after the removal and again after the redo, which has to lead to the same contents.
    auto expectRemoved = [&](const char* when) {
        for (const Removed& file : removed) {
            EXPECT_EQ(tagInFile(pathOf(file.name), "IPTC:Keywords"), file.iptc) << file.name << " " << when;
            EXPECT_EQ(tagInFile(pathOf(file.name), "XMP-dc:Subject"), file.subject) << file.name << " " << when;
            EXPECT_EQ(tagInFile(pathOf(file.name), "XMP-lr:HierarchicalSubject"), "") << file.name << " " << when;
        }
        EXPECT_EQ(listed(keywords), "Animals,Cat") << when;
    };
    // Index 2 of "Animals,Cat,Dog" is "Dog".
    keywords.keywordList->setSelection(2);
    keywords.objectsDeleteSelection(keywords.keywordList, nullptr);
    EXPECT_EQ(store->lateAsks, 0) << "the step waited for the store";
    writesDone();
    expectRemoved("removed");

    undo();
    writesDone();
    expectAsBefore("undone");
    EXPECT_EQ(listed(keywords), "Animals,Cat,Dog") << "undone";

    redo();
    writesDone();
    expectRemoved("redone");
    undo();
    writesDone();
    // Compared with the first snapshot once more, so that a second round of redo and undo cannot
    // leave traces that the first did not.
    expectAsBefore("undone again");
    EXPECT_TRUE(journalled().empty()) << "every file holds the undo";
}

// The counterpart of the removal: "Dog" is given to files that have it in some blocks. The undo
// may take it only from the blocks that received it.
TEST_F(ReadKeywordsUndoTest, AWordAddedAndUndoneStaysInTheBlocksThatHeldIt)
{
    MBBrowserKeywordsController& keywords = showKeywordsPanel("Dog\n");
    select({ 0, 1, 2 });
    grid.objectsDropped(list, 0, { childNamed(MBThesaurus::defaultThesaurus()->root(), "Dog") }, 1, nullptr);
    EXPECT_EQ(store->lateAsks, 0) << "the step waited for the store";
    writesDone();
    // Each block holds "Dog", a block the file lacked taking it alone.
    for (const char* name : { "a.jpg", "b.jpg", "c.jpg" }) {
        // Only the presence of the word is checked here, since b.jpg also keeps "Cat" in its IPTC
        // block and a.jpg "Animals" in its packet.
        EXPECT_NE(tagInFile(pathOf(name), "IPTC:Keywords").find("Dog"), std::string::npos) << name;
        EXPECT_NE(tagInFile(pathOf(name), "XMP-dc:Subject").find("Dog"), std::string::npos) << name;
    }
    undo();
    writesDone();
    // Compares whole blocks, so the packet b.jpg gained and the IPTC block c.jpg gained have to be
    // gone again, not merely be without the word.
    expectAsBefore("undone");
    EXPECT_EQ(listed(keywords), "Animals,Cat,Dog") << "undone";
}

} // namespace
