#pragma once

#include "ui/TabView.h"
#include "core/Lock.h"
#include "core/MessageHandler.h"
#include "ui/View.h"

#include <map>
#include <set>
#include <vector>

namespace orvel {

class Control;
class Dictionary;
class List;
class SplitView;

// The working area of the main window: the panel views subscribed under their zone ids,
// shown one per tab in tab views that nested split views arrange. The arrangement is what a
// workspace stores as its layout dictionary, and what edit mode changes in place.
//
// Lock order: View::setFrameLock(), View::structLock(), the layout lock, a tab view's own lock.
class WorkspaceSuperView : public View, public MessageHandler {
public:
    static constexpr int emptyZone = -1000;
    static constexpr int emptyTitleSlot = 504;
    // The tags of the edit-mode tool buttons.
    enum Tool : int {
        ToolSplitStacked = -1,
        ToolSplitSideBySide = -2,
        ToolAddTab = -3,
        ToolRemoveTab = -4,
    };
    // The divider look of the split views made here.
    static constexpr int dividerStyle = 4;

    WorkspaceSuperView();
    ~WorkspaceSuperView() override;

    // A zone already subscribed keeps its first view and title.
    virtual void subscribeView(int zone, const String& title, View* panel);
    virtual void unsubscribeView(int zone);
    // Marks the tab that shows the panel with the relaxed selection colour.
    virtual void setTabRelaxedColorSel(View* panel, bool mark);
    virtual void displayView(View*);
    virtual void setEditMode(bool on);
    // The control messages of the edit-mode pop-ups and tool buttons.
    void handle(Message*) override;
    // A new floating layout dictionary the caller owns.
    virtual Dictionary* serializeToDict();
    // The caller keeps the dictionary; a null one, or one without "SPLITVIEWS", changes nothing.
    virtual void deserializeFromDict(Dictionary* layout);
    virtual void resetToEmpty();
    using View::deserializeView;
    using View::serializeView;
    virtual void serializeView(View* node, List* out);
    virtual void deserializeView(View* parent, List* nodes);

    void calibrateSuperSplitviews(SplitView*);
    // In edit mode only: retitles every tab from its content and gives every tab view its
    // edit-mode controls and pop-up values.
    void refreshTabViews();
    void arrangeView(int tool, TabView*);

    bool isEditMode() const { return m_editMode; }
    // Copies, read under the layout lock.
    std::vector<int> zoneList() const;
    std::set<TabView*> tabViews() const;
    // Not retained; null for a zone that is not subscribed.
    View* panelView(int zone) const;
    String zoneTitle(int zone) const;
    // The zone a tab shows, emptyZone when it shows no subscribed panel.
    int zoneOfTab(TabView*, int tab) const;

private:
    // (0, 0, width, height) of the view's frame.
    static Rectangle sizeOf(const View*);
    TabView* makeTabView(View* parent);
    SplitView* makeSplitView(View* parent);
    std::vector<MenuItem> zoneItems() const;
    std::vector<double> zoneValues(TabView*) const;
    int zoneOfPanel(View* panel) const;
    void showZoneInTab(TabView*, int tab, int zone);
    void chooseZone(Control* popup, int zone);
    void addTab(TabView*);
    void removeTab(TabView*);
    void closeTabView(TabView*);
    void split(TabView*, int orientation);
    void deserializeSplitView(View* parent, Dictionary* node);
    void deserializeTabView(View* parent, Dictionary* node);
    void serializeTabView(TabView*, Dictionary* node);

    // Every tab view that is a leaf of the arrangement; the view tree owns them.
    std::set<TabView*> m_tabViews;
    // The zone ids in the order the edit-mode pop-ups offer them.
    std::vector<int> m_zones;
    // One reference on each panel view.
    std::map<int, View*> m_views;
    std::map<int, String> m_names;
    mutable Lock m_layoutLock;
    bool m_editMode { false };
};

} // namespace orvel
