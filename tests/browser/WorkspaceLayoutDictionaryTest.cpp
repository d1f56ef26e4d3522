/*
 * Checks how the workspace view reads layout dictionaries and writes them back. Well-formed
 * layouts must survive the round trip as identical XML, while odd ones have to end in a defined
 * tree: unknown zones become empty tabs, indexes and positions are brought into range, unknown
 * nodes are dropped. Layouts go in through deserializeFromDict, mostly by way of the fixture's
 * apply, and the result is read from the view tree or from currentXML. A layout without a list of
 * roots leaves the area alone, whereas an empty list clears it.
 */
#include "browser/WorkspaceFixture.h"

using namespace orvel;
using orvel::test::layoutOf;
using orvel::test::splitNode;
using orvel::test::tabNode;
using orvel::test::xmlOf;

namespace {

class WorkspaceLayoutDictionaryTest : public orvel::test::WorkspaceFixture { };

// Nothing is applied here: the view starts with one tab view of its own, so it can be stored
// before a layout is ever read.
TEST_F(WorkspaceLayoutDictionaryTest, ANewWorkspaceWritesOneEmptyTab)
{
    Dictionary* expected = layoutOf({ tabNode({ -1000 }, 0) });
    expected->retain();
    EXPECT_EQ(currentXML(), xmlOf(expected));
    expected->release();
}

// Every layout the program writes itself is read back into the same tree and written again
// byte for byte.
TEST_F(WorkspaceLayoutDictionaryTest, LayoutsAreWrittenBackIdentically)
{
    // From a single tab to splits nested on both sides, and last a tab view without tabs, whose
    // current tab is -1. The split positions are sums of powers of two, so a double holds them
    // exactly.
    std::vector<Dictionary*> layouts = {
        layoutOf({ tabNode({ 0 }, 0) }),
        layoutOf({ splitNode(1, 0.5, { tabNode({ 3, 6, 2 }, 2), tabNode({ 4 }, 0) }) }),
        layoutOf({ splitNode(0, 0.25, { splitNode(1, 0.625, { tabNode({ 5, 7 }, 1), tabNode({ 0, -1000 }, 0) }),
            splitNode(1, 0.75, { tabNode({ 4 }, 0), tabNode({ 1, 3, 6, 2 }, 3) }) }) }),
        layoutOf({ tabNode({}, -1) }),
    };
    for (Dictionary* layout : layouts) {
        // The dictionary is needed again after the reading, for the comparison, so it is held
        // until then.
        layout->retain();
        workspace->deserializeFromDict(layout);
        EXPECT_EQ(currentXML(), xmlOf(layout));
        layout->release();
    }
}

TEST_F(WorkspaceLayoutDictionaryTest, ReadingBuildsTheTabsAndPanes)
{
    apply(layoutOf({ tabNode({ 0, 1, 2, 3, 6 }, 2) }));
    TabView* tabs = tabsOf(root());
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(titles(tabs), (std::vector<std::string> { "Player", "Info", "Find", "Metadata", "Keywords" }));
    EXPECT_EQ(workspaceTabs::currentTab(tabs), 2);
    View* player = workspace->panelView(0);
    EXPECT_EQ(player->superView(), tabs->contentView(0));
    Rectangle content = tabs->contentView(0)->frame();
    // The panel fills the content view in that view's own coordinates, so its frame starts at 0, 0
    // wherever the content view lies.
    EXPECT_EQ(player->frame(), (Rectangle { 0, 0, content.right - content.left, content.bottom - content.top }));

    apply(layoutOf({ splitNode(1, 0.5, { tabNode({ 3, 6, 2 }, 0), tabNode({ 4 }, 0) }) }));
    SplitView* split = splitOf(root());
    ASSERT_NE(split, nullptr);
    EXPECT_EQ(split->dividerStyle, WorkspaceSuperView::dividerStyle);
    EXPECT_EQ(split->frame(), (Rectangle { 0, 0, 1000, 700 }));
    // The divider takes 7 of the 1000 units; half of the other 993 is 496.5, cut to 496, and the
    // second pane begins 7 further on, at 503.
    EXPECT_EQ(pane(split, 0)->frame(), (Rectangle { 0, 0, 496, 700 }));
    EXPECT_EQ(pane(split, 1)->frame(), (Rectangle { 503, 0, 1000, 700 }));
    EXPECT_EQ(zones(tabsOf(pane(split, 1))), std::vector<int> { 4 });
    EXPECT_EQ(workspace->tabViews().size(), 2u);
}

// The layout is a function, so a case's dictionary is made only when the case runs and none is
// left over if the test stops early. The titles and the current tab are the expected results.
struct OddNodeCase {
    const char* name;
    Dictionary* (*layout)();
    std::vector<std::string> titles;
    int current;
};

// Changes the node it is given and returns the same one, so it can stand inside a builder call.
Dictionary* withoutKeys(Dictionary* node, std::initializer_list<const char*> keys)
{
    for (const char* key : keys)
        node->remove(key);
    return node;
}

TEST_F(WorkspaceLayoutDictionaryTest, OddTabNodesGiveEmptyTabsAndClampedCurrentTabs)
{
    // A current tab out of range goes to the last tab, from either side: 7 of three tabs gives 2,
    // and -3 of two gives 1. Without the key it is 0, and without tabs -1. The zone 2^32 + 5 would
    // turn into 5, Groups, if cut to 32 bits, so it must be judged before it is narrowed.
    const OddNodeCase cases[] = {
        { "unknown zone", [] { return layoutOf({ tabNode({ 9 }, 0) }); }, { "Empty" }, 0 },
        { "current beyond the last", [] { return layoutOf({ tabNode({ 0, 1, 2 }, 7) }); },
            { "Player", "Info", "Find" }, 2 },
        { "negative current", [] { return layoutOf({ tabNode({ 0, 1 }, -3) }); }, { "Player", "Info" }, 1 },
        { "zone out of int range", [] { return layoutOf({ tabNode({ (1LL << 32) + 5 }, 0) }); }, { "Empty" }, 0 },
        { "no zones", [] { return layoutOf({ withoutKeys(tabNode({ 0 }, 0), { "SUBZONES" }) }); }, {}, -1 },
        { "no current", [] { return layoutOf({ withoutKeys(tabNode({ 4, 5 }, 1), { "CURRENTTAB" }) }); },
            { "Clips", "Groups" }, 0 },
    };
    for (const OddNodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        apply(c.layout());
        TabView* tabs = tabsOf(root());
        ASSERT_NE(tabs, nullptr);
        EXPECT_EQ(titles(tabs), c.titles);
        EXPECT_EQ(workspaceTabs::currentTab(tabs), c.current);
    }
}

// Zone 4 is placed in the first pane and then again in the second; a view has one superview, so
// the later place wins and the earlier tab is written as empty.
TEST_F(WorkspaceLayoutDictionaryTest, AZoneListedTwiceEndsInTheLaterTab)
{
    apply(layoutOf({ splitNode(0, 0.5, { tabNode({ 4 }, 0), tabNode({ 0, 4 }, 0) }) }));
    SplitView* split = splitOf(root());
    TabView* later = tabsOf(pane(split, 1));
    EXPECT_EQ(workspace->panelView(4)->superView(), later->contentView(1));
    EXPECT_EQ(zones(tabsOf(pane(split, 0))), std::vector<int> { -1000 });
}

TEST_F(WorkspaceLayoutDictionaryTest, SplitNodesTakeDefaultsAndSkipUnknownNodes)
{
    // A dictionary of unknown type and, below, an integer among the panes: both are passed over,
    // and the two tab nodes become first and second pane.
    auto* unknown = new Dictionary;
    unknown->setObject("TYPE", new String("CAROUSEL"));
    apply(layoutOf({ withoutKeys(splitNode(1, 0.8, { unknown, new Integer(3), tabNode({ 0 }, 0), tabNode({ 1 }, 0) }),
        { "SPLITOR", "SPLITPOS" }) }));
    SplitView* split = splitOf(root());
    ASSERT_NE(split, nullptr);
    // With both keys removed, the split falls back to stacked panes at the middle.
    EXPECT_EQ(split->orientation, SplitViewPanesStacked);
    EXPECT_EQ(split->position, 0.5);
    ASSERT_EQ(split->subViews().size(), 2u);
    EXPECT_EQ(zones(tabsOf(pane(split, 0))), std::vector<int> { 0 });

    // A position beyond the range is cut to its end, 3.5 to 1.0, not replaced by the default.
    apply(layoutOf({ splitNode(0, 3.5, { tabNode({ 0 }, 0), tabNode({ 1 }, 0) }) }));
    EXPECT_EQ(splitOf(root())->position, 1.0);
}

TEST_F(WorkspaceLayoutDictionaryTest, LayoutsWithoutRootsLeaveTheAreaAsItWas)
{
    apply(layoutOf({ tabNode({ 0, 1 }, 1) }));
    std::string before = currentXML();
    // Three forms of a layout without roots follow: no list, something that is not a list, and no
    // dictionary at all.
    apply(new Dictionary);
    auto* notAList = new Dictionary;
    notAList->setObject("SPLITVIEWS", new Integer(1));
    apply(notAList);
    // Called directly, since apply would call retain on the null pointer.
    workspace->deserializeFromDict(nullptr);
    EXPECT_EQ(currentXML(), before);

    // An empty list of roots empties the area.
    apply(layoutOf({}));
    EXPECT_TRUE(workspace->subViews().empty());
    EXPECT_TRUE(workspace->tabViews().empty());
}

TEST_F(WorkspaceLayoutDictionaryTest, ALayoutAppliedInEditModeGetsItsControls)
{
    // The mode is switched on first, so the controls must come from reading the layout, not from
    // the switch.
    workspace->setEditMode(true);
    apply(layoutOf({ splitNode(1, 0.5, { tabNode({ 3, 6 }, 0), tabNode({ 4 }, 0) }) }));
    for (TabView* tabs : workspace->tabViews()) {
        EXPECT_TRUE(workspaceTabs::inEditMode(tabs));
        EXPECT_EQ(tabs->workspaceEditButtons().size(), 4u);
        for (int tab = 0; tab < workspaceTabs::tabCount(tabs); ++tab) {
            ASSERT_NE(popupOf(tabs, tab), nullptr);
            // The pop-up shows the zone its tab holds from the start, before anything is chosen in
            // it.
            EXPECT_EQ(popupOf(tabs, tab)->doubleValue(0), workspace->zoneOfTab(tabs, tab));
        }
    }
}

} // namespace
