#pragma once

#include "core/MessageHandler.h"
#include "core/RWLock.h"
#include "core/String.h"
#include "platform/linux/Language.h"
#include "ui/View.h"

#include <vector>

namespace orvel {

class Button;
class Font;
class LineView;
struct MenuItem;

enum TabViewStyle : int {
    // No strip: the contents start at the top edge and the owner switches the tabs.
    TabViewNoStrip = 0,
    TabViewStrip = 1,
    // The strip over a painted panel background with its edges.
    TabViewStripOnPanel = 2,
};

// Several content views of which one at a time is shown, with (depending on the style) a
// strip of tab buttons along the top edge to choose it. The buttons are toggles in a
// mutual-exclusion group of this tab view's own.
//
// Every generated sub-view carries a reserved string id ("__TabView_Content_0",
// "__TabView_Button_0", "__TabView_Line_0"), so a tab view read from a stream or copied
// finds its parts again without references between views. The pointers below hold no
// reference of their own, except the two lines', which this view keeps for its whole life.
//
// Lock order: View::setFrameLock(), View::structLock(), tabLock(), a button's own lock: a render
// pass draws the strip under the tree's locks.
// Message -4 (sender: this tab view) goes to messageHandler after every change of the
// current tab, once this view's locks are released.
class TabView : public View, public MessageHandler {
public:
    static constexpr int currentTabChangedMessageID = -4;
    // The height of the strip, where the contents start when there is one.
    static constexpr int stripHeight = 23;
    static constexpr int defaultMaxTabWidth = 140;

    TabView();
    ~TabView() override;

    // Adds or removes tabs at the end; the owner then fills the new content views.
    virtual void setNTabs(int n);
    // A tab view keeps at least one tab; an index outside the tabs changes nothing.
    virtual void removeTab(int index);
    // An index outside the tabs means the last one. Without force, the current tab again
    // does nothing and sends nothing.
    virtual void setCurrentTab(int index, bool pressButton, bool force);
    // Language -1 for one fixed caption, 0..3 for that language's.
    virtual void setCaption(int index, const String& caption, orvel_Language language);
    virtual void setStyle(TabViewStyle);
    // Lays out the tab buttons and the lines beside the current one: tabs of one width, or
    // each as wide as its caption when one width would cut a caption.
    virtual void calibrate();
    // The strip's width at which every caption shows whole.
    int widthForWholeCaptions() const;
    // One text for every language.
    virtual void setTooltipForTab(int index, const String& tooltip);

    // Workspace edit mode (TabViewWorkspaceEditMode.cpp): a pop-up in every tab button that
    // chooses what the tab shows, and four buttons at the strip's right end (add a tab,
    // remove the current tab, split the zone either way). Their reports go to handler; the
    // pop-ups report the tab's index as tag and the chosen value. values, when given, holds
    // the value shown by each tab's pop-up, one per tab.
    virtual void setWorkspaceEditMode(bool on, std::vector<MenuItem>& items, MessageHandler* handler,
        std::vector<double>* values, int splitVerticallyTag, int splitHorizontallyTag, int addTabTag,
        int removeTabTag);
    // In edit mode: tabs without a pop-up get one, the others only their values. The four
    // tags are not used.
    virtual void refreshWorkspaceEditMode(std::vector<MenuItem>& items, MessageHandler* handler,
        std::vector<double>* values, int, int, int, int);

    // Finds the lines, content views and buttons by their string ids after reading or copying.
    virtual void reconnectSubViews();
    // Stacks the buttons so that each tab lies on the next and the current one on top, and
    // places the lines beside it.
    virtual void updateButtonsOrders();
    // The tab buttons' reports.
    void handle(Message*) override;
    // Makes the missing buttons, one per content view.
    virtual void resyncButtonsWithViews();
    // Gives every content view and button the string id of its present index.
    virtual void setUIIdentifiers();

    // Retained for the caller; null for an index that names no tab.
    View* contentView(int index);
    void setFont(Font*);

    int numberOfTabs() const;
    int currentTabIndex() const;
    TabViewStyle currentStyle() const;
    bool inWorkspaceEditMode() const;
    // Copies, not retained.
    std::vector<Button*> buttons() const;
    std::vector<Button*> workspaceEditButtons() const;
    LineView* line(int which) const { return which == 0 ? m_leftLine : m_rightLine; }
    double groupNumber() const { return m_tabGroupNumber; }
    String mutualExclusionGroupName() const;

    static String lineID(int which);
    static String contentID(int index);
    static String buttonID(int index);

    Object* clone() const override;
    String typeAsString() const override;
    ObjectTypeID typeAsID() const override;
    static String classTypeAsString();
    static ObjectTypeID classTypeAsID() { return fourCC("tabv"); }
    void copyTo(View* target) const override;
    // A tab view read on its own gets its fields before its sub-views.
    void deserialize(Stream&) override;
    void serializeView(Stream&, int version) const override;
    void deserializeView(Stream&, int version) override;
    // TabViewDrawing.cpp.
    void drawContent(RenderContext*, Rectangle r) override;
    void notifyFrameChanged() override;
    void subViewFirstResponderEnter() override;
    void subViewFirstResponderExit() override;

    // Guards the fields below and the vectors of parts; re-entrant.
    RWLock& tabLock() const { return m_tabLock; }

    // Receives message -4; set directly by the owner, not owned. The message holds a
    // reference on the tab view while it is handled, so a tab view that reports must already
    // be held (linked or retained): the message's reference would otherwise be its last.
    MessageHandler* messageHandler { nullptr };
    int maxTabWidth { defaultMaxTabWidth };

private:
    std::vector<int> captionNeeds() const;
    View* newContentView(int index);
    Button* newTabButton(int index);
    void applyFont(Font*);
    void pressCurrentButton();
    bool placeLinesBesideCurrentButton();
    bool focusInside() const;
    // TabViewWorkspaceEditMode.cpp.
    void addWorkspacePopup(Button* tabButton, int index, std::vector<MenuItem>& items, MessageHandler* handler,
        std::vector<double>* values);
    void addWorkspaceEditButtons(MessageHandler* handler, int splitVerticallyTag, int splitHorizontallyTag,
        int addTabTag, int removeTabTag);
    void renumberButton(Button*, int index);

    LineView* m_leftLine { nullptr };
    LineView* m_rightLine { nullptr };
    TabViewStyle m_style { TabViewStrip };
    int m_currentTab { -1 };
    mutable RWLock m_tabLock;
    Font* m_font { nullptr };
    std::vector<View*> m_contentViews;
    std::vector<Button*> m_tabButtons;
    bool m_workspaceEditMode { false };
    std::vector<Button*> m_editButtons;
    double m_tabGroupNumber { 0 };
    // Set while the tab view is read on its own: its sub-views come after its fields.
    bool m_readingAlone { false };
};

} // namespace orvel
