#pragma once

#include "core/MessageHandler.h"
#include "core/RWLock.h"
#include "platform/linux/Language.h"
#include "platform/linux/MenuItem.h"
#include "ui/View.h"

#include <vector>

namespace orvel {

class Button;
class Font;
class PullDownMenu;

enum TabViewStyle : int {
    TabViewStyleDefault = 0,
    TabViewStyleFlat = 2,
};

// A row of tab buttons over one content view per tab, the current one shown. In workspace
// edit mode every tab button carries a zone pop-up and four tool buttons sit at the right
// end of the row; both report to the handler the owner gives.
class TabView : public View, public MessageHandler {
public:
    static constexpr int tabRowHeight = 22;
    static constexpr int tabButtonWidth = 96;
    // Images and tooltip slots of the tool buttons: add, remove, split side by side, split
    // one above the other.
    static constexpr int toolImages[4] = { 161, 162, 163, 164 };
    static constexpr int toolTooltipSlots[4] = { 600, 601, 602, 603 };

    TabView();
    ~TabView() override;

    // Not retained; null out of range. Read under tabLock.
    virtual View* contentView(int index);
    virtual void setNTabs(int count);
    virtual void removeTab(int index);
    virtual void setCaption(int index, const String& title, orvel_Language language);
    // Out of range, the last tab. Nothing happens for the current tab unless `force`.
    virtual void setCurrentTab(int index, bool pressButton, bool force);
    virtual void setFont(Font*);
    virtual void setStyle(TabViewStyle);
    virtual void setWorkspaceEditMode(bool on, std::vector<MenuItem>& items, MessageHandler* handler,
        std::vector<double>* values, int splitStackedTag, int splitSideBySideTag, int addTag, int removeTag);
    virtual void refreshWorkspaceEditMode(std::vector<MenuItem>& items, MessageHandler* handler,
        std::vector<double>* values, int splitStackedTag, int splitSideBySideTag, int addTag, int removeTag);

    // The tab buttons report here.
    void handle(Message*) override;
    void notifyFrameChanged() override;
    String typeAsString() const override;
    static String classTypeAsString();

    // Guard the vectors and the current index; taken inside View::setFrameLock().
    mutable RWLock tabLock;
    std::vector<View*> contentViews;
    std::vector<Button*> tabButtons;
    std::vector<Button*> toolButtons;
    int currentTab { -1 };
    bool workspaceEditMode { false };
    TabViewStyle style { TabViewStyleDefault };
    Font* tabFont { nullptr };
    // Told with message -4 when the current tab changes; not owned.
    MessageHandler* tabHandler { nullptr };

private:
    void addTabNoLock();
    void removeTabNoLock(int index);
    void layoutNoLock();
    void showCurrentNoLock(bool pressButton);
    void addZonePopup(Button* tabButton, int index, std::vector<MenuItem>& items, MessageHandler* handler,
        std::vector<double>* values);
    static PullDownMenu* zonePopupOf(Button* tabButton);
};

} // namespace orvel
