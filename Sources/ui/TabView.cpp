/*
 * Shows one of several content views at a time beneath a strip of overlapping buttons. Content
 * views and buttons are parallel lists matched by index, and each button's tag repeats that index.
 * A press arrives in handle, which passes the tag to setCurrentTab; that swaps the visible
 * content, tells the message handler and restacks the strip. calibrate gives buttons and lines
 * their frames and has to follow any change of count, caption, font or size. Without a strip the
 * buttons may lag behind the contents until setStyle brings them level. Locks are taken in the
 * order frame, structure, tabs.
 */
#include "ui/TabView.h"

#include "core/Lock.h"
#include "core/Message.h"
#include "core/NumberText.h"
#include "core/RWLockGuards.h"
#include "ui/Button.h"
#include "ui/LineView.h"
#include "ui/RootView.h"
#include "ui/SpecialBehaviorChangeHandler.h"
#include "ui/TabStripWidths.h"

#include <algorithm>
#include <mutex>
#include <string>

namespace orvel {

namespace {

class TabViewFactory final : public ObjectTypeFactory {
public:
    using ObjectTypeFactory::ObjectTypeFactory;
    Object* newObject() override { return new TabView; }
};

TabViewFactory tabViewFactory { "tabView", TabView::classTypeAsID() };

// Neighbouring tab buttons overlap by this much; the strip keeps it free at its end.
constexpr int tabOverlap = 20;
constexpr int minTabWidth = 60;
// The room the four edit buttons take at the strip's right end.
constexpr int editButtonsRoom = 80;
// Below these the strip is too small to show anything.
constexpr int minStripRoom = 44;
constexpr int minHeightForStrip = 29;

// Immortal, like the other class-wide state of the view tree: tab views are still made and
// released while the process exits.
Lock& tabCountLock()
{
    static Lock& lock = *new Lock;
    return lock;
}

// Gives each tab view a number of its own, starting at 1, so that its buttons' exclusion group has
// a different name from any other tab view's.
double nextTabGroupNumber()
{
    static double tabcounter = 0;
    std::lock_guard guard(tabCountLock());
    tabcounter += 1.0;
    return tabcounter;
}

String numberedID(const char* prefix, int index)
{
    return String((prefix + formatInteger(index)).c_str());
}

float widthOf(const Rectangle& r)
{
    return r.right - r.left;
}

float heightOf(const Rectangle& r)
{
    return r.bottom - r.top;
}

// Moves the top edge only; the bottom stays, so the view grows or shrinks.
void setTopOf(View* view, float top)
{
    Rectangle r = view->frame();
    r.top = top;
    view->setFrame(r);
}

} // namespace

TabView::TabView()
    : m_tabGroupNumber(nextTabGroupNumber())
{
    LineView** lines[2] = { &m_leftLine, &m_rightLine };
    for (int which = 0; which < 2; ++which) {
        auto* line = new LineView;
        // Held for the tab view's life: reading a tab view on its own takes every sub-view
        // out before it puts its lines back.
        line->retain();
        line->link(this);
        // The lines stay hidden until calibrate finds a current button to place them beside.
        line->setVisible(false);
        {
            WriteLockHold hold(line->lineLock());
            line->style = LineViewShadowContrast;
        }
        line->setStringID(lineID(which));
        line->setTooltipTransparent(true);
        line->setViewFlags(ViewFlagKeepHandler);
        *lines[which] = line;
    }
}

TabView::~TabView()
{
    // Gives back the reference the constructor took.
    m_leftLine->release();
    m_rightLine->release();
}

String TabView::classTypeAsString()
{
    return "tabView";
}

String TabView::typeAsString() const
{
    return classTypeAsString();
}

ObjectTypeID TabView::typeAsID() const
{
    return classTypeAsID();
}

String TabView::lineID(int which)
{
    return numberedID("__TabView_Line_", which);
}

String TabView::contentID(int index)
{
    return numberedID("__TabView_Content_", index);
}

String TabView::buttonID(int index)
{
    return numberedID("__TabView_Button_", index);
}

String TabView::mutualExclusionGroupName() const
{
    return String(("__tabcounter_" + formatFixed15(m_tabGroupNumber)).c_str());
}

int TabView::numberOfTabs() const
{
    ReadLockHold hold(m_tabLock);
    return int(m_contentViews.size());
}

int TabView::currentTabIndex() const
{
    ReadLockHold hold(m_tabLock);
    return m_currentTab;
}

TabViewStyle TabView::currentStyle() const
{
    ReadLockHold hold(m_tabLock);
    return m_style;
}

bool TabView::inWorkspaceEditMode() const
{
    ReadLockHold hold(m_tabLock);
    return m_workspaceEditMode;
}

std::vector<Button*> TabView::buttons() const
{
    // The caller gets a copy of the list as it is now. The buttons in it are not retained here, so
    // a later removeTab or setNTabs can take them out of the tab view while the copy still names
    // them.
    ReadLockHold hold(m_tabLock);
    return m_tabButtons;
}

std::vector<Button*> TabView::workspaceEditButtons() const
{
    ReadLockHold hold(m_tabLock);
    return m_editButtons;
}

View* TabView::contentView(int index)
{
    ReadLockHold hold(m_tabLock);
    if (index < 0 || index >= int(m_contentViews.size()))
        return nullptr;
    // The view is retained for the caller, who has to release it. An index out of range gives null
    // instead.
    return static_cast<View*>(m_contentViews[size_t(index)]->retain());
}

// Under setFrameLock(), structLock() and tabLock() for writing.
View* TabView::newContentView(int index)
{
    Rectangle own = frame();
    auto* content = new View;
    // New content stays hidden until setCurrentTab shows it, so adding tabs leaves the one on view
    // alone.
    content->setVisible(false);
    content->link(this);
    // Without a strip the content fills the whole view; otherwise it starts below the strip.
    // setStyle moves it when that changes.
    float top = m_style == TabViewNoStrip ? 0 : stripHeight;
    content->setFrame({ 0, top, widthOf(own), heightOf(own) });
    content->setFrameFlags(FrameRightFollowsWidth | FrameBottomFollowsHeight);
    content->setViewFlags(ViewFlagFixedInLayout);
    // Content added while this view is being edited has to be marked as lying inside an edited
    // view from the start.
    if (specialBehaviour() == SpecialViewBehaviourEdited)
        content->setSpecialBehaviour(SpecialViewBehaviourInsideEdited);
    content->setStringID(contentID(index));
    m_contentViews.push_back(content);
    return content;
}

// Under setFrameLock(), structLock() and tabLock() for writing.
Button* TabView::newTabButton(int index)
{
    auto* button = new Button;
    button->link(this);
    {
        WriteLockHold hold(button->controlLock());
        button->toggle = true;
        // Presses come back to handle through this pointer.
        button->messageHandler = this;
        button->font = m_font;
        button->style = index == 0 ? ButtonStylePillContinued : ButtonStylePill;
    }
    button->setMutualExclusionGroup(mutualExclusionGroupName());
    // handle takes the tag for the tab's index, so it must equal the button's place in the list.
    // renumberButton restores that after a removal.
    button->setTag(index);
    button->setViewFlags(ViewFlagKeepHandler);
    button->setStringID(buttonID(index));
    button->refresh(false);
    m_tabButtons.push_back(button);
    return button;
}

void TabView::setNTabs(int n)
{
    n = std::max(n, 0);
    bool madeButtons = false;
    {
        WriteLockHold frameHold(setFrameLock());
        WriteLockHold structHold(structLock());
        WriteLockHold hold(m_tabLock);
        int count = int(m_contentViews.size());
        if (n < count) {
            // With no tab left to show, the current content is hidden here and the index goes to
            // -1, without a message to the handler.
            if (n == 0 && m_currentTab >= 0) {
                m_contentViews[size_t(m_currentTab)]->setVisible(false);
                m_currentTab = -1;
            } else if (m_currentTab >= n) {
                // The switch comes before the removal because setCurrentTab still has to hide the
                // old content by its index. Going from five tabs to three with tab 4 current, tab
                // 2 is shown first and then tabs 4 and 3 are unlinked.
                setCurrentTab(n - 1, true, false);
            }
            while (int(m_contentViews.size()) > n) {
                m_contentViews.back()->unlink();
                m_contentViews.pop_back();
            }
            // Whatever the style: a button left over from a stripped time would name a tab
            // that is gone once the strip comes back.
            while (int(m_tabButtons.size()) > n) {
                m_tabButtons.back()->unlink();
                m_tabButtons.pop_back();
            }
            // A strip that had tabs but no current one gets its first tab shown.
            if (n != 0 && m_currentTab == -1)
                setCurrentTab(0, true, false);
        } else if (n > count) {
            // The list's present size is the new view's index, which keeps identifiers and
            // positions in step.
            while (int(m_contentViews.size()) < n)
                newContentView(int(m_contentViews.size()));
            if (m_style != TabViewNoStrip) {
                // The loop counts buttons, not new tabs, so it also makes up for buttons that are
                // missing beside older contents.
                while (int(m_tabButtons.size()) < n) {
                    newTabButton(int(m_tabButtons.size()));
                    madeButtons = true;
                }
            }
            if (m_currentTab == -1)
                setCurrentTab(0, true, false);
        }
    }
    if (madeButtons)
        updateButtonsOrders();
    // New buttons have no frames yet and the remaining ones share the room anew, so the layout
    // comes last.
    calibrate();
}

// Under setFrameLock(), structLock() and tabLock() for writing.
void TabView::renumberButton(Button* button, int index)
{
    // The tag moves with the button's place in the list; its string identifier is left as it was.
    button->setTag(index);
    if (!m_workspaceEditMode)
        return;
    ReadLockHold structHold(structLock());
    // In edit mode the button's first sub-view carries the same index and has to follow it.
    if (!button->subViews().empty())
        button->subViews().front()->setTag(index);
}

// The tab that stays current keeps being shown: a tab removed before it moves it one place
// down, and removing the current tab shows the one that takes its place.
void TabView::removeTab(int index)
{
    // The tab to show once the locks are released; -1 means that the current one stays.
    int successor = -1;
    {
        WriteLockHold frameHold(setFrameLock());
        WriteLockHold structHold(structLock());
        WriteLockHold hold(m_tabLock);
        int count = int(m_contentViews.size());
        // The last remaining tab cannot be removed here, and an index out of range is ignored.
        if (count < 2 || index < 0 || index >= count)
            return;
        m_contentViews[size_t(index)]->unlink();
        m_contentViews.erase(m_contentViews.begin() + index);
        // The buttons can be fewer than the contents while there is no strip.
        if (index < int(m_tabButtons.size())) {
            m_tabButtons[size_t(index)]->unlink();
            m_tabButtons.erase(m_tabButtons.begin() + index);
            for (size_t i = size_t(index); i < m_tabButtons.size(); ++i)
                renumberButton(m_tabButtons[i], int(i));
        }
        // The same content moved down a place: with tab 3 current, removing tab 1 makes it tab 2.
        if (m_currentTab > index) {
            --m_currentTab;
        } else if (m_currentTab == index) {
            // The index now belongs to the next tab or to none. At -1, setCurrentTab finds no old
            // content to hide.
            m_currentTab = -1;
            // count is the number before the removal. Of four tabs, removing tab 1 shows the
            // former tab 2, now at 1; removing tab 3 shows tab 2, the new last one.
            successor = std::min(index, count - 2);
        }
        // No tab was current before the removal, so the first one is shown.
        if (m_currentTab == -1 && successor == -1)
            successor = 0;
    }
    if (successor >= 0)
        setCurrentTab(successor, true, true);
    else
        updateButtonsOrders();
    calibrate();
}

void TabView::setCurrentTab(int index, bool pressButton, bool force)
{
    {
        ReadLockHold hold(m_tabLock);
        // The early way out for a tab that is already shown; force goes on regardless and presses,
        // shows and reports it again.
        if (index == m_currentTab && !force)
            return;
    }
    {
        WriteLockHold frameHold(setFrameLock());
        WriteLockHold structHold(structLock());
        WriteLockHold hold(m_tabLock);
        int count = int(m_contentViews.size());
        // An index out of range, negative ones included, means the last tab. With no tabs it
        // becomes -1, and nothing is shown.
        if (index < 0 || index >= count)
            index = count - 1;
        if (m_currentTab >= 0 && m_currentTab < count)
            m_contentViews[size_t(m_currentTab)]->setVisible(false);
        // The index is stored before the button is pressed. Should the press report back through
        // handle, the tab already matches and that nested call returns at once.
        m_currentTab = index;
        if (index >= 0) {
            // handle passes false for pressButton, since the user has already pressed the button.
            if (m_style != TabViewNoStrip && pressButton && index < int(m_tabButtons.size()))
                m_tabButtons[size_t(index)]->setDown(true, true);
            m_contentViews[size_t(index)]->setVisible(true);
        }
    }
    // The handler is told after the new content is visible and the locks taken above are released,
    // so it can ask for currentTabIndex and get the new tab.
    if (MessageHandler* handler = messageHandler) {
        Message changed(currentTabChangedMessageID, this);
        handler->handle(&changed);
    }
    updateButtonsOrders();
}

void TabView::handle(Message* message)
{
    if (!message || message->id() != ControlMessage::controlActionID)
        return;
    // The cast rests on the message ID checked above.
    auto* report = static_cast<ControlMessage*>(message);
    auto* button = dynamic_cast<Button*>(report->control);
    // A button going up also reports an action; only the one that is down names the tab to show.
    if (!button || !button->isDown())
        return;
    setCurrentTab(button->tag(), false, false);
    if (specialBehaviour() != SpecialViewBehaviourEdited)
        return;
    {
        // In an edited layout a press also selects: this tab view replaces the whole selection.
        // The set is shared, so it is changed under its own lock, which is released before anyone
        // is told.
        std::lock_guard guard(specialBehaviorSelectedViewsLock());
        specialBehaviorSelectedViews().clear();
        specialBehaviorSelectedViews().insert(this);
    }
    if (RootView* root = rootView())
        root->refresh();
    if (SpecialBehaviorChangeHandler* changes = specialBehaviorChangeHandler)
        changes->specialBehaviorSelectionChanged();
}

// Under setFrameLock() and tabLock(). False when there is no current button to place them by.
bool TabView::placeLinesBesideCurrentButton()
{
    if (m_currentTab < 0 || m_currentTab >= int(m_tabButtons.size()))
        return false;
    Rectangle current = m_tabButtons[size_t(m_currentTab)]->frame();
    // The lines run from the strip's ends to the current button. With the button at 80 to 180 in a
    // width of 400, they cover 0 to 80 and 180 to 400.
    m_leftLine->setFrame({ 0, 13, current.left, 24 });
    m_rightLine->setFrame({ current.right, 13, widthOf(frame()), 24 });
    return true;
}

void TabView::updateButtonsOrders()
{
    WriteLockHold frameHold(setFrameLock());
    ReadLockHold hold(m_tabLock);
    if (m_style == TabViewNoStrip || m_currentTab < 0 || m_currentTab >= int(m_tabButtons.size()))
        return;
    // Going from the last button to the first leaves each one above its right neighbour. Of four
    // with tab 2 current, the order of moves is 3, 1, 0 and then 2, so the current button overlaps
    // both neighbours. The lines go above them all.
    for (int i = int(m_tabButtons.size()) - 1; i >= 0; --i) {
        if (i != m_currentTab)
            m_tabButtons[size_t(i)]->moveToFront();
    }
    m_tabButtons[size_t(m_currentTab)]->moveToFront();
    m_leftLine->moveToFront();
    m_rightLine->moveToFront();
    placeLinesBesideCurrentButton();
}

void TabView::calibrate()
{
    WriteLockHold frameHold(setFrameLock());
    ReadLockHold structHold(structLock());
    ReadLockHold hold(m_tabLock);
    // Without a strip the contents follow the frame through their own frame flags.
    if (m_style == TabViewNoStrip)
        return;
    if (m_tabButtons.empty()) {
        // No buttons means no current one for the lines to meet.
        m_leftLine->setVisible(false);
        m_rightLine->setVisible(false);
        return;
    }
    Rectangle own = frame();
    int w = int(widthOf(own));
    int h = int(heightOf(own));
    int room = w;
    int shared = w - tabOverlap;
    if (m_workspaceEditMode) {
        // The edit buttons' room comes off the right end: a width of 400 leaves 320 for tabs, and
        // a width below 80 leaves 0.
        room = std::max(w - editButtonsRoom, 0);
        shared = room - tabOverlap;
    }
    // The edit mode's pop-ups cover the captions: its tabs stay of one width.
    std::vector<int> needs(m_tabButtons.size(), 0);
    // A need of 0 fits any width, so in edit mode the layout never takes the uneven branch.
    if (!m_workspaceEditMode)
        needs = captionNeeds();
    std::vector<int> widths = TabStripWidths::layout(shared + tabOverlap, tabOverlap, minTabWidth, maxTabWidth, needs);
    // A strip that is too small is hidden, but its buttons still get frames, so it can reappear at
    // the next layout.
    bool visible = room > minStripRoom && h > minHeightForStrip;
    int x = 0;
    for (size_t i = 0; i < m_tabButtons.size(); ++i) {
        m_tabButtons[i]->setFrame({ float(x), 2, float(x + widths[i]), float(stripHeight) });
        m_tabButtons[i]->setVisible(visible);
        // Each button starts 20 before the previous one ends: widths of 100 give 0 to 100, 80 to
        // 180 and 160 to 260.
        x += widths[i] - tabOverlap;
    }
    // The placing comes first in the condition, so the lines get their frames even when the strip
    // is hidden.
    bool linesShown = placeLinesBesideCurrentButton() && visible;
    m_leftLine->setVisible(linesShown);
    m_rightLine->setVisible(linesShown);
}

// Under tabLock().
std::vector<int> TabView::captionNeeds() const
{
    std::vector<int> needs;
    for (Button* button : m_tabButtons)
        // The tab before lies over this one's left end by the overlap.
        needs.push_back(button->captionTextWidth() + Button::pillCaptionMargin + tabOverlap);
    return needs;
}

int TabView::widthForWholeCaptions() const
{
    ReadLockHold hold(m_tabLock);
    // Room for the tabs alone; what the edit buttons take is not added.
    return TabStripWidths::roomForCaptions(tabOverlap, minTabWidth, captionNeeds());
}

// Under setFrameLock(), structLock() and tabLock() for writing.
void TabView::pressCurrentButton()
{
    if (m_currentTab >= 0 && m_currentTab < int(m_tabButtons.size()))
        m_tabButtons[size_t(m_currentTab)]->setDown(true, true);
}

void TabView::setStyle(TabViewStyle style)
{
    {
        WriteLockHold frameHold(setFrameLock());
        WriteLockHold structHold(structLock());
        WriteLockHold hold(m_tabLock);
        // Stored first because the steps below, updateButtonsOrders among them, look at the style.
        m_style = style;
        if (style == TabViewNoStrip) {
            // The buttons are hidden but kept, so captions and tooltips are still there when a
            // strip returns.
            for (Button* button : m_tabButtons)
                button->setVisible(false);
            m_leftLine->setVisible(false);
            m_rightLine->setVisible(false);
            for (View* content : m_contentViews)
                setTopOf(content, 0);
        } else {
            for (View* content : m_contentViews)
                setTopOf(content, stripHeight);
            // Tabs added while there was no strip have no buttons yet.
            resyncButtonsWithViews();
            // The current tab may have changed while the strip was away, or its button be new.
            pressCurrentButton();
        }
    }
    // This is what makes the buttons visible again after a time without a strip, room permitting.
    calibrate();
}

void TabView::resyncButtonsWithViews()
{
    {
        WriteLockHold frameHold(setFrameLock());
        WriteLockHold structHold(structLock());
        WriteLockHold hold(m_tabLock);
        // Buttons are only added, at the end; surplus ones are removed by setNTabs.
        while (m_tabButtons.size() < m_contentViews.size())
            newTabButton(int(m_tabButtons.size()));
    }
    updateButtonsOrders();
}

void TabView::setUIIdentifiers()
{
    // removeTab leaves the later tabs with their old identifiers. This names contents and buttons
    // afresh by their present positions.
    WriteLockHold frameHold(setFrameLock());
    WriteLockHold structHold(structLock());
    WriteLockHold hold(m_tabLock);
    for (size_t i = 0; i < m_contentViews.size(); ++i)
        m_contentViews[i]->setStringID(contentID(int(i)));
    for (size_t i = 0; i < m_tabButtons.size(); ++i)
        m_tabButtons[i]->setStringID(buttonID(int(i)));
}

void TabView::setCaption(int index, const String& caption, orvel_Language language)
{
    {
        WriteLockHold hold(m_tabLock);
        // A caption is dropped when there is no strip or no button at that index; it is not stored
        // for later.
        if (m_style != TabViewNoStrip && index >= 0 && index < int(m_tabButtons.size()))
            m_tabButtons[size_t(index)]->setCaption(caption, language);
    }
    // A longer caption can change every tab's width, so the whole strip is laid out again.
    calibrate();
}

void TabView::setTooltipForTab(int index, const String& tooltip)
{
    WriteLockHold hold(m_tabLock);
    if (m_style != TabViewNoStrip && index >= 0 && index < int(m_tabButtons.size()))
        m_tabButtons[size_t(index)]->setTooltip(tooltip, orvel_LanguageAny);
}

// Under tabLock() for writing.
void TabView::applyFont(Font* font)
{
    // Remembered so that newTabButton can give the same font to buttons made later.
    m_font = font;
    for (Button* button : m_tabButtons) {
        {
            // Each button's font is changed under its own control lock, which is released before
            // the refresh.
            WriteLockHold controlHold(button->controlLock());
            button->font = font;
        }
        button->refresh(false);
    }
}

void TabView::setFont(Font* font)
{
    {
        WriteLockHold hold(m_tabLock);
        applyFont(font);
    }
    // The captions' widths change with their font.
    calibrate();
}

void TabView::notifyFrameChanged()
{
    calibrate();
}

void TabView::subViewFirstResponderEnter()
{
    refresh(false);
}

void TabView::subViewFirstResponderExit()
{
    refresh(false);
}

} // namespace orvel
