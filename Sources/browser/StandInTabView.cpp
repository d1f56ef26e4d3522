/*
 * Implements a row of tab buttons over content views, compiled only when ui/TabView.h cannot be
 * included. contentViews and tabButtons run in parallel: entry i of both belongs to tab i, and
 * button i has tag i. Calls that add, remove or switch tabs take the frame lock, then tabLock, and
 * leave the work to the NoLock helpers. A press enters through handle, which finds the tab's index
 * for setCurrentTab, and that tells tabHandler once the locks are released.
 */
#if !__has_include("ui/TabView.h")

#include "browser/StandInTabView.h"

#include "core/Message.h"
#include "render/DefaultFont.h"
#include "render/DefaultImage.h"
#include "ui/Button.h"
#include "ui/ControlMessage.h"
#include "ui/PullDownMenu.h"
#include "ui/RWLockGuards.h"

#include <algorithm>

namespace orvel {

namespace {

constexpr int contentFrameFlags = FrameRightFollowsWidth | FrameBottomFollowsHeight;
// Both side edges follow the width, so a tool button keeps its size and moves with the right end
// of the row.
constexpr int toolFrameFlags = FrameLeftFollowsWidth | FrameRightFollowsWidth;
constexpr double popupValueLimit = 10000000.0;

} // namespace

TabView::TabView() = default;

TabView::~TabView() = default;

String TabView::classTypeAsString() { return "tabview"; }

String TabView::typeAsString() const { return classTypeAsString(); }

View* TabView::contentView(int index)
{
    ReadLockHold hold(tabLock);
    if (index < 0 || index >= int(contentViews.size()))
        return nullptr;
    return contentViews[size_t(index)];
}

// The caller holds both locks and runs layoutNoLock afterwards, as the button is made with an
// empty frame. In edit mode the new tab has no pop-up until refreshWorkspaceEditMode adds one.
void TabView::addTabNoLock()
{
    int index = int(contentViews.size());
    auto* content = new View;
    content->link(this);
    content->setFrameFlags(contentFrameFlags);
    contentViews.push_back(content);
    Button* button = Button::createButton(this, {}, String(), tabFont, ButtonStylePill, true, true, index, this);
    tabButtons.push_back(button);
}

// The index must be in range. Both vectors lose the same entry, which keeps them parallel;
// removing tab 1 of three makes the old tab 2 into tab 1, tag included.
void TabView::removeTabNoLock(int index)
{
    contentViews[size_t(index)]->unlink();
    contentViews.erase(contentViews.begin() + index);
    tabButtons[size_t(index)]->unlink();
    tabButtons.erase(tabButtons.begin() + index);
    // Tags, and in edit mode the pop-ups' tags, stay equal to the tab indexes.
    for (size_t i = size_t(index); i < tabButtons.size(); ++i) {
        tabButtons[i]->setTag(int(i));
        if (PullDownMenu* popup = zonePopupOf(tabButtons[i]))
            popup->setTag(int(i));
    }
}

void TabView::setNTabs(int count)
{
    WriteLockHold frames(View::setFrameLock());
    WriteLockHold hold(tabLock);
    count = std::max(count, 0);
    while (int(contentViews.size()) < count)
        addTabNoLock();
    while (int(contentViews.size()) > count)
        removeTabNoLock(int(contentViews.size()) - 1);
    // Keeps the current index valid: with tab 4 current, a count of 3 gives 2, and a first tab
    // added to an empty view becomes current. tabHandler is not told of this change.
    if (currentTab >= count || (currentTab < 0 && count > 0))
        currentTab = currentTab < 0 ? 0 : count - 1;
    if (count == 0)
        currentTab = -1;
    layoutNoLock();
    showCurrentNoLock(true);
}

void TabView::removeTab(int index)
{
    WriteLockHold frames(View::setFrameLock());
    WriteLockHold hold(tabLock);
    int count = int(contentViews.size());
    // The last remaining tab cannot be removed here; only setNTabs can empty the view.
    if (count < 2 || index < 0 || index >= count)
        return;
    removeTabNoLock(index);
    currentTab = currentTab < 0 ? 0 : std::min(currentTab, count - 2);
    layoutNoLock();
    showCurrentNoLock(true);
}

void TabView::setCaption(int index, const String& title, orvel_Language language)
{
    Button* button = nullptr;
    {
        ReadLockHold hold(tabLock);
        if (index < 0 || index >= int(tabButtons.size()))
            return;
        button = tabButtons[size_t(index)];
    }
    button->setCaption(title, language);
}

void TabView::setCurrentTab(int index, bool pressButton, bool force)
{
    // Copied under the lock but called after both are released, so the handler can call back into
    // this view, for example contentView, without meeting a lock held here.
    MessageHandler* handler = nullptr;
    {
        WriteLockHold frames(View::setFrameLock());
        WriteLockHold hold(tabLock);
        int count = int(contentViews.size());
        if (count == 0)
            return;
        if (index < 0 || index >= count)
            index = count - 1;
        if (index == currentTab && !force)
            return;
        currentTab = index;
        showCurrentNoLock(pressButton);
        handler = tabHandler;
    }
    if (handler) {
        // The message lives on the stack, so the handler must not keep it after handle returns.
        Message message(-4, nullptr);
        handler->handle(&message);
    }
}

void TabView::setFont(Font* font)
{
    WriteLockHold hold(tabLock);
    // Remembered as well as applied, because addTabNoLock gives this font to tabs added later.
    tabFont = font;
    for (Button* button : tabButtons) {
        WriteLockHold control(button->controlLock());
        button->font = font;
    }
}

void TabView::setStyle(TabViewStyle newStyle)
{
    style = newStyle;
    refresh(false);
}

// Pop-ups are found among the button's children, as no separate list of them is kept. Null means
// the button carries none.
PullDownMenu* TabView::zonePopupOf(Button* tabButton)
{
    ReadLockHold hold(View::structLock());
    for (View* sub : tabButton->subViews()) {
        if (auto* popup = dynamic_cast<PullDownMenu*>(sub))
            return popup;
    }
    return nullptr;
}

void TabView::addZonePopup(Button* tabButton, int index, std::vector<MenuItem>& items, MessageHandler* handler,
    std::vector<double>* values)
{
    auto* popup = new PullDownMenu(nullptr);
    {
        WriteLockHold hold(popup->controlLock());
        popup->menuKind = PullDownMenuKindWorkspaceTab;
        popup->font = GetDefaultFont(DefaultFontSmall);
        popup->messageHandler = handler;
    }
    popup->setItems(items);
    popup->setTag(index);
    popup->setNDoubleValues(1);
    popup->setDoubleMinValue(-popupValueLimit, 0);
    popup->setDoubleMaxValue(popupValueLimit, 0);
    // With no values, or fewer values than tabs, the pop-up is left at its own starting value.
    if (values && index < int(values->size()))
        popup->setDoubleValue((*values)[size_t(index)], 0, false);
    popup->link(tabButton);
    Rectangle button = tabButton->frame();
    // Leaves 10 units of the tab button free on the right: a button 96 wide and 22 high gets a
    // pop-up from 0, 3 to 86, 22.
    popup->setFrame({ 0, 3, button.right - button.left - 10, button.bottom - button.top });
    popup->setFrameFlags(contentFrameFlags);
}

void TabView::setWorkspaceEditMode(bool on, std::vector<MenuItem>& items, MessageHandler* handler,
    std::vector<double>* values, int splitStackedTag, int splitSideBySideTag, int addTag, int removeTag)
{
    WriteLockHold frames(View::setFrameLock());
    WriteLockHold hold(tabLock);
    // Asking for the mode already set does nothing, even with new items or values; those go
    // through refreshWorkspaceEditMode.
    if (workspaceEditMode == on)
        return;
    if (on) {
        for (size_t i = 0; i < tabButtons.size(); ++i)
            addZonePopup(tabButtons[i], int(i), items, handler, values);
        // From the right end: add, remove, split side by side, split one above the other.
        const int tags[4] = { addTag, removeTag, splitSideBySideTag, splitStackedTag };
        for (int i = 0; i < 4; ++i) {
            // Tool buttons report straight to the owner's handler, not to this view, so their tags
            // may equal tab indexes without confusion.
            Button* tool = Button::createButton(this, {}, String(), nullptr, ButtonStylePush, false, true, tags[i],
                handler);
            tool->setUpImage(GetDefaultImage(DefaultImage(toolImages[i])));
            tool->setTooltip(tableText(toolTooltipSlots[i]), orvel_LanguageAny);
            toolButtons.push_back(tool);
        }
    } else {
        for (Button* button : tabButtons) {
            if (PullDownMenu* popup = zonePopupOf(button))
                popup->unlink();
        }
        for (Button* tool : toolButtons)
            tool->unlink();
        toolButtons.clear();
    }
    workspaceEditMode = on;
    layoutNoLock();
    refresh(false);
}

// The tags are ignored, since the tool buttons keep those they were made with. An existing pop-up
// takes only its new value; items and handler matter just for a tab that has no pop-up yet.
void TabView::refreshWorkspaceEditMode(std::vector<MenuItem>& items, MessageHandler* handler,
    std::vector<double>* values, int, int, int, int)
{
    WriteLockHold frames(View::setFrameLock());
    WriteLockHold hold(tabLock);
    if (!workspaceEditMode)
        return;
    for (size_t i = 0; i < tabButtons.size(); ++i) {
        PullDownMenu* popup = zonePopupOf(tabButtons[i]);
        if (!popup)
            addZonePopup(tabButtons[i], int(i), items, handler, values);
        else if (values && i < values->size())
            popup->setDoubleValue((*values)[i], 0, false);
    }
}

void TabView::handle(Message* message)
{
    if (message->id() != ControlMessage::controlActionID)
        return;
    auto* control = static_cast<ControlMessage*>(message)->control;
    int index = -1;
    {
        ReadLockHold hold(tabLock);
        // Matched by address, not by tag, so a report from a control that is not a tab button
        // leaves the index at -1 and is dropped.
        auto found = std::find(tabButtons.begin(), tabButtons.end(), control);
        if (found != tabButtons.end())
            index = int(found - tabButtons.begin());
    }
    // Forced, so a press on the current tab's button still sets the buttons' down states again and
    // tells tabHandler.
    if (index >= 0)
        setCurrentTab(index, true, true);
}

void TabView::notifyFrameChanged()
{
    // The base class goes first and takes its own course before the locks are held here; the
    // layout then uses the new frame.
    View::notifyFrameChanged();
    WriteLockHold frames(View::setFrameLock());
    WriteLockHold hold(tabLock);
    layoutNoLock();
}

void TabView::layoutNoLock()
{
    Rectangle own = frame();
    float width = own.right - own.left;
    float height = own.bottom - own.top;
    for (size_t i = 0; i < tabButtons.size(); ++i) {
        float left = float(i) * tabButtonWidth;
        tabButtons[i]->setFrame({ left, 0, left + tabButtonWidth, float(tabRowHeight) });
        // The bottom never rises above the tab row, so a view shorter than 22 gives content of
        // zero height, not a negative one.
        contentViews[i]->setFrame({ 0, float(tabRowHeight), width, std::max(height, float(tabRowHeight)) });
    }
    for (size_t i = 0; i < toolButtons.size(); ++i) {
        // Tools fill the row from the right, 20 wide with a gap of 1: at width 500 the first spans
        // 480 to 500, the second 459 to 479.
        float right = width - float(i) * 21;
        toolButtons[i]->setFrame({ right - 20, 2, right, 20 });
        toolButtons[i]->setFrameFlags(toolFrameFlags);
    }
}

void TabView::showCurrentNoLock(bool pressButton)
{
    for (size_t i = 0; i < contentViews.size(); ++i) {
        bool current = int(i) == currentTab;
        contentViews[i]->setVisible(current);
        // Without pressButton the buttons keep their down states and only the visible content
        // changes.
        if (pressButton)
            tabButtons[i]->setDown(current, false);
    }
    refresh(false);
}

} // namespace orvel

#endif
