/*
 * Checks a column tree view by calling it directly, without a window, against a recording source
 * whose log shows what the tree asked or reported. The fixture builds a small node tree; a test
 * creates the view, jumps to a level, acts on a column and compares the column path, the selected
 * rows and the log. Column pointers are looked up by position after a level change, since a change
 * can replace the columns to the right. The drag tests replay the notices a column sends, in the
 * order will start, did start, drop, did end. Views and nodes are reference counted, so objects
 * handed out by the tree are released here.
 */
#include "TreeTestSupport.h"

#include "render/DefaultFont.h"
#include "ui/ListView.h"
#include "ui/ScrollView.h"
#include "ui/TextField.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::test;

namespace {

constexpr int rowHeight = 22;
constexpr int columnWidth = 140;

// root: a { a1 { deep }, a2, x, y, z }, b { b1 }, c
class TreeViewTest : public ::testing::Test {
protected:
    // Row numbers used throughout follow from the order of the calls here: in the root a is 0, b
    // is 1 and c is 2; in a the rows are a1 0, a2 1, x 2, y 3 and z 4.
    void SetUp() override
    {
        root = new RootView;
        root->retain();
        root->setFrame({ 0, 0, 1200, 600 });
        Node* a = data.root->add("a");
        a->add("a1")->add("deep");
        a->add("a2");
        for (const char* leaf : { "x", "y", "z" })
            a->add(leaf, true);
        data.root->add("b")->add("b1");
        data.root->add("c", true);
    }
    // Gives back the reference taken in SetUp. The source is a member of the fixture and is
    // destroyed after this, so it is still there while the views go.
    void TearDown() override { root->release(); }

    TreeView* makeTree(float width = 1000)
    {
        // The width is that of the visible part. The view's own frame later grows to the sum of
        // its columns and moves left when scrolled.
        tree = TreeView::createTreeView(root, &data, rowHeight, columnWidth, { 0, 0, width, 300 }, 0, false, nullptr);
        data.log.clear();
        return tree;
    }

    // Jumps to a level by its path, with the empty path standing for the root. The log is emptied
    // afterwards, so a test that wants the notices of a level change must call setCurrentLevel
    // itself.
    void goTo(const std::string& path)
    {
        tree->setCurrentLevel(path.empty() ? data.root : data.node(path), true, true);
        data.log.clear();
    }

    ColumnListView* column(size_t i) { return tree->columnList().at(i); }

    RootView* root { nullptr };
    TreeView* tree { nullptr };
    RecordingTreeSource data;
};

TEST_F(TreeViewTest, ColumnsShowThePathToTheCurrentLevel)
{
    makeTree();
    struct Case {
        const char* level;
        const char* columns;
        const char* selectedInLast;
    };
    const Case cases[] = {
        { "a/a1/deep", "root,a,a1,deep", "" },
        { "a/a1", "root,a,a1", "" },
        { "a/y", "root,a,a", "3" }, // a leaf shows its parent with the leaf selected
        { "b", "root,b", "" },
        { "", "root", "" },
    };
    for (const Case& c : cases) {
        goTo(c.level);
        std::string expected = c.columns;
        // A leaf has no column of its own, so the path ends at its parent: root,a with row 3
        // selected, after a1, a2 and x.
        if (std::string(c.level) == "a/y")
            expected = "root,a";
        EXPECT_EQ(columnPath(tree), expected) << c.level;
        EXPECT_EQ(selectedIn(tree->columnList().back()), c.selectedInLast) << c.level;
        // The two lists run in parallel, one level for each column, and must stay the same length.
        EXPECT_EQ(tree->columnList().size(), tree->columnLevels.size());
    }

    goTo("a/a1/deep");
    ColumnListView* first = column(0);
    EXPECT_EQ(selectedIn(first), "0") << "every column but the last shows the next level selected";
    EXPECT_EQ(selectedIn(column(1)), "0");
    // Goes from four columns to three and leaves only the root's level in common. The first column
    // must be the same object with its selection moved from row 0 (a) to row 1 (b).
    goTo("b/b1");
    EXPECT_EQ(column(0), first) << "a column whose level stays is kept";
    EXPECT_EQ(selectedIn(first), "1");
    EXPECT_EQ(columnPath(tree), "root,b,b1");
    EXPECT_EQ(root->subViews().size(), 1u);
    size_t scrollViews = 0;
    // Each column list sits in a scroll view directly below the tree, so counting the scroll views
    // finds columns that left the path but are still linked.
    for (View* sub : tree->subViews())
        scrollViews += dynamic_cast<ScrollView*>(sub) != nullptr;
    EXPECT_EQ(scrollViews, 3u) << "columns past the path leave the tree";
}

TEST_F(TreeViewTest, OddLevelsAndAnEmptyRoot)
{
    makeTree();
    // A leaf that left its parent: the parent's column, nothing selected.
    Node* y = data.node("a/y");
    y->retain();
    Node* a = data.node("a");
    // y keeps a as its super object but is no longer among its children. With z gone as well three
    // rows are left, and y's old row 3 lies past the end.
    a->children.erase(a->children.begin() + a->indexOf(y));
    a->children.back()->release(); // z goes too, so that indexes differ
    a->children.pop_back();
    tree->setCurrentLevel(y, true, true);
    EXPECT_EQ(columnPath(tree), "root,a");
    EXPECT_EQ(selectedIn(tree->columnList().back()), "");
    y->release();

    // A chain of super objects that never reaches the root.
    auto* orphan = static_cast<Node*>((new Node("orphan", false))->retain());
    tree->setCurrentLevel(orphan, true, true);
    EXPECT_EQ(columnPath(tree), "root");
    orphan->release();

    RecordingTreeSource empty;
    TreeView* bare = TreeView::createTreeView(root, &empty, rowHeight, columnWidth, { 0, 0, 300, 300 }, 0, false,
        nullptr);
    EXPECT_EQ(columnPath(bare), "root");
    EXPECT_EQ(bare->nSelectedForCurrentLevel(), 0);
    // Starts with a value in it to show that the call empties the set it is given, and does not
    // just add to it.
    std::set<int> selection { 7 };
    bare->selectionForCurrentLevel(selection);
    EXPECT_TRUE(selection.empty());
}

TEST_F(TreeViewTest, SettingTheLevelNotifiesOnlyRealChanges)
{
    makeTree();
    goTo("a");
    ColumnListView* last = column(1);
    tree->setCurrentLevel(data.node("a"), true, true);
    EXPECT_TRUE(data.log.empty()) << "the same level changes nothing";
    EXPECT_EQ(column(1), last);

    // The second argument is the update flag. Without it the level is stored at once while the
    // columns stay as they were, until calibrate rebuilds them from the stored level.
    tree->setCurrentLevel(data.node("b"), false, true);
    EXPECT_TRUE(data.log.empty()) << "without update: no rebuild, no notice";
    EXPECT_EQ(tree->currentLevelObject(), data.node("b"));
    EXPECT_EQ(columnPath(tree), "root,a");
    tree->calibrate();
    EXPECT_EQ(columnPath(tree), "root,b");

    // Makes the source ask for a1 from within the notice about a. The tree refuses a level change
    // while it is reporting one, so the log has one entry and the path stops at a.
    data.nestedLevelRequest = data.node("a/a1");
    tree->setCurrentLevel(data.node("a"), true, true);
    EXPECT_EQ(data.log, (std::vector<std::string> { "level a" })) << "a change asked for inside the notice is dropped";
    EXPECT_EQ(columnPath(tree), "root,a");
    // The same request made from outside must work, which shows that the refusal ended with the
    // notice.
    tree->setCurrentLevel(data.node("a/a1"), true, true);
    EXPECT_EQ(columnPath(tree), "root,a,a1") << "and the tree is free again afterwards";
}

TEST_F(TreeViewTest, SelectingInAColumnOpensOrClosesLevels)
{
    makeTree();
    goTo("a/a1/deep");
    // Rows 0 and 2 are a1 and x. With more than one row selected there is no single next level, so
    // a becomes the current level, and that notice comes before the one about the selection.
    column(1)->setMultiSelection(std::set<int> { 0, 2 });
    EXPECT_EQ(columnPath(tree), "root,a") << "several rows close the columns to the right";
    EXPECT_EQ(selectedIn(column(1)), "0,2");
    EXPECT_EQ(data.log, (std::vector<std::string> { "level a", "levelSelection" }));

    data.log.clear();
    column(1)->setSelection(1);
    EXPECT_EQ(columnPath(tree), "root,a,a2") << "one folder opens its column";
    EXPECT_EQ(selectedIn(column(1)), "1");
    EXPECT_EQ(data.log, (std::vector<std::string> { "level a2", "levelSelection" }));

    column(1)->setSelection(3);
    EXPECT_EQ(columnPath(tree), "root,a") << "one leaf closes them";
    EXPECT_EQ(selectedIn(column(1)), "3");

    std::set<int> selection;
    // The current level is a here, since a leaf was selected last, so index 4 means z.
    tree->setSelectionForCurrentLevel({ 4 });
    tree->selectionForCurrentLevel(selection);
    EXPECT_EQ(joined(selection), "4");
    std::vector<Object*> selected;
    tree->selectedObjectsForSuperObject(data.node("a"), selected);
    EXPECT_EQ(names(selected), "z");
    // The objects are handed out with a reference for the caller, which has to give it back.
    for (Object* object : selected)
        object->release();
    tree->setSelectionForCurrentLevel({ 0 });
    EXPECT_EQ(columnPath(tree), "root,a,a1") << "a folder index opens it";
    // The step before opened a1, so the index now counts a1's children. There is one, deep, and 9
    // is past it.
    tree->setSelectionForCurrentLevel({ 9 });
    EXPECT_EQ(columnPath(tree), "root,a,a1") << "an index out of range changes nothing";
}

TEST_F(TreeViewTest, AClickOnAFolderOpensIt)
{
    makeTree();
    // The column starts at the top of the window, so y = 22 + 11 = 33 falls in the middle of row
    // 1, which is b.
    column(0)->leftMouseDown(listMouse(LeftMouseDown, 20, rowHeight + 11));
    EXPECT_EQ(columnPath(tree), "root,b");
    EXPECT_NE(std::find(data.log.begin(), data.log.end(), "clicked root 1"), data.log.end());
}

TEST_F(TreeViewTest, SideArrowsMoveBetweenLevels)
{
    makeTree();
    column(0)->keyDown(listKey("LEFTARROW"));
    EXPECT_EQ(columnPath(tree), "root") << "nothing above the root";
    EXPECT_TRUE(data.log.empty());

    column(0)->keyDown(listKey("RIGHTARROW"));
    EXPECT_EQ(columnPath(tree), "root,a") << "into the first child";
    EXPECT_EQ(root->firstResponder(), column(0));

    goTo("a/a1");
    // Column 2 lists the children of a1. Going left makes a the level, and a shows as the selected
    // row 0 of the root's column, so the focus moves two columns back.
    column(2)->keyDown(listKey("LEFTARROW"));
    EXPECT_EQ(columnPath(tree), "root,a");
    EXPECT_EQ(root->firstResponder(), column(0)) << "the focus is where the new level shows selected";
    EXPECT_EQ(selectedIn(column(0)), "0");

    goTo("a/a2");
    column(2)->keyDown(listKey("RIGHTARROW"));
    EXPECT_EQ(columnPath(tree), "root,a,a2") << "an empty level has no first child";
}

TEST_F(TreeViewTest, ColumnsAreAsWideAsTheirLongestNameAndScrollIntoView)
{
    makeTree(400);
    goTo("a/a1/deep");
    float x = 0;
    for (ColumnListView* list : tree->columnList()) {
        Rectangle f = list->superView()->frame();
        EXPECT_EQ(f.left, x);
        // A column's scroll view is 30 wider than its list column: 140 + 30 = 170 here, as all the
        // names are short. Four of them make 680, more than the 400 visible, which is why the
        // strip has to scroll.
        EXPECT_EQ(f.right - f.left, columnWidth + 30);
        EXPECT_EQ(list->defaultColumnWidth, columnWidth);
        x = f.right;
    }
    EXPECT_EQ(tree->frame().right - tree->frame().left, 4 * (columnWidth + 30)) << "the strip is its columns";
    EXPECT_LT(tree->frame().left, 0) << "scrolled sideways to the new column";

    // The node is added behind the tree's back, so the new width appears only after calibrate.
    data.node("a")->add("a name long enough to need more than the least width", true);
    tree->calibrate();
    ColumnListView* wide = column(1);
    int text = wide->maxTextWidth(GetDefaultFont(DefaultFontSmall));
    // Makes sure the name really exceeds the least width; otherwise the checks below would be
    // comparing with the minimum of 140.
    ASSERT_GT(text + 40, columnWidth);
    EXPECT_EQ(wide->defaultColumnWidth, text + 40);
    EXPECT_EQ(wide->columnWidth(0), text + 40);
    Rectangle f = wide->superView()->frame();
    // The text, 40 for the list column and 30 for the scroll view. The next column has to start
    // where this one now ends.
    EXPECT_EQ(f.right - f.left, text + 70);
    EXPECT_EQ(column(2)->superView()->frame().left, f.right);
}

TEST_F(TreeViewTest, ColumnQuestionsReachTheSourceWithTheColumnsSuperObject)
{
    makeTree();
    goTo("a/a1");
    // The cases share this column, so none of them may close the column of a. Questions about the
    // column carry a; those about a row carry that row's object.
    ColumnListView* list = column(1);
    MenuItem item(7, String("Seven"), false, 0, 0, orvel_LanguageAny);
    Event e = listKey("X");
    struct Case {
        const char* what;
        std::function<void()> call;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        { "double click", [&] { tree->cellDoubleClicked(list, 2, e); }, { "doubleClicked a 2" } },
        { "drop over", [&] { EXPECT_TRUE(tree->acceptDropOver(list, 0)); }, { "accept a 0" } },
        { "delete", [&] { list->keyDown(listKey("DELETE")); }, { "key DELETE", "delete a" } },
        { "copy", [&] { list->doHandleMenuMessage(-100); }, { "copy a" } },
        { "paste", [&] { list->doHandleMenuMessage(-102); }, { "paste a" } },
        { "menu of the column", [&] { list->handleMenuMessage(7); }, { "menu 7 a" } },
        { "menu of a row", [&] { EXPECT_TRUE(tree->notifyHandleMenuMessage(list, 0, 7, true)); },
            { "menu 7 a1 contextual" } },
        { "menu past the rows", [&] { EXPECT_FALSE(tree->notifyHandleMenuMessage(list, 5, 7, true)); }, {} },
        { "menu item", [&] { EXPECT_TRUE(tree->notifyUpdateMenuItem(list, 2, &item, true)); }, { "update x" } },
        { "contextual menu", [&] { tree->notifyContextualMenuWillBegin(list, 1); }, { "contextual a 1" } },
        { "tree's contextual menu", [&] { tree->notifyContextualMenuWillBegin(e); }, { "contextual a1 -1" } },
        { "tree's contextual command", [&] { tree->handleContextualMenuMessage(7); }, { "menu 7 a1 contextual" } },
        { "reorder", [&] { tree->objectsReplacedBy(list, {}); }, { "replaced a " } },
    };
    for (const Case& c : cases) {
        data.log.clear();
        c.call();
        EXPECT_EQ(data.log, c.log) << c.what;
    }

    // A list that is no level of this tree gets nothing from it.
    auto* stranger = new ColumnListView;
    // Linked into the root view but not one of the tree's columns. The tree has no level for it
    // and must answer with false, zero or silence.
    stranger->link(root);
    data.log.clear();
    EXPECT_FALSE(tree->acceptDropOver(stranger, 0));
    EXPECT_EQ(tree->nObjects(stranger), 0);
    tree->cellDoubleClicked(stranger, 0, e);
    EXPECT_TRUE(data.log.empty());
}

TEST_F(TreeViewTest, RenamingInPlaceHandsTheNameOnAndRecalibrates)
{
    makeTree();
    goTo("a");
    data.renames = true;
    // Names the folder and a row in it: row 0 of a is a1, so the field appears in the column of a
    // with that name.
    tree->beginFieldEdit(data.node("a"), 0);
    TextField* field = column(1)->renameFieldView();
    ASSERT_TRUE(field->isVisible());
    EXPECT_EQ(field->text(), "a1");
    EXPECT_EQ(root->firstResponder(), field);

    data.log.clear();
    field->setStringValue(String("a first folder with a name far wider than the column"), 0, false);
    // Taking the focus away is what ends the edit and hands the name to the source.
    root->setFirstResponder(nullptr);
    EXPECT_EQ(data.log, (std::vector<std::string> { "rename a1 to a first folder with a name far wider than the column" }));
    EXPECT_GT(column(1)->defaultColumnWidth, columnWidth) << "the tree was laid out again for the new name";

    // Also when the source keeps the old name.
    data.renames = false;
    ColumnListView* list = column(1);
    // A width that layout cannot leave in place, as it is below the minimum. If it has changed
    // after the call, the columns were laid out again although the name was refused.
    list->defaultColumnWidth = 1;
    tree->renameObject(list, data.node("a/x"), String("w"));
    EXPECT_NE(list->defaultColumnWidth, 1);

    tree->beginFieldEdit(data.node("a"), 1);
    tree->endFieldEdit();
    EXPECT_FALSE(field->isVisible());
}

// Drags as a column reports them: will start, did start, a drop into some column, did end.
class TreeViewDragTest : public TreeViewTest {
protected:
    // Sets the selection and the copy flag before the two notices, so that the column already
    // describes the drag when the tree is told of it.
    void startDrag(ColumnListView* from, const std::set<int>& rows, bool copy = false)
    {
        from->setMultiSelection(rows);
        from->copyDrag = copy;
        tree->notifyDragWillStart(from);
        tree->notifyDragDidStart(from);
    }
    // Calls the tree as a column does after a drop. Mode 2 is a drop onto the row at index; the
    // objects are passed as given and need not match the rows that startDrag selected.
    void drop(ColumnListView* into, int index, int mode, std::vector<Object*> objects)
    {
        tree->objectsDropped(into, index, objects, mode, nullptr);
    }
};

TEST_F(TreeViewDragTest, ADraggedFolderClosesItsColumnAndAnAbortStaysAtItsParent)
{
    makeTree();
    goTo("a/a1");
    ColumnListView* from = column(1);
    startDrag(from, { 0 });
    EXPECT_EQ(columnPath(tree), "root,a") << "a folder cannot be dropped into itself";
    EXPECT_EQ(tree->dragLevel, data.node("a"));
    // Asking for the dragged folder directly must fail too, not just opening it through the
    // selection. The path stays at a, its parent.
    tree->setCurrentLevel(data.node("a/a1"), true, true);
    EXPECT_EQ(columnPath(tree), "root,a") << "a dragged folder never becomes a level";

    data.log.clear();
    tree->notifyDragDidEnd(from, true);
    EXPECT_EQ(columnPath(tree), "root,a");
    EXPECT_EQ(data.log.front(), "dragDidEnd aborted");
    EXPECT_TRUE(tree->draggedObjects.empty());
    EXPECT_EQ(tree->dragColumn, nullptr);
    EXPECT_EQ(tree->dragLevel, nullptr);
}

TEST_F(TreeViewDragTest, MovedObjectsShowAtTheirNewPlace)
{
    makeTree();
    // One folder onto another folder's row.
    goTo("a/a1");
    // a1 goes onto row 1 of the root, which is b, and is shown there once the drag has ended.
    startDrag(column(1), { 0 });
    Node* a1 = data.node("a/a1");
    drop(column(0), 1, 2, { a1 });
    EXPECT_EQ(data.log.back(), "dropped root 1 mode 2 a1");
    tree->notifyDragDidEnd(column(1), false);
    EXPECT_EQ(columnPath(tree), "root,b,a1") << "the moved folder is the level, with its column open";

    // Three leaves into a folder.
    goTo("a");
    ColumnListView* from = column(1);
    // a1 has left a by now, so the rows are a2 0, x 1, y 2 and z 3. The drop goes onto row 0, a2,
    // which was empty, so the leaves become its rows 0 to 2.
    startDrag(from, { 1, 2, 3 });
    EXPECT_EQ(columnPath(tree), "root,a");
    drop(from, 0, 2, { data.node("a/x"), data.node("a/y"), data.node("a/z") });
    data.log.clear();
    tree->notifyDragDidEnd(from, false);
    EXPECT_EQ(columnPath(tree), "root,a,a2");
    EXPECT_EQ(selectedIn(column(2)), "0,1,2") << "the moved leaves end selected";
    EXPECT_EQ(data.log.front(), "dragDidEnd");
}

TEST_F(TreeViewDragTest, ACopyDropEndsAtTheRowOrTheColumnDroppedInto)
{
    makeTree();
    // The source leaves its objects in place, as in a copy. Row 2 of a is therefore still x in the
    // second half.
    data.movesOnDrop = false;
    goTo("a");
    startDrag(column(1), { 2 }, true);
    // For a copy the tree goes to the new level at the drop itself; no end notice is sent in this
    // test.
    drop(column(0), 1, 2, { data.node("a/x") });
    EXPECT_EQ(columnPath(tree), "root,b");
    EXPECT_EQ(tree->dragColumn, nullptr) << "the tree's part of a copy drag ends with the drop";
    EXPECT_FALSE(tree->dragIsCopy);

    goTo("a");
    startDrag(column(1), { 2 }, true);
    // The root has rows 0 to 2. Index 5 names no row, so the level of the column itself becomes
    // current.
    drop(column(0), 5, 0, { data.node("a/x") });
    EXPECT_EQ(columnPath(tree), "root") << "past the rows: the column's own level";
}

TEST_F(TreeViewDragTest, AMoveToAnotherViewDeletesNothingThroughTheTree)
{
    makeTree();
    goTo("a");
    ColumnListView* from = column(1);
    startDrag(from, { 2 });
    data.log.clear();
    // While the drag runs, a request to delete the selection must not reach the source. The same
    // call after the end notice does.
    tree->objectsDeleteSelection(from, nullptr);
    EXPECT_TRUE(data.log.empty());
    tree->notifyDragDidEnd(from, false);
    tree->objectsDeleteSelection(from, nullptr);
    EXPECT_EQ(data.log.back(), "delete a") << "outside a drag deleting works";
}

TEST_F(TreeViewDragTest, TheDragColumnOutlivesThePathWhileTheDragUsesIt)
{
    makeTree();
    goTo("a/a1");
    ColumnListView* from = column(2);
    // Row 0 is deep, a child of a1. The column being dragged from belongs to a1, which is not
    // dragged itself and stays open.
    startDrag(from, { 0 });
    ASSERT_EQ(columnPath(tree), "root,a,a1");
    View* scroll = from->superView();

    tree->setCurrentLevel(data.node("b"), true, true);
    EXPECT_EQ(columnPath(tree), "root,b");
    EXPECT_FALSE(scroll->isVisible()) << "hidden, not unlinked";
    EXPECT_EQ(scroll->superView(), tree);
    // The hidden column has no place in the path any more, so its rows must come from the level
    // remembered for the drag.
    EXPECT_EQ(from->nObjects(), 1) << "it still lists the drag level's children";
    Object* shown = from->object(0);
    EXPECT_EQ(shown, data.node("a/a1/deep"));
    shown->release();

    tree->setCurrentLevel(data.node("a/a1"), true, true);
    EXPECT_EQ(column(2), from) << "back in its place";
    EXPECT_TRUE(scroll->isVisible());

    // Left hidden when the drag ends, it leaves the tree.
    tree->setCurrentLevel(data.node("b"), true, true);
    // Ending the drag unlinks the scroll view. The extra reference keeps it alive for the check
    // that follows.
    scroll->retain();
    tree->notifyDragDidEnd(from, false);
    EXPECT_EQ(scroll->superView(), nullptr);
    scroll->release();
}

} // namespace
