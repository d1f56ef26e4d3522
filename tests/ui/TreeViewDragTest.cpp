/*
 * Drags rows between the columns of a tree view in a real window, by feeding window positions to
 * the window's drag calls, and checks where the rows and the open levels end up. The set-up opens
 * folder a beside the root's column and empties the log, so that a test's log starts with its own
 * drag. A test presses on a row, may hover over folders, and releases over a column. The tree
 * hands the drop to the recording source, whose log lines are compared together with the tree's
 * column path.
 */
#include "render/GLTestSupport.h"

#include "TreeTestSupport.h"

#include "platform/linux/Window.h"
#include "ui/ScrollView.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::test;

namespace {

constexpr int rowHeight = 22;

// A tree view in a window; rows are dragged between its columns through the window's own drag
// and drop, at window positions, as its event routing does.
class TreeViewWindowDragTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // GoogleTest still calls TearDown when this check ends SetUp early; window is then null,
        // which TearDown tests for.
        ORVEL_REQUIRE_GL();
        window = new Window;
        window->init({ 100, 100, 900, 400 }, "tree", WindowTypeNormal, false, 0, 0);
        root = window->rootView();
        root->setFrame({ 0, 0, 800, 300 });
        root->renderThreadSpendTime();
        Node* a = data.root->add("a");
        a->add("a1");
        for (const char* leaf : { "x", "y" })
            a->add(leaf, true);
        data.root->add("b")->add("b1");
        tree = TreeView::createTreeView(root, &data, rowHeight, 140, { 0, 0, 780, 280 }, 0, false, nullptr);
        tree->dragEnabled = true;
        tree->columnsMoveOnDrag = true;
        // Allows both kinds of drop seen in the logs below: mode 1 with row -1 for a column as a
        // whole, and mode 2 for a drop onto a row.
        tree->dropFlags[itemType] = TableDropWholeTable | TableDropOntoCell;
        tree->setDropAcceptedTypes({ itemType });
        tree->setCurrentLevel(data.node("a"), true, true);
        root->renderThreadSpendTime();
        data.log.clear();
    }

    void TearDown() override
    {
        if (!window)
            return;
        // A failed ASSERT can leave a test in the middle of a drag, so the drag is ended while the
        // window and its root view still exist.
        root->finishDrag(true, nullptr, nullptr);
        root->finishAnyAbortingDrag();
        window->die();
        Window::mainThreadPeriodical();
    }

    // The centre of a row of a column, in the window.
    static void windowPoint(ColumnListView* list, int index, int& x, int& y)
    {
        // Index 1 gives top + 22 + 11 = top + 33, the middle of the second row. The index is not
        // checked against the rows, so one past the last row gives a point in the empty part below
        // them.
        Rectangle abs = list->absRect();
        x = int(abs.left) + 40;
        y = int(abs.top) + index * rowHeight + rowHeight / 2;
    }

    void pressAndDrag(ColumnListView* list, int index, int modifiers)
    {
        int x = 0;
        int y = 0;
        windowPoint(list, index, x, y);
        startListDrag(list, x, y, modifiers);
        ASSERT_TRUE(root->dragInProgress());
    }

    void hoverOver(ColumnListView* list, int index)
    {
        int x = 0;
        int y = 0;
        windowPoint(list, index, x, y);
        window->dragUpdate(x, y);
    }

    void releaseOver(ColumnListView* list, int index)
    {
        int x = 0;
        int y = 0;
        windowPoint(list, index, x, y);
        // Moves the pointer first, so that the drag has seen the release position before the
        // button goes up.
        window->dragUpdate(x, y);
        window->dragRelease(x, y);
    }

    ColumnListView* column(size_t i) { return tree->columnList().at(i); }

    Window* window { nullptr };
    RootView* root { nullptr };
    TreeView* tree { nullptr };
    RecordingTreeSource data;
};

TEST_F(TreeViewWindowDragTest, ALeafDraggedOntoAFolderOfAnotherColumnEndsSelectedThere)
{
    ASSERT_EQ(columnPath(tree), "root,a");
    pressAndDrag(column(1), 1, 0); // x
    EXPECT_EQ(tree->dragColumn, column(1));
    releaseOver(column(0), 1); // onto b

    auto dropped = std::find_if(data.log.begin(), data.log.end(),
        [](const std::string& line) { return line.rfind("dropped", 0) == 0; });
    ASSERT_NE(dropped, data.log.end());
    EXPECT_EQ(*dropped, "dropped root 1 mode 2 x") << "onto the row of b in the root's column";
    EXPECT_EQ(columnPath(tree), "root,b");
    EXPECT_EQ(selectedIn(tree->columnList().back()), "1") << "x after b1 in b";
    EXPECT_EQ(std::count(data.log.begin(), data.log.end(), "delete root"), 0);
    EXPECT_EQ(std::count(data.log.begin(), data.log.end(), "delete a"), 0) << "the source moved it itself";
    EXPECT_EQ(tree->dragColumn, nullptr);
}

TEST_F(TreeViewWindowDragTest, AFolderDraggedToTheEmptyPartOfAColumnMovesBesideItsRows)
{
    tree->setCurrentLevel(data.node("a/a1"), true, true);
    root->renderThreadSpendTime();
    ASSERT_EQ(columnPath(tree), "root,a,a1");
    pressAndDrag(column(1), 0, 0); // a1, whose column is open
    EXPECT_EQ(columnPath(tree), "root,a") << "a dragged folder's column closes";
    root->renderThreadSpendTime();
    // The root has two rows, 44 high, and index 5 lies at 5 * 22 + 11 = 121. No row is hit, hence
    // row -1 and mode 1 in the log.
    releaseOver(column(0), 5); // below the root's rows

    auto dropped = std::find_if(data.log.begin(), data.log.end(),
        [](const std::string& line) { return line.rfind("dropped", 0) == 0; });
    ASSERT_NE(dropped, data.log.end());
    EXPECT_EQ(*dropped, "dropped root -1 mode 1 a1");
    EXPECT_EQ(columnPath(tree), "root,a1") << "the moved folder is the level at its new place";
}

TEST_F(TreeViewWindowDragTest, HoveringAFolderOpensItsColumnWhileTheDragGoesOn)
{
    pressAndDrag(column(1), 1, 0); // x
    ColumnListView* from = column(1);
    View* fromScroll = from->superView();
    // Held so that its super view can still be asked for after the drag, when the tree has let go
    // of it.
    fromScroll->retain();
    hoverOver(column(0), 1); // b
    EXPECT_EQ(columnPath(tree), "root,b");
    EXPECT_FALSE(from->superView()->isVisible()) << "the column the drag came from is only hidden";
    root->renderThreadSpendTime();
    // Looked up anew: column 1 is now b's column, while from still points to the hidden column of
    // a.
    hoverOver(column(1), 0); // b1
    EXPECT_EQ(columnPath(tree), "root,b,b1");
    root->renderThreadSpendTime();
    releaseOver(column(2), 3); // the empty column of b1

    EXPECT_NE(std::find(data.log.begin(), data.log.end(), "dropped b1 -1 mode 1 x"), data.log.end());
    EXPECT_EQ(columnPath(tree), "root,b,b1");
    EXPECT_EQ(selectedIn(column(2)), "0") << "x selected in its new folder";
    EXPECT_EQ(fromScroll->superView(), nullptr) << "the hidden column left the tree with the drag";
    fromScroll->release();
}

} // namespace
