/*
 * Checks a one-column list view fed by a recording data source: its frame and cell rectangles, how
 * arrow keys move the selection, and the use of a list the caller made. makeList hangs the list in
 * a scroll view under the fixture's root, which is retained in SetUp and released in TearDown.
 */
#include "ListTestSupport.h"

#include "ui/ListView.h"
#include "ui/ScrollView.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::test;

namespace {

class ListViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = new RootView;
        root->retain();
        root->setFrame({ 0, 0, 800, 600 });
    }
    void TearDown() override { root->release(); }

    ListView* makeList(RecordingListSource& data, ListView* existing = nullptr)
    {
        list = ListView::createListView(root, &data, 18, 150, { 0, 0, 200, 100 }, 0, false, ScrollbarSkinDefault,
            existing);
        return list;
    }

    RootView* root { nullptr };
    ListView* list { nullptr };
};

TEST_F(ListViewTest, AllObjectsStayInOneColumn)
{
    RecordingListSource data(50);
    makeList(data);
    EXPECT_EQ(list->nRows(list), 50);
    EXPECT_EQ(list->columnCount(), 1);
    Rectangle f = list->frame();
    EXPECT_EQ(f.right - f.left, 150);
    // 50 rows of 18 pixels make 900, more than the 100 pixel high area, so the scroller can show.
    // Row 40 begins at 40 * 18 = 720.
    EXPECT_EQ(f.bottom - f.top, 900);
    EXPECT_TRUE(list->superScrollViewCanShowVScroller());
    EXPECT_EQ(list->indexToCellRect(40), (Rectangle { 0, 720, 150, 738 }));

    RecordingListSource none(0);
    makeList(none);
    EXPECT_EQ(list->frame(), Rectangle {});
}

TEST_F(ListViewTest, SideArrowsOnlyMoveFromNoSelection)
{
    RecordingListSource data(5);
    makeList(data);
    // Starts at a value that is no row, so a selection call that left it unwritten would fail the
    // check below.
    int index = -2;
    list->keyDown(listKey("RIGHTARROW"));
    list->selection(index);
    EXPECT_EQ(index, 4) << "from nothing the right arrow goes to the last object";
    for (const char* key : { "LEFTARROW", "RIGHTARROW" }) {
        list->keyDown(listKey(key));
        list->selection(index);
        EXPECT_EQ(index, 4) << key;
    }
    list->keyDown(listKey("UPARROW"));
    list->selection(index);
    EXPECT_EQ(index, 3);
}

TEST_F(ListViewTest, AnExistingListIsPlacedInTheNewScrollView)
{
    RecordingListSource data(3);
    auto* mine = new ListView;
    EXPECT_EQ(makeList(data, mine), mine);
    EXPECT_TRUE(dynamic_cast<ScrollView*>(mine->superView()));
    EXPECT_EQ(mine->defaultColumnWidth, 150);
    EXPECT_EQ(mine->frameFlags(), int(FrameBottomFollowsHeight));
}

} // namespace
