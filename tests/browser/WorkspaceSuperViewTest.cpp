/*
 * Checks how the workspace view keeps its panels and arranges them in split and tab views. The
 * shared fixture supplies a workspace with panels subscribed under zone numbers; apply() builds a
 * tree of views from a layout, and root(), splitOf(), pane() and tabsOf() lead down that tree to
 * the view under test. Panels are held by zone and the tree is built around them, so a layout can
 * be reset without losing a panel.
 */
#include "browser/WorkspaceFixture.h"

#include "ui/RootView.h"

using namespace orvel;
using orvel::test::layoutOf;
using orvel::test::splitNode;
using orvel::test::tabNode;

namespace {

class WorkspaceSuperViewTest : public orvel::test::WorkspaceFixture { };

// A plain TEST, because a workspace fresh from its constructor is needed, without the fixture's
// panels.
TEST(WorkspaceSuperViewConstruction, StartsWithOneEmptyTabFillingTheArea)
{
    auto* workspace = new WorkspaceSuperView;
    workspace->retain();
    ASSERT_EQ(workspace->subViews().size(), 1u);
    auto* tabs = dynamic_cast<TabView*>(workspace->subViews().front());
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(workspace->tabViews(), std::set<TabView*> { tabs });
    EXPECT_EQ(workspace->zoneList(), std::vector<int> { WorkspaceSuperView::emptyZone });
    EXPECT_EQ(orvel::test::tabTitles(tabs), std::vector<std::string> { "Empty" });
    EXPECT_EQ(tabs->frame(), workspace->frame());
    // The root node follows the working area.
    workspace->setFrame({ 0, 0, 300, 200 });
    EXPECT_EQ(tabs->frame(), (Rectangle { 0, 0, 300, 200 }));
    workspace->release();
}

TEST_F(WorkspaceSuperViewTest, ZonesKeepTheirFirstSubscriptionAndOrder)
{
    EXPECT_EQ(workspace->zoneList(), (std::vector<int> { -1000, 5, 4, 0, 3, 2, 1, 6, 7 }));

    View* first = workspace->panelView(5);
    auto* second = new View;
    second->retain();
    workspace->subscribeView(5, "Other", second);
    EXPECT_EQ(workspace->panelView(5), first);
    EXPECT_EQ(workspace->zoneTitle(5), String("Groups"));
    // The 1 is the test's own reference: the refused view was not retained, and zone 5 keeps its
    // first view and title.
    EXPECT_EQ(second->retainCount(), 1);
    std::vector<int> order = workspace->zoneList();
    EXPECT_EQ(std::count(order.begin(), order.end(), 5), 1);
    second->release();

    workspace->unsubscribeView(7);
    // Zone 42 was never subscribed; removing it changes nothing.
    workspace->unsubscribeView(42);
    EXPECT_EQ(workspace->zoneList(), (std::vector<int> { -1000, 5, 4, 0, 3, 2, 1, 6 }));
    EXPECT_EQ(workspace->panelView(7), nullptr);
}

TEST_F(WorkspaceSuperViewTest, ResetLeavesOneEmptyTabAndKeepsThePanels)
{
    apply(layoutOf({ splitNode(1, 0.3, { tabNode({ 5, 4 }, 1), splitNode(0, 0.5, { tabNode({ 0 }, 0), tabNode({ 3 }, 0) }) }) }));
    ASSERT_EQ(workspace->tabViews().size(), 3u);
    View* player = workspace->panelView(0);
    player->retain();

    workspace->resetToEmpty();

    TabView* tabs = tabsOf(root());
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(workspace->tabViews(), std::set<TabView*> { tabs });
    EXPECT_EQ(titles(tabs), std::vector<std::string> { "Empty" });
    EXPECT_EQ(tabs->frame(), (Rectangle { 0, 0, 1000, 700 }));
    EXPECT_EQ(workspace->panelView(0), player);
    // Out of the working area, still held by the zone table.
    View* above = player->superView();
    // The whole chain is walked, since the panel may still sit in a tab view that is itself
    // detached.
    while (above && above != workspace)
        above = above->superView();
    EXPECT_EQ(above, nullptr);
    // One reference is the test's own, so 2 or more means something else still holds the panel.
    EXPECT_GE(player->retainCount(), 2);
    player->release();
}

TEST_F(WorkspaceSuperViewTest, CalibratingASplitViewLaysOutEveryEnclosingOne)
{
    apply(layoutOf({ splitNode(1, 0.5, { tabNode({ 5 }, 0),
        splitNode(0, 0.5, { tabNode({ 4 }, 0), splitNode(1, 0.5, { tabNode({ 0 }, 0), tabNode({ 3 }, 0) }) }) }) }));
    SplitView* outer = splitOf(root());
    SplitView* middle = splitOf(pane(outer, 1));
    SplitView* inner = splitOf(pane(middle, 1));
    ASSERT_TRUE(outer && middle && inner);
    // Positions changed without laying out; calibrating the innermost applies all three.
    {
        WriteLockHold hold(View::setFrameLock());
        outer->position = 0.25;
        middle->position = 0.75;
        inner->position = 0.5;
    }
    workspace->calibrateSuperSplitviews(inner);
    // (1000 - 7) x 0.25 = 248; (700 - 7) x 0.75 = 519; (745 - 7) x 0.5 = 369.
    EXPECT_EQ(pane(outer, 0)->frame().right, 248);
    // 693 x 0.75 is 519.75: the fraction is cut off, not rounded.
    EXPECT_EQ(pane(middle, 0)->frame().bottom, 519);
    // The left edge is 248 plus the gap of 7, which leaves 1000 - 255 = 745 for the innermost
    // split.
    EXPECT_EQ(middle->frame(), (Rectangle { 255, 0, 1000, 700 }));
    EXPECT_EQ(pane(inner, 0)->frame().right, 369);
}

TEST_F(WorkspaceSuperViewTest, RelaxedColourMarksOnlyTheTabShowingThePanel)
{
    auto* rootView = new RootView;
    rootView->retain();
    workspace->link(rootView);
    apply(layoutOf({ tabNode({ 0, 1, 2 }, 0) }));
    TabView* tabs = tabsOf(root());
    ASSERT_NE(tabs, nullptr);
    // Reads the buttons afresh at each call, in tab order, so panel 2 of { 0, 1, 2 } is the third
    // mark.
    auto marks = [&] {
        std::vector<bool> out;
        for (Button* button : tabs->buttons())
            out.push_back(button->relaxedLook);
        return out;
    };

    workspace->setTabRelaxedColorSel(workspace->panelView(2), true);
    EXPECT_EQ(marks(), (std::vector<bool> { false, false, true }));
    workspace->setTabRelaxedColorSel(workspace->panelView(2), false);
    EXPECT_EQ(marks(), (std::vector<bool> { false, false, false }));
    // A panel shown in no tab, and a view that is no panel.
    workspace->setTabRelaxedColorSel(workspace->panelView(7), true);
    workspace->setTabRelaxedColorSel(nullptr, true);
    EXPECT_EQ(marks(), (std::vector<bool> { false, false, false }));

    workspace->unlink();
    // The tab still shows panel 2, so only the missing link to a root view keeps the mark off.
    workspace->setTabRelaxedColorSel(workspace->panelView(2), true);
    EXPECT_EQ(marks(), (std::vector<bool> { false, false, false }));
    rootView->release();
}

} // namespace
