/*
 * Exercises the workspace editor against a list of three workspaces, kept in static members of the
 * manager, and a live working area. The editor ties together the stored list, the index of the
 * current workspace, the selected row and the arrangement on screen, and most checks compare two
 * of these with each other. layoutXML gives what the list stores and currentXML what the screen
 * shows. A counting tracker records how often the editor reports a change to the list or its
 * names. As the list and the index outlive a test, SetUp fills them before it makes the editor and
 * TearDown resets them.
 */
#include "browser/WorkspaceFixture.h"

#include "browser/Workspace.h"
#include "browser/WorkspaceEditView.h"
#include "browser/WorkspaceManager.h"
#include "browser/WorkspacesTrackChanges.h"
#include "ui/DialogButtons.h"
#include "ui/ListView.h"
#include "ui/RootView.h"

#include <mutex>

using namespace orvel;
using namespace orvel::test;

namespace {

// Stands in for whoever rebuilds the workspace menu; it counts the reports and ignores which
// editor sent them.
class CountingTracker : public WorkspacesTrackChanges {
public:
    void notifyWorkspacesChanged(WorkspaceEditView*) override { ++changes; }
    int changes { 0 };
};

// A root view holding the working area and the editor, over a list of three workspaces:
// "One" shows Groups and Clips side by side, "Two" the player alone, "Three" the catalogues.
class WorkspaceEditViewTest : public WorkspaceFixture {
protected:
    // The list and the current index have to be ready before the editor is made, because its
    // constructor already shows the current workspace and selects its row.
    void SetUp() override
    {
        WorkspaceFixture::SetUp();
        root = new RootView;
        root->retain();
        root->setFrame({ 0, 0, 1000, 700 });
        workspace->link(root);
        addWorkspace("One", layoutOf({ splitNode(1, 0.5, { tabNode({ 5 }, 0), tabNode({ 4 }, 0) }) }));
        addWorkspace("Two", layoutOf({ tabNode({ 0 }, 0) }));
        addWorkspace("Three", layoutOf({ tabNode({ 7 }, 0) }));
        WorkspaceManager::itsCurrentWorkspace = 1;
        editor = new WorkspaceEditView(root, workspace);
        // The deletion test runs SetUp several times on one fixture object, so the count left by
        // an earlier round has to be cleared. The tracker is attached after construction and sees
        // only what a test does.
        tracker.changes = 0;
        editor->tracker = &tracker;
    }
    void TearDown() override
    {
        // Gives back the reference the list holds, which addWorkspace took with retain; workspaces
        // the editor added in a test are in the list too.
        for (Workspace* each : WorkspaceManager::allWorkspaces)
            each->release();
        WorkspaceManager::allWorkspaces.clear();
        WorkspaceManager::itsCurrentWorkspace = 0;
        // The base class gives up the fixture's own reference to the workspace view last, after
        // the root view has let its subviews go.
        root->deleteAllSubViews();
        root->release();
        WorkspaceFixture::TearDown();
    }

    void addWorkspace(const char* name, Dictionary* layout)
    {
        auto* added = new Workspace;
        added->retain();
        added->setName(name);
        added->setLayout(layout);
        WorkspaceManager::allWorkspaces.push_back(added);
    }

    std::vector<std::string> names()
    {
        std::vector<std::string> out;
        for (Workspace* each : WorkspaceManager::allWorkspaces)
            out.push_back(each->name().asCString());
        return out;
    }

    // The layout as the list stores it, which may differ from the screen until the editor stores
    // the arrangement. An index outside the list throws.
    std::string layoutXML(int index) { return xmlOf(WorkspaceManager::allWorkspaces.at(size_t(index))->layout()); }

    // Gives -1 if the list view writes no row.
    int selectedRow()
    {
        int row = -1;
        editor->list->selection(row);
        return row;
    }

    // A failed ASSERT leaves this helper only; the calling test goes on and fails at its own
    // checks.
    void pressAdd()
    {
        Button* add = buttonTagged(editor, WorkspaceEditView::addTag);
        ASSERT_NE(add, nullptr);
        reportClick(editor, add);
    }

    // Hides the base fixture's root() method, so tests of this class reach the workspace's tree
    // through tabViews() or the XML instead.
    RootView* root { nullptr };
    WorkspaceEditView* editor { nullptr };
    CountingTracker tracker;
};

TEST_F(WorkspaceEditViewTest, StartsHiddenShowingTheCurrentWorkspaceWithItsRowSelected)
{
    EXPECT_FALSE(editor->isVisible());
    EXPECT_EQ(currentXML(), layoutXML(1));
    EXPECT_EQ(selectedRow(), 1);
    EXPECT_EQ(editor->nObjects(editor->list), 3);
}

TEST_F(WorkspaceEditViewTest, SwitchingStoresTheArrangementOnScreenAndAppliesTheOther)
{
    // The user rearranges "Two", switches to "One" and back.
    apply(layoutOf({ tabNode({ 0, 1 }, 1) }));
    // Taken before the switch, since afterwards the arrangement exists only in the list, under
    // index 1.
    std::string edited = currentXML();
    editor->setCurrentWorkspace(0);
    EXPECT_EQ(WorkspaceManager::itsCurrentWorkspace, 0);
    EXPECT_EQ(currentXML(), layoutXML(0));
    EXPECT_EQ(layoutXML(1), edited);
    editor->setCurrentWorkspace(1);
    EXPECT_EQ(currentXML(), edited);
    // Lists and names did not change: the menu is not rebuilt.
    EXPECT_EQ(tracker.changes, 0);
}

TEST_F(WorkspaceEditViewTest, AddMakesAnUntitledWorkspaceWithOneEmptyTab)
{
    std::string before = currentXML();
    pressAdd();
    EXPECT_EQ(names(), (std::vector<std::string> { "One", "Two", "Three", "Untitled" }));
    EXPECT_EQ(WorkspaceManager::itsCurrentWorkspace, 3);
    EXPECT_EQ(selectedRow(), 3);
    // Adding switches away from "Two", so its arrangement on screen is stored first, as with any
    // other switch.
    EXPECT_EQ(layoutXML(1), before);
    ASSERT_EQ(workspace->tabViews().size(), 1u);
    EXPECT_EQ(tabTitles(*workspace->tabViews().begin()), (std::vector<std::string> { "Empty" }));
    EXPECT_EQ(tracker.changes, 1);
}

TEST_F(WorkspaceEditViewTest, DeletingSelectsTheFollowingRowAndNeverTheLastWorkspace)
{
    // Deleting row 1 of three makes "Three" slide into row 1, which is selected; after deleting
    // row 2 nothing follows, so the selection falls back to row 1.
    struct Case {
        int deleted;
        std::vector<std::string> left;
        int current;
    } cases[] = {
        { 1, { "One", "Three" }, 1 },
        { 2, { "One", "Two" }, 1 },
    };
    for (const Case& test : cases) {
        // Each case needs the full list of three. The test framework has already run SetUp and
        // will run TearDown at the end, so this order keeps the calls in pairs.
        TearDown();
        SetUp();
        editor->list->setSelection(test.deleted);
        editor->objectsDeleteSelection(editor->list, nullptr);
        EXPECT_EQ(names(), test.left) << test.deleted;
        EXPECT_EQ(WorkspaceManager::itsCurrentWorkspace, test.current) << test.deleted;
        EXPECT_EQ(selectedRow(), test.current) << test.deleted;
        EXPECT_EQ(currentXML(), layoutXML(test.current)) << test.deleted;
    }
    editor->list->setSelection(0);
    editor->objectsDeleteSelection(editor->list, nullptr);
    editor->objectsDeleteSelection(editor->list, nullptr);
    EXPECT_EQ(names().size(), 1u);
    // Even the refused deletion rebuilds the menu.
    EXPECT_EQ(tracker.changes, 3);
}

TEST_F(WorkspaceEditViewTest, ADropWithARowTwiceCopiesItsWorkspace)
{
    // A reference to the live list, so the orders built further down use the list as the previous
    // drop left it.
    std::vector<Workspace*>& all = WorkspaceManager::allWorkspaces;
    std::vector<Object*> order { all[0], all[1], all[2], all[1] };
    // A drop comes as start, new order, end; the whole sequence is to be reported once.
    editor->notifyDragWillStart(editor->list);
    editor->objectsReplacedBy(editor->list, order);
    editor->notifyDragDidEnd(editor->list, true);
    EXPECT_EQ(names(), (std::vector<std::string> { "One", "Two", "Three", "Two" }));
    // The second appearance of a row becomes a separate object with an equal layout, so the two
    // can be edited apart.
    EXPECT_NE(all[1], all[3]);
    EXPECT_EQ(layoutXML(3), layoutXML(1));
    EXPECT_EQ(WorkspaceManager::itsCurrentWorkspace, 3);
    EXPECT_EQ(selectedRow(), 3);
    EXPECT_EQ(tracker.changes, 1);

    // A copy dropped between rows is current at its place.
    order = { all[0], all[0], all[1], all[2], all[3] };
    editor->objectsReplacedBy(editor->list, order);
    EXPECT_EQ(names(), (std::vector<std::string> { "One", "One", "Two", "Three", "Two" }));
    EXPECT_EQ(WorkspaceManager::itsCurrentWorkspace, 1);

    // A move keeps the current workspace current at its new place.
    order = { all[2], all[1], all[0], all[3], all[4] };
    // The workspace at row 0 is made current; the new order has it third, so the index must follow
    // it to 2.
    WorkspaceManager::itsCurrentWorkspace = 0;
    editor->objectsReplacedBy(editor->list, order);
    EXPECT_EQ(WorkspaceManager::itsCurrentWorkspace, 2);
}

// The tracker hears of a new name even though row 2 is not the current workspace.
TEST_F(WorkspaceEditViewTest, RenamingTellsTheTracker)
{
    editor->renameObject(editor->list, WorkspaceManager::allWorkspaces[2], String(""));
    EXPECT_EQ(names()[2], "");
    EXPECT_EQ(tracker.changes, 1);
}

} // namespace
