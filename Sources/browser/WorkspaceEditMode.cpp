/*
 * Lets the user rearrange the working area in edit mode, where each tab view is given zone pop-ups
 * and tools whose control messages come back to handle. handle sorts them by tag: tools go through
 * arrangeView to addTab, removeTab or split, and pop-up choices go to chooseZone. Choosing a zone,
 * adding a tab or splitting also runs refreshTabViews while the mode is on, so captions and
 * pop-ups follow the new state. m_tabViews records the tab views in the layout and m_layoutLock
 * guards it; a method here that takes both locks itself takes the frame lock first.
 */
#include "browser/WorkspaceSuperView.h"

#include "browser/WorkspaceTabAccess.h"
#include "core/RWLockGuards.h"
#include "platform/linux/Language.h"
#include "platform/linux/MenuItem.h"
#include "render/DefaultFont.h"
#include "ui/Control.h"
#include "ui/ControlMessage.h"
#include "ui/SplitView.h"

#include <mutex>

namespace orvel {

namespace {

bool isSplitView(const View* view) { return view && view->typeAsString() == SplitView::classTypeAsString(); }

View* firstSubView(const View* view)
{
    // The test for emptiness and the read of the front happen under one hold, so the list cannot
    // change between them.
    ReadLockHold hold(View::structLock());
    return view->subViews().empty() ? nullptr : view->subViews().front();
}

} // namespace

std::vector<MenuItem> WorkspaceSuperView::zoneItems() const
{
    // setEditMode and refreshTabViews call this with m_layoutLock already held, so the lock has to
    // allow a second hold by the same thread.
    std::lock_guard<Lock> hold(m_layoutLock);
    std::vector<MenuItem> items;
    for (int zone : m_zones) {
        auto name = m_names.find(zone);
        // A zone without an entry in m_names still gets an item, with an empty text, so it stays
        // selectable by its id.
        items.emplace_back(zone, name == m_names.end() ? String() : name->second, false, 0, 0, orvel_LanguageAny);
    }
    return items;
}

// Element i is the zone id shown in tab i. The ids travel as doubles, which hold a 32-bit int
// exactly, so casting back to int gives the same id.
std::vector<double> WorkspaceSuperView::zoneValues(TabView* tabs) const
{
    std::vector<double> values;
    int count = workspaceTabs::tabCount(tabs);
    for (int tab = 0; tab < count; ++tab)
        values.push_back(double(zoneOfTab(tabs, tab)));
    return values;
}

void WorkspaceSuperView::setEditMode(bool on)
{
    // A repeated call with the same value returns before it touches the tab views.
    if (m_editMode == on)
        return;
    WriteLockHold frames(View::setFrameLock());
    std::lock_guard<Lock> hold(m_layoutLock);
    std::vector<MenuItem> items = zoneItems();
    for (TabView* tabs : m_tabViews) {
        std::vector<double> values = zoneValues(tabs);
        tabs->setWorkspaceEditMode(
            on, items, this, &values, ToolSplitStacked, ToolSplitSideBySide, ToolAddTab, ToolRemoveTab);
    }
    m_editMode = on;
}

void WorkspaceSuperView::refreshTabViews()
{
    WriteLockHold frames(View::setFrameLock());
    std::lock_guard<Lock> hold(m_layoutLock);
    std::vector<MenuItem> items = zoneItems();
    for (TabView* tabs : m_tabViews) {
        std::vector<double> values = zoneValues(tabs);
        for (size_t tab = 0; tab < values.size(); ++tab)
            tabs->setCaption(int(tab), zoneTitle(int(values[tab])), orvel_LanguageAny);
        // A tab view made since the mode was switched on, by split or by loading a layout, has no
        // edit controls yet and gets them here; the others only have theirs refreshed.
        if (!workspaceTabs::inEditMode(tabs))
            tabs->setWorkspaceEditMode(
                true, items, this, &values, ToolSplitStacked, ToolSplitSideBySide, ToolAddTab, ToolRemoveTab);
        else
            tabs->refreshWorkspaceEditMode(
                items, this, &values, ToolSplitStacked, ToolSplitSideBySide, ToolAddTab, ToolRemoveTab);
    }
}

void WorkspaceSuperView::handle(Message* message)
{
    // A zone pop-up follows its control message with a menu message, which is not needed.
    if (!message || message->id() != ControlMessage::controlActionID)
        return;
    Control* control = static_cast<ControlMessage*>(message)->control;
    if (!control)
        return;
    int tag = control->tag();
    // This range test relies on ToolRemoveTab being the lowest of the tool tags and
    // ToolSplitStacked the highest. A new tool needs a tag between them and a case in arrangeView.
    if (tag >= ToolRemoveTab && tag <= ToolSplitStacked) {
        auto* tabs = dynamic_cast<TabView*>(control->superView());
        if (tabs)
            arrangeView(tag, tabs);
        return;
    }
    // Here the tag is the index of the tab the pop-up belongs to, and its value is the chosen zone
    // id.
    if (tag >= 0)
        chooseZone(control, int(control->doubleValue(0)));
}

void WorkspaceSuperView::chooseZone(Control* popup, int zone)
{
    ReadLockHold frames(View::setFrameLock());
    std::lock_guard<Lock> hold(m_layoutLock);
    // The pop-up sits in a tab button and the button in the tab view, so the tab view is two
    // levels up. One that is not in m_tabViews is no longer part of the layout and is ignored.
    View* button = popup->superView();
    auto* tabs = dynamic_cast<TabView*>(button ? button->superView() : nullptr);
    if (!tabs || !m_tabViews.count(tabs))
        return;
    int tab = popup->tag();
    View* content = workspaceTabs::retainedContentView(tabs, tab);
    if (!content)
        return;
    // The tab's previous content is removed first, so the chosen zone does not share the tab with
    // it. The reference from retainedContentView is held until the release below.
    content->deleteAllSubViews();
    showZoneInTab(tabs, tab, zone);
    tabs->setCurrentTab(tab, true, false);
    content->release();
    // The tab the panel came from now reads "Empty".
    if (m_editMode)
        refreshTabViews();
}

void WorkspaceSuperView::arrangeView(int tool, TabView* tabs)
{
    {
        std::lock_guard<Lock> hold(m_layoutLock);
        if (!tabs || !m_tabViews.count(tabs))
            return;
    }
    switch (tool) {
    case ToolAddTab:
        addTab(tabs);
        break;
    case ToolRemoveTab:
        removeTab(tabs);
        break;
    case ToolSplitStacked:
        split(tabs, SplitViewPanesStacked);
        break;
    case ToolSplitSideBySide:
        split(tabs, SplitViewPanesSideBySide);
        break;
    default:
        break;
    }
}

void WorkspaceSuperView::addTab(TabView* tabs)
{
    ReadLockHold frames(View::setFrameLock());
    int count = workspaceTabs::tabCount(tabs);
    tabs->setNTabs(count + 1);
    // Tabs count from 0, so the old count is the new tab's index: with 2 tabs the count becomes 3
    // and the caption goes to tab 2.
    tabs->setCaption(count, tableText(emptyTitleSlot), orvel_LanguageAny);
    if (m_editMode)
        refreshTabViews();
}

void WorkspaceSuperView::removeTab(TabView* tabs)
{
    ReadLockHold frames(View::setFrameLock());
    int count = workspaceTabs::tabCount(tabs);
    // With two or more tabs only the current one goes; the only tab takes the whole tab view with
    // it, if closeTabView finds a pane to fill the space.
    if (count >= 2) {
        tabs->removeTab(workspaceTabs::currentTab(tabs));
        if (m_editMode)
            refreshTabViews();
    } else if (count == 1) {
        closeTabView(tabs);
    }
}

void WorkspaceSuperView::closeTabView(TabView* tabs)
{
    ReadLockHold structure(View::structLock());
    View* parent = tabs->superView();
    // A tab view that is not a pane of a split view stays, so the working area keeps at least this
    // one.
    if (!isSplitView(parent))
        return;
    View* grandparent = parent->superView();
    View* sibling = nullptr;
    for (View* pane : parent->subViews()) {
        if (pane != tabs) {
            sibling = pane;
            break;
        }
    }
    // A pane without a sibling (a stored layout may give one) has nothing to take its place.
    if (!grandparent || !sibling)
        return;
    // Noted before anything moves. The sibling takes over the place of the split view that goes
    // away: if that was the first pane of the grandparent, the sibling is made first too.
    bool parentWasFirst = firstSubView(grandparent) == parent;
    sibling->link(grandparent);
    if (parentWasFirst)
        sibling->moveToBack();
    parent->unlink();
    // An enclosing split view lays out its panes itself; under any other parent the sibling is
    // given the full size.
    if (isSplitView(grandparent))
        static_cast<SplitView*>(grandparent)->calibrate();
    else
        sibling->setFrame(sizeOf(grandparent));
    std::lock_guard<Lock> hold(m_layoutLock);
    m_tabViews.erase(tabs);
}

void WorkspaceSuperView::split(TabView* tabs, int orientation)
{
    WriteLockHold frames(View::setFrameLock());
    SplitView* newSplit = nullptr;
    {
        std::lock_guard<Lock> hold(m_layoutLock);
        View* parent = tabs->superView();
        if (!parent)
            return;
        // The new split view has to take the place of tabs. With panes [tabs, b] it is moved to
        // the front, giving [split, b]; with [a, tabs] it stays behind a.
        bool goesFirst = !isSplitView(parent) || firstSubView(parent) == tabs;
        newSplit = makeSplitView(parent);
        newSplit->setOrientation(SplitViewOrientation(orientation));
        if (goesFirst)
            newSplit->moveToBack();
        // Linked before the second tab view, so the existing one is the first pane and the new,
        // empty one follows it.
        tabs->link(newSplit);
        auto* second = new TabView;
        second->link(newSplit);
        second->setFrameFlags(FrameRightFollowsWidth | FrameBottomFollowsHeight);
        second->setNTabs(1);
        second->setCaption(0, tableText(emptyTitleSlot), orvel_LanguageAny);
        second->setFont(GetDefaultFont(DefaultFontLarge));
        second->setStyle(TabViewStyle(2));
        m_tabViews.insert(second);
        if (m_editMode)
            refreshTabViews();
    }
    // Run after both panes are in place, still under the frame lock but without m_layoutLock.
    calibrateSuperSplitviews(newSplit);
}

} // namespace orvel
