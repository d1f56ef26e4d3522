// The tab view in stored trees and copies: its fields follow View's, its parts travel in the
// sub-view list and are found again by their reserved string ids.

#include "core/RWLockGuards.h"
#include "core/Stream.h"
#include "ui/BuiltInFontIndex.h"
#include "ui/Button.h"
#include "ui/LineView.h"
#include "ui/TabView.h"

namespace orvel {

namespace {

// Only the tab view's own sub-views: a tab view inside one of its contents carries the same
// reserved ids, and its parts are not this one's.
View* directSubViewWithID(const View* parent, const String& id)
{
    ReadLockHold structHold(View::structLock());
    for (View* sub : parent->subViews()) {
        if (sub->stringID() == id)
            return sub;
    }
    return nullptr;
}

std::vector<View*> strayLines(const View* parent, const String& id, const View* own)
{
    std::vector<View*> found;
    ReadLockHold structHold(View::structLock());
    for (View* sub : parent->subViews()) {
        if (sub != own && sub->stringID() == id)
            found.push_back(static_cast<View*>(sub->retain()));
    }
    return found;
}

template<typename T>
void takePlace(std::vector<T*>& parts, size_t index, T* part)
{
    if (index < parts.size()) {
        if (parts[index] != part)
            parts[index]->unlink();
        parts[index] = part;
    } else {
        parts.push_back(part);
    }
}

} // namespace

void TabView::reconnectSubViews()
{
    WriteLockHold frameHold(setFrameLock());
    for (int which = 0; which < 2; ++which) {
        View* own = line(which);
        // The own lines are put back first when a stored tree took every sub-view out.
        if (own->superView() != this)
            own->link(this);
        for (View* stray : strayLines(this, lineID(which), own)) {
            stray->unlink();
            stray->release();
        }
    }
    String group = mutualExclusionGroupName();
    for (int i = 0;; ++i) {
        View* content = directSubViewWithID(this, contentID(i));
        if (!content)
            break;
        auto* button = dynamic_cast<Button*>(directSubViewWithID(this, buttonID(i)));
        if (button) {
            {
                WriteLockHold controlHold(button->controlLock());
                button->messageHandler = this;
            }
            button->setMutualExclusionGroup(group);
        }
        WriteLockHold hold(m_tabLock);
        takePlace(m_contentViews, size_t(i), content);
        if (button)
            takePlace(m_tabButtons, size_t(i), button);
    }
}

Object* TabView::clone() const
{
    auto* copy = new TabView;
    copyTo(copy);
    return copy;
}

void TabView::copyTo(View* target) const
{
    View::copyTo(target);
    auto* tabs = dynamic_cast<TabView*>(target);
    if (!tabs)
        return;
    tabs->reconnectSubViews();
    int current = -1;
    {
        ReadLockHold hold(m_tabLock);
        WriteLockHold targetHold(tabs->m_tabLock);
        tabs->m_currentTab = m_currentTab;
        tabs->maxTabWidth = maxTabWidth;
        tabs->m_style = m_style;
        tabs->applyFont(m_font);
        current = m_currentTab;
    }
    tabs->setCurrentTab(current, true, true);
    tabs->calibrate();
}

void TabView::serializeView(Stream& stream, int version) const
{
    View::serializeView(stream, version);
    ReadLockHold hold(m_tabLock);
    stream << m_currentTab << maxTabWidth << int(m_style) << builtInFontIndex(m_font);
}

void TabView::deserializeView(Stream& stream, int version)
{
    View::deserializeView(stream, version);
    // Inside a stored tree the sub-views came before these fields.
    if (!m_readingAlone)
        reconnectSubViews();
    int current = -1;
    int widest = defaultMaxTabWidth;
    int style = TabViewStrip;
    int fontIndex = -1;
    stream >> current >> widest >> style >> fontIndex;
    if (stream.hasFailed())
        return;
    {
        WriteLockHold hold(m_tabLock);
        m_currentTab = current;
        maxTabWidth = widest;
        m_style = TabViewStyle(style);
        if (Font* builtIn = builtInFontForIndex(fontIndex))
            applyFont(builtIn);
    }
    if (m_readingAlone)
        return;
    setCurrentTab(current, true, true);
    calibrate();
}

void TabView::deserialize(Stream& stream)
{
    {
        WriteLockHold frameHold(setFrameLock());
        WriteLockHold hold(m_tabLock);
        // Reading takes every sub-view out first.
        m_contentViews.clear();
        m_tabButtons.clear();
        m_editButtons.clear();
        m_workspaceEditMode = false;
        m_readingAlone = true;
    }
    View::deserialize(stream);
    int current = -1;
    {
        WriteLockHold hold(m_tabLock);
        m_readingAlone = false;
        current = m_currentTab;
    }
    reconnectSubViews();
    setCurrentTab(current, true, true);
    calibrate();
}

} // namespace orvel
