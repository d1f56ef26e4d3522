#pragma once

#include "core/MessageHandler.h"
#include "core/RWLock.h"
#include "platform/linux/Menu.h"
#include "ui/View.h"

#include <vector>

namespace orvel {

class PullDownMenu;

// The application's menus drawn inside a window, for a desktop without a menu bar across
// the top of the screen: a row of menu-bar titles (pull-down menus of the title kind) that
// validate their items through the window's responder chain when they open and deliver a
// chosen command along it, as the system menus do. The bar itself draws nothing.
//
// Built in code only: it is neither copied nor serialised.
class MenuBar : public View, public MessageHandler {
public:
    // The first title starts this far from the bar's left edge; each title is its text's
    // width plus titlePadding wide.
    static constexpr int firstTitleLeft = 30;
    static constexpr int titlePadding = 20;
    static constexpr int titleTop = 5;

    MenuBar();
    ~MenuBar() override;

    // The height an application reserves at the top of its window for the bar.
    static int defaultHeight();

    // Replaces every menu of the bar by new titles for these menus, left to right.
    virtual void build(std::vector<Menu>& menus);
    // The choices of the bar's own menus; anything else is ignored.
    void handle(Message*) override;
    // Asks the responder chain for the item's enabled state and mark, starting from disabled
    // and unchecked; a bar outside a window leaves them as they are.
    virtual void validateItem(MenuItem& item);
    // Sends the item's command to the first responder, or the root view, and up from there.
    virtual void sendMenuMessage(MenuItem& item);
    // F10 or Alt alone: opens the first menu with its first item highlighted; closes the
    // open one instead. False for a bar without menus.
    bool openFirstMenuFromKeyboard();
    // The menu step places to the right (positive) or left of `from`, round the bar,
    // opened from the keyboard in its place.
    void openNeighbourFromKeyboard(PullDownMenu* from, int step);

    // Under menusLock(); the bar's sub-views hold the references.
    const std::vector<PullDownMenu*>& menusNoLock() const { return m_menus; }
    RWLock& menusLock() const { return m_menusLock; }

private:
    // Null for a bar that is in no window; else retained for the caller.
    View* retainedResponder() const;

    std::vector<PullDownMenu*> m_menus;
    mutable RWLock m_menusLock;
};

} // namespace orvel
