#include "browser/WorkspaceSuperView.h"

#include "browser/WorkspaceTabAccess.h"
#include "core/RWLockGuards.h"
#include "platform/linux/Language.h"
#include "render/DefaultFont.h"
#include "ui/SplitView.h"

#include <algorithm>
#include <mutex>

namespace orvel {

namespace {

constexpr int followsSize = FrameRightFollowsWidth | FrameBottomFollowsHeight;

} // namespace

Rectangle WorkspaceSuperView::sizeOf(const View* view)
{
    Rectangle frame = view->frame();
    return { 0, 0, frame.right - frame.left, frame.bottom - frame.top };
}

WorkspaceSuperView::WorkspaceSuperView()
{
    TabView* tabs = makeTabView(this);
    tabs->setNTabs(1);
    tabs->setCaption(0, tableText(emptyTitleSlot), orvel_LanguageAny);
    m_zones.push_back(emptyZone);
    m_names[emptyZone] = tableText(emptyTitleSlot);
    m_tabViews.insert(tabs);
}

WorkspaceSuperView::~WorkspaceSuperView()
{
    std::lock_guard<Lock> hold(m_layoutLock);
    for (auto& [zone, panel] : m_views)
        panel->release();
    m_views.clear();
    m_zones.clear();
}

TabView* WorkspaceSuperView::makeTabView(View* parent)
{
    auto* tabs = new TabView;
    tabs->link(parent);
    tabs->setFont(GetDefaultFont(DefaultFontLarge));
    tabs->setStyle(TabViewStyle(2));
    tabs->setFrame(sizeOf(parent));
    tabs->setFrameFlags(followsSize);
    return tabs;
}

SplitView* WorkspaceSuperView::makeSplitView(View* parent)
{
    auto* split = new SplitView;
    split->link(parent);
    split->setFrame(sizeOf(parent));
    split->setFrameFlags(followsSize);
    {
        WriteLockHold hold(View::setFrameLock());
        split->dividerStyle = dividerStyle;
    }
    split->refresh(false);
    return split;
}

void WorkspaceSuperView::subscribeView(int zone, const String& title, View* panel)
{
    std::lock_guard<Lock> hold(m_layoutLock);
    if (!panel || m_views.count(zone))
        return;
    panel->retain();
    m_views[zone] = panel;
    m_names[zone] = title;
    m_zones.push_back(zone);
}

void WorkspaceSuperView::unsubscribeView(int zone)
{
    std::lock_guard<Lock> hold(m_layoutLock);
    if (auto found = m_views.find(zone); found != m_views.end()) {
        found->second->release();
        m_views.erase(found);
    }
    m_names.erase(zone);
    std::erase(m_zones, zone);
}

void WorkspaceSuperView::setTabRelaxedColorSel(View* panel, bool mark)
{
    std::lock_guard<Lock> hold(m_layoutLock);
    if (!panel || !panel->rootView())
        return;
    View* content = panel->superView();
    auto* tabs = dynamic_cast<TabView*>(content ? content->superView() : nullptr);
    if (!tabs || !m_tabViews.count(tabs))
        return;
    int count = workspaceTabs::tabCount(tabs);
    for (int tab = 0; tab < count; ++tab) {
        View* candidate = workspaceTabs::retainedContentView(tabs, tab);
        if (!candidate)
            continue;
        bool shows = candidate == content;
        candidate->release();
        if (shows) {
            workspaceTabs::setRelaxedColour(tabs, tab, mark);
            return;
        }
    }
}

void WorkspaceSuperView::displayView(View*) { }

void WorkspaceSuperView::resetToEmpty()
{
    ReadLockHold frames(View::setFrameLock());
    {
        std::lock_guard<Lock> hold(m_layoutLock);
        m_tabViews.clear();
        deleteAllSubViews();
        TabView* tabs = makeTabView(this);
        tabs->setNTabs(1);
        tabs->setCaption(0, tableText(emptyTitleSlot), orvel_LanguageAny);
        m_tabViews.insert(tabs);
    }
    if (m_editMode)
        refreshTabViews();
}

void WorkspaceSuperView::calibrateSuperSplitviews(SplitView* split)
{
    while (split) {
        split->calibrate();
        View* above = split->superView();
        split = above && above->typeAsString() == SplitView::classTypeAsString() ? static_cast<SplitView*>(above)
                                                                                  : nullptr;
    }
}

std::vector<int> WorkspaceSuperView::zoneList() const
{
    std::lock_guard<Lock> hold(m_layoutLock);
    return m_zones;
}

std::set<TabView*> WorkspaceSuperView::tabViews() const
{
    std::lock_guard<Lock> hold(m_layoutLock);
    return m_tabViews;
}

View* WorkspaceSuperView::panelView(int zone) const
{
    std::lock_guard<Lock> hold(m_layoutLock);
    auto found = m_views.find(zone);
    return found == m_views.end() ? nullptr : found->second;
}

String WorkspaceSuperView::zoneTitle(int zone) const
{
    std::lock_guard<Lock> hold(m_layoutLock);
    auto found = m_names.find(zone);
    return found == m_names.end() || zone == emptyZone ? tableText(emptyTitleSlot) : found->second;
}

int WorkspaceSuperView::zoneOfPanel(View* panel) const
{
    std::lock_guard<Lock> hold(m_layoutLock);
    for (const auto& [zone, view] : m_views) {
        if (view == panel)
            return zone;
    }
    return emptyZone;
}

int WorkspaceSuperView::zoneOfTab(TabView* tabs, int tab) const
{
    View* content = workspaceTabs::retainedContentView(tabs, tab);
    if (!content)
        return emptyZone;
    View* panel = nullptr;
    {
        ReadLockHold hold(View::structLock());
        if (!content->subViews().empty())
            panel = content->subViews().front();
    }
    int zone = panel ? zoneOfPanel(panel) : emptyZone;
    content->release();
    return zone;
}

void WorkspaceSuperView::showZoneInTab(TabView* tabs, int tab, int zone)
{
    View* panel = zone == emptyZone ? nullptr : panelView(zone);
    View* content = panel ? workspaceTabs::retainedContentView(tabs, tab) : nullptr;
    if (!content) {
        tabs->setCaption(tab, tableText(emptyTitleSlot), orvel_LanguageAny);
        return;
    }
    panel->link(content);
    panel->setFrame(sizeOf(content));
    tabs->setCaption(tab, zoneTitle(zone), orvel_LanguageAny);
    content->release();
}

} // namespace orvel
