/*
 * Supplies the workspace tests with layout builders, an XML form for comparing whole layouts, and
 * a fixture around one workspace view. Builders nest: tabNode and splitNode make the nodes,
 * layoutOf wraps the roots, and apply hands the result to the view. From there tests walk the tree
 * with root, pane, tabsOf and splitOf, act on it with press and choose, and read it back as XML,
 * titles or zone numbers. The builders return floating objects, so a test that needs a layout
 * after applying it has to retain it first.
 */
#pragma once

#include "browser/WorkspaceSuperView.h"
#include "browser/WorkspaceTabAccess.h"
#include "core/Data.h"
#include "core/Dictionary.h"
#include "core/Double.h"
#include "core/Integer.h"
#include "core/List.h"
#include "core/RWLockGuards.h"
#include "ui/Button.h"
#include "ui/PullDownMenu.h"
#include "ui/SplitView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

namespace orvel::test {

// The eight zones in the order the media browser subscribes them.
struct ZoneEntry {
    // The number that layouts store and panelView takes; it is not the place in the list: Groups
    // is zone 5 but comes first.
    int zone;
    const char* title;
};
// The order matters: the zone pop-ups list the panels in the order they were subscribed, after the
// Empty item.
inline const std::vector<ZoneEntry> browserZones = {
    { 5, "Groups" }, { 4, "Clips" }, { 0, "Player" }, { 3, "Metadata" },
    { 2, "Find" }, { 1, "Info" }, { 6, "Keywords" }, { 7, "Catalogs" },
};

// Layout dictionaries, each new and floating.
inline Dictionary* tabNode(std::initializer_list<long long> zones, long long current)
{
    // The current tab is an index into the list of zones, not a zone number, and is -1 in a node
    // without tabs. Zone -1000 stands for an empty tab.
    auto* node = new Dictionary;
    node->setObject("TYPE", new String("TABVIEW"));
    node->setObject("CURRENTTAB", new Integer(current));
    auto* list = new List;
    for (long long zone : zones)
        list->add(new Integer(zone));
    node->setObject("SUBZONES", list);
    return node;
}

// Orientation 0 stacks the panes and 1 puts them side by side; the position is the first pane's
// share, from 0 to 1. Panes may be any object, so that tests can slip in entries that are no
// nodes.
inline Dictionary* splitNode(long long orientation, double position, std::initializer_list<Object*> panes)
{
    auto* node = new Dictionary;
    node->setObject("TYPE", new String("SPLITVIEW"));
    node->setObject("SPLITOR", new Integer(orientation));
    node->setObject("SPLITPOS", new Double(position));
    auto* list = new List;
    for (Object* pane : panes)
        list->add(pane);
    node->setObject("SUBSPLITS", list);
    return node;
}

// With no roots the list is still stored, empty, which the view treats differently from a missing
// list: it clears the area.
inline Dictionary* layoutOf(std::initializer_list<Object*> roots)
{
    auto* layout = new Dictionary;
    auto* list = new List;
    for (Object* root : roots)
        list->add(root);
    layout->setObject("SPLITVIEWS", list);
    return layout;
}

// The framework's XML form of an object, to compare layouts whole.
inline std::string xmlOf(Object* object)
{
    Data data;
    data.mode = StreamModeXML;
    data.writeObject(object);
    // The length is passed along, so the text does not depend on a closing zero byte.
    return std::string(reinterpret_cast<const char*>(data.bytes()), size_t(data.size()));
}

inline std::vector<std::string> tabTitles(TabView* tabs)
{
    std::vector<std::string> out;
    for (Button* button : tabs->buttons())
        out.push_back(button->caption().asCString());
    return out;
}

// A workspace view of 1000 x 700 with the eight panel zones subscribed.
class WorkspaceFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        workspace = new WorkspaceSuperView;
        workspace->retain();
        workspace->setFrame({ 0, 0, 1000, 700 });
        for (const ZoneEntry& entry : browserZones) {
            auto* panel = new View;
            // The panel is to grow and shrink with the content view of the tab it is put in.
            panel->setFrameFlags(FrameRightFollowsWidth | FrameBottomFollowsHeight);
            workspace->subscribeView(entry.zone, entry.title, panel);
        }
    }
    void TearDown() override { workspace->release(); }

    // Applies a floating layout and lets it go.
    void apply(Dictionary* layout)
    {
        // The reference taken here keeps the floating layout alive during the reading, and giving
        // it back frees it unless someone else holds it.
        layout->retain();
        workspace->deserializeFromDict(layout);
        layout->release();
    }

    std::string currentXML()
    {
        Dictionary* layout = workspace->serializeToDict();
        layout->retain();
        std::string text = xmlOf(layout);
        layout->release();
        return text;
    }

    // Null unless the area holds exactly one view, so an empty area and a stray second root both
    // show up as a failure.
    View* root() const
    {
        // The lists of subviews are read under the structure lock.
        ReadLockHold hold(View::structLock());
        return workspace->subViews().size() == 1 ? workspace->subViews().front() : nullptr;
    }
    // The index is not checked; it must be below the number of subviews.
    static View* pane(View* split, int index)
    {
        ReadLockHold hold(View::structLock());
        auto it = split->subViews().begin();
        std::advance(it, index);
        return *it;
    }
    // Null for a view of another kind, which lets tests ask whether a place holds tabs or a split.
    static TabView* tabsOf(View* view) { return dynamic_cast<TabView*>(view); }
    static SplitView* splitOf(View* view) { return dynamic_cast<SplitView*>(view); }

    static std::vector<std::string> titles(TabView* tabs) { return tabTitles(tabs); }
    std::vector<int> zones(TabView* tabs) const
    {
        std::vector<int> out;
        for (int tab = 0; tab < workspaceTabs::tabCount(tabs); ++tab)
            out.push_back(workspace->zoneOfTab(tabs, tab));
        return out;
    }
    // Null if the tab has no pop-up, as outside edit mode. The tab index itself is not checked.
    static PullDownMenu* popupOf(TabView* tabs, int tab)
    {
        ReadLockHold hold(View::structLock());
        for (View* sub : tabs->buttons()[size_t(tab)]->subViews()) {
            if (auto* popup = dynamic_cast<PullDownMenu*>(sub))
                return popup;
        }
        return nullptr;
    }
    static Button* toolOf(TabView* tabs, int tag)
    {
        for (Button* tool : tabs->workspaceEditButtons()) {
            if (tool->tag() == tag)
                return tool;
        }
        return nullptr;
    }
    // Presses a tool button as a click would: its control message reaches the workspace view.
    static void press(TabView* tabs, int tag)
    {
        Button* tool = toolOf(tabs, tag);
        // Stops the helper before the null pointer is used; the test that called it carries on.
        ASSERT_NE(tool, nullptr);
        tool->sendValueChangedMsg();
    }
    // Chooses a zone in a tab's pop-up, by the item's place in the menu.
    void choose(TabView* tabs, int tab, int zone)
    {
        PullDownMenu* popup = popupOf(tabs, tab);
        ASSERT_NE(popup, nullptr);
        // The menu wants a place, not a zone, and its items follow zoneList: with the fixture's
        // panels, zone 0 (Player) is at place 3.
        std::vector<int> order = workspace->zoneList();
        auto found = std::find(order.begin(), order.end(), zone);
        ASSERT_NE(found, order.end());
        popup->menuSelected(int(found - order.begin()));
    }

    WorkspaceSuperView* workspace { nullptr };
};

} // namespace orvel::test
