/*
 * Drives the workspace view in edit mode, where a tab carries a zone pop-up and its tab view a set
 * of tool buttons. A test applies a layout dictionary, presses tools or picks zones through the
 * fixture's helpers, then checks the resulting view tree, frames and titles, or the layout as XML.
 * Tools and pop-ups act by sending a message to the workspace view, which rebuilds the tree, so
 * pointers taken before a press may stand at another place in the tree afterwards. Frames are
 * checked exactly and rest on the fixture's area of 1000 x 700.
 */
#include "browser/WorkspaceFixture.h"

#include "core/MenuMessage.h"
#include "platform/linux/Event.h"

using namespace orvel;
using orvel::test::layoutOf;
using orvel::test::splitNode;
using orvel::test::tabNode;

namespace {

class WorkspaceEditModeTest : public orvel::test::WorkspaceFixture {
protected:
    // Edit mode is on before a test applies its layout, so the tab views a layout creates must get
    // their controls while it is read.
    void SetUp() override
    {
        WorkspaceFixture::SetUp();
        workspace->setEditMode(true);
    }

    // The tool buttons reach the workspace view as a click's control message.
    static constexpr int splitStacked = WorkspaceSuperView::ToolSplitStacked;
    static constexpr int splitSideBySide = WorkspaceSuperView::ToolSplitSideBySide;
    static constexpr int addTab = WorkspaceSuperView::ToolAddTab;
    static constexpr int removeTab = WorkspaceSuperView::ToolRemoveTab;
};

// Takes the first title of an item, in menu order; the place in the result is the place that
// menuSelected expects.
std::vector<std::string> itemTitles(PullDownMenu* popup)
{
    std::vector<std::string> out;
    for (const MenuItem& item : popup->items())
        out.push_back(item.titles[0].asCString());
    return out;
}

// Edit mode puts the controls on and takes them off again without changing the tabs' own titles or
// order.
TEST_F(WorkspaceEditModeTest, SwitchingGivesEveryTabItsZonePopupAndTheTools)
{
    apply(layoutOf({ tabNode({ 0, 4 }, 0) }));
    TabView* tabs = tabsOf(root());
    ASSERT_NE(popupOf(tabs, 0), nullptr);
    EXPECT_EQ(itemTitles(popupOf(tabs, 0)), (std::vector<std::string> { "Empty", "Groups", "Clips", "Player",
                                                "Metadata", "Find", "Info", "Keywords", "Catalogs" }));
    // The value of a pop-up is the zone's number, not its place in the menu: Player is zone 0 but
    // stands fourth, after Empty, Groups and Clips.
    EXPECT_EQ(popupOf(tabs, 0)->doubleValue(0), 0);
    EXPECT_EQ(popupOf(tabs, 1)->doubleValue(0), 4);
    EXPECT_EQ(tabs->workspaceEditButtons().size(), 4u);

    // SetUp switched the mode on already; a second switch must not add a second set of tools,
    // which would make eight buttons.
    workspace->setEditMode(true);
    EXPECT_EQ(tabs->workspaceEditButtons().size(), 4u);
    workspace->setEditMode(false);
    EXPECT_FALSE(workspace->isEditMode());
    EXPECT_EQ(popupOf(tabs, 0), nullptr);
    EXPECT_TRUE(tabs->workspaceEditButtons().empty());
    EXPECT_EQ(titles(tabs), (std::vector<std::string> { "Player", "Clips" }));
    // Switching off twice must be as harmless as switching on twice.
    workspace->setEditMode(false);
    EXPECT_TRUE(tabs->workspaceEditButtons().empty());
}

// A panel can be in one tab only, so giving it to a tab takes it from the tab that showed it; that
// tab stays, as an empty one.
TEST_F(WorkspaceEditModeTest, ChoosingAZoneMovesItsPanelAndEmptiesTheTabItLeft)
{
    apply(layoutOf({ splitNode(1, 0.5, { tabNode({ 0, 1 }, 0), tabNode({ 4, -1000 }, 0) }) }));
    TabView* left = tabsOf(pane(root(), 0));
    TabView* right = tabsOf(pane(root(), 1));

    // Tab 1 of the right pane, empty so far, takes the Player from tab 0 of the left one. The
    // changed tab also becomes current, where the layout had asked for tab 0.
    choose(right, 1, 0);
    EXPECT_EQ(workspaceTabs::currentTab(right), 1);
    EXPECT_EQ(titles(right), (std::vector<std::string> { "Clips", "Player" }));
    EXPECT_EQ(titles(left), (std::vector<std::string> { "Empty", "Info" }));
    EXPECT_EQ(popupOf(left, 0)->doubleValue(0), -1000);
    // The panel view itself is moved under the new tab's content view; a changed title alone would
    // not show that.
    EXPECT_EQ(workspace->panelView(0)->superView(), right->contentView(1));

    // Empty takes the panel out; it can be chosen again anywhere.
    choose(right, 1, WorkspaceSuperView::emptyZone);
    EXPECT_EQ(titles(right), (std::vector<std::string> { "Clips", "Empty" }));
    EXPECT_TRUE(right->contentView(1)->subViews().empty());
    // The Player is in no tab at this point, so this puts back a panel that has no tab to leave.
    choose(left, 0, 0);
    EXPECT_EQ(zones(left), (std::vector<int> { 0, 1 }));

    // Menu messages of the pop-ups, and anything but control messages, are ignored.
    MenuMessage menu;
    menu.tag = 0;
    workspace->handle(&menu);
    workspace->handle(nullptr);
    EXPECT_EQ(zones(left), (std::vector<int> { 0, 1 }));
}

// A new tab goes to the end and leaves the current tab alone, while the remove tool takes away
// whichever tab is current.
TEST_F(WorkspaceEditModeTest, AddingAndRemovingTabs)
{
    apply(layoutOf({ tabNode({ 0, 1 }, 0) }));
    TabView* tabs = tabsOf(root());
    press(tabs, addTab);
    EXPECT_EQ(titles(tabs), (std::vector<std::string> { "Player", "Info", "Empty" }));
    EXPECT_NE(popupOf(tabs, 2), nullptr);
    EXPECT_EQ(workspaceTabs::currentTab(tabs), 0);

    // Info at place 1 is made current, so it is the one removed and Empty moves from place 2 to
    // place 1.
    tabs->setCurrentTab(1, true, false);
    press(tabs, removeTab);
    EXPECT_EQ(titles(tabs), (std::vector<std::string> { "Player", "Empty" }));
    // The pop-up's tag follows its tab's place: Empty was the third tab and is now the second, so
    // its tag has to go down to 1.
    EXPECT_EQ(popupOf(tabs, 1)->tag(), 1);
    // The first press takes Empty away, the second finds Player alone and must change nothing.
    press(tabs, removeTab);
    press(tabs, removeTab);
    // The last tab of the root tab view stays.
    EXPECT_EQ(titles(tabs), (std::vector<std::string> { "Player" }));
    EXPECT_EQ(root(), tabs);
}

TEST_F(WorkspaceEditModeTest, SplittingPutsANewEmptyTabViewBesideTheOld)
{
    apply(layoutOf({ tabNode({ 0, 1 }, 1) }));
    TabView* old = tabsOf(root());
    press(old, splitStacked);
    SplitView* split = splitOf(root());
    ASSERT_NE(split, nullptr);
    EXPECT_EQ(split->orientation, SplitViewPanesStacked);
    EXPECT_EQ(split->position, 0.5);
    EXPECT_EQ(split->frame(), (Rectangle { 0, 0, 1000, 700 }));
    // The old tab view is moved into the split view as it is, not made anew, so pointers to it
    // stay good and its tabs are kept.
    EXPECT_EQ(pane(split, 0), old);
    TabView* below = tabsOf(pane(split, 1));
    ASSERT_NE(below, nullptr);
    EXPECT_EQ(titles(below), std::vector<std::string> { "Empty" });
    // The divider takes 7 of the 700 units. Half of the remaining 693 is 346.5, cut to 346, so the
    // lower pane starts at 353 and is 347 high.
    EXPECT_EQ(old->frame(), (Rectangle { 0, 0, 1000, 346 }));
    EXPECT_EQ(below->frame(), (Rectangle { 0, 353, 1000, 700 }));
    EXPECT_TRUE(workspaceTabs::inEditMode(below));
    EXPECT_EQ(workspace->tabViews(), (std::set<TabView*> { old, below }));

    // The second pane split side by side keeps the second place.
    press(below, splitSideBySide);
    SplitView* inner = splitOf(pane(split, 1));
    ASSERT_NE(inner, nullptr);
    EXPECT_EQ(pane(split, 0), old);
    EXPECT_EQ(inner->orientation, SplitViewPanesSideBySide);
    EXPECT_EQ(pane(inner, 0), below);
    // Frames count from the parent's corner: the pane starts at 353 in the outer split view but at
    // 0 in the inner one, which has the whole 347 of height.
    EXPECT_EQ(below->frame(), (Rectangle { 0, 0, 496, 347 }));
    // The old tab view, the one below, and the new empty one beside it.
    EXPECT_EQ(workspace->tabViews().size(), 3u);
}

TEST_F(WorkspaceEditModeTest, RemovingTheOnlyTabOfAPaneClosesIt)
{
    // The bottom pane of the root split: the top pane becomes the root and follows the area.
    apply(layoutOf({ splitNode(0, 0.5, { tabNode({ 0 }, 0), tabNode({ 1 }, 0) }) }));
    TabView* top = tabsOf(pane(root(), 0));
    press(tabsOf(pane(root(), 1)), removeTab);
    EXPECT_EQ(root(), top);
    EXPECT_EQ(top->frame(), (Rectangle { 0, 0, 1000, 700 }));
    EXPECT_EQ(workspace->tabViews(), std::set<TabView*> { top });
    // The tab view was sized by a split view before; now that it is the root, it has to be resized
    // along with the workspace view.
    workspace->setFrame({ 0, 0, 800, 600 });
    EXPECT_EQ(top->frame(), (Rectangle { 0, 0, 800, 600 }));

    // A first pane whose sibling is a split view: the split view takes the common parent's
    // first place and the enclosing split view lays it out.
    workspace->setFrame({ 0, 0, 1000, 700 });
    apply(layoutOf({ splitNode(1, 0.5, { splitNode(0, 0.5, { tabNode({ 2 }, 0),
        splitNode(1, 0.5, { tabNode({ 3 }, 0), tabNode({ 4 }, 0) }) }), tabNode({ 5 }, 0) }) }));
    // The tree is outer (side by side) over parent (stacked) and zone 5; parent holds zone 2 above
    // sibling, and sibling holds zones 3 and 4. Removing zone 2 leaves parent with one pane, so
    // parent goes and sibling moves up.
    SplitView* outer = splitOf(root());
    SplitView* parent = splitOf(pane(outer, 0));
    SplitView* sibling = splitOf(pane(parent, 1));
    press(tabsOf(pane(parent, 0)), removeTab);
    EXPECT_EQ(pane(outer, 0), sibling);
    EXPECT_EQ(outer->subViews().size(), 2u);
    // Sibling had the lower half of the left column and now fills its whole height of 700; the
    // width of 496 is unchanged.
    EXPECT_EQ(sibling->frame(), (Rectangle { 0, 0, 496, 700 }));
    EXPECT_EQ(workspace->tabViews().size(), 3u);

    // A stored split view with a single pane: nothing could take its place, so it stays.
    apply(layoutOf({ splitNode(0, 0.5, { tabNode({ 6 }, 0) }) }));
    std::string before = currentXML();
    press(tabsOf(pane(root(), 0)), removeTab);
    EXPECT_EQ(currentXML(), before);
}

// The user drags a divider, then picks zones: the stored layout says both.
TEST_F(WorkspaceEditModeTest, ResizedAndSwappedZonesAreWhatTheLayoutStores)
{
    apply(layoutOf({ splitNode(1, 0.5, { tabNode({ 4 }, 0), tabNode({ 0 }, 0) }) }));
    SplitView* split = splitOf(root());
    // Local and outer coordinates can be the same here because the split view fills the area from
    // its corner at 0, 0.
    auto mouse = [](int type, double x, double y) {
        Event event;
        event.type = type;
        event.localX = event.x = x;
        event.localY = event.y = y;
        return event;
    };
    // With the position at 0.5 the divider lies between 496 and 503, so a press at 499 hits it.
    ASSERT_TRUE(split->handleMouseEvent(mouse(LeftMouseDown, 499, 300)));
    split->leftMouseDown(mouse(LeftMouseDown, 499, 300));
    split->mouseDrag(mouse(MouseDrag, 399, 300));
    split->mouseDrag(mouse(MouseDrag, 299, 300));
    split->leftMouseUp(mouse(LeftMouseUp, 299, 300));
    // The two drags move the pointer 200 units left, a fifth of the width of 1000: 0.5 less 0.2 is
    // 0.3.
    EXPECT_DOUBLE_EQ(split->position, 0.3);

    TabView* left = tabsOf(pane(split, 0));
    TabView* right = tabsOf(pane(split, 1));
    // This empties the right tab and leaves Clips without a tab, so a swap takes the second choice
    // as well.
    choose(left, 0, 0);
    choose(right, 0, 4);
    // The position is read from the split view, not written as 0.3: the check above allows a tiny
    // rounding difference, but the XML texts are compared exactly.
    Dictionary* expected = layoutOf({ splitNode(1, split->position, { tabNode({ 0 }, 0), tabNode({ 4 }, 0) }) });
    expected->retain();
    EXPECT_EQ(currentXML(), orvel::test::xmlOf(expected));
    expected->release();
}

} // namespace
