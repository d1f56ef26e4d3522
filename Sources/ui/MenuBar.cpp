/*
 * Lays out a row of pull-down titles and connects them to the window's responders. build() makes
 * the titles and sets the bar as their message handler; a choice then comes back to handle(),
 * which finds the item by its command and passes it to sendMenuMessage. Validation and commands
 * both go to the target that retainedResponder picks. The row is shared under m_menusLock, which
 * is dropped before a menu is opened or closed from the keyboard or a command is sent.
 */
#include "ui/MenuBar.h"

#include "core/MenuMessage.h"
#include "core/RWLockGuards.h"
#include "render/DefaultFont.h"
#include "render/Font.h"
#include "ui/PullDownMenu.h"
#include "ui/RootView.h"

#include <algorithm>

namespace orvel {

MenuBar::MenuBar() = default;

MenuBar::~MenuBar() = default;

int MenuBar::defaultHeight()
{
    Font* font = GetDefaultFont(DefaultFontLarge);
    return (font ? font->height() : 0) + 4;
}

void MenuBar::build(std::vector<Menu>& menus)
{
    WriteLockHold hold(m_menusLock);
    for (PullDownMenu* menu : m_menus)
        menu->unlink();
    // The sub-view list held the references, so these pointers may dangle once unlinked; the write
    // lock keeps readers out until they are gone.
    m_menus.clear();

    Font* font = GetDefaultFont(DefaultFontLarge);
    // The old titles are already gone here, so without a font the bar ends up empty.
    if (!font)
        return;
    int x = firstTitleLeft;
    for (const Menu& description : menus) {
        // A text 40 wide makes a title 60 wide: the first spans 30 to 90 and the next starts at
        // 90.
        int width = font->stringWidth(description.title) + titlePadding;
        auto* menu = new PullDownMenu(this);
        menu->link(this);
        menu->setCaption(description.title, orvel_LanguageAny);
        menu->setItems(description.items);
        {
            WriteLockHold menuHold(menu->controlLock());
            menu->font = font;
        }
        menu->setFrame({ float(x), float(titleTop), float(x + width), float(font->height() + titleTop + 4) });
        {
            WriteLockHold menuHold(menu->controlLock());
            menu->menuKind = PullDownMenuKindMenuBarTitle;
        }
        menu->refresh(false);
        {
            WriteLockHold menuHold(menu->controlLock());
            menu->messageHandler = this;
        }
        m_menus.push_back(menu);
        x += width;
    }
}

void MenuBar::handle(Message* message)
{
    if (!message || message->id() != MenuMessage::messageID)
        return;
    int identifier = static_cast<MenuMessage*>(message)->identifier;
    // Found again by its command: the menus validate their items at every opening, so the
    // stored item carries the state it was chosen with.
    MenuItem chosen;
    bool found = false;
    {
        ReadLockHold hold(m_menusLock);
        for (PullDownMenu* menu : m_menus) {
            ReadLockHold menuHold(menu->controlLock());
            for (const MenuItem& item : menu->itemsNoLock()) {
                if (item.menuID == identifier) {
                    // A copy, as a rebuild may replace the items once the locks are dropped. If
                    // two menus hold the command, the leftmost one counts.
                    chosen = item;
                    found = true;
                    break;
                }
            }
            if (found)
                break;
        }
    }
    // With no lock held, so that the command may rebuild the bar.
    if (found && chosen.enabled)
        sendMenuMessage(chosen);
}

bool MenuBar::openFirstMenuFromKeyboard()
{
    PullDownMenu* first = nullptr;
    PullDownMenu* open = nullptr;
    {
        // The menu is retained before this lock goes, because a build() on another thread could
        // then unlink it.
        ReadLockHold hold(m_menusLock);
        if (m_menus.empty())
            return false;
        first = m_menus.front();
        for (PullDownMenu* menu : m_menus) {
            if (menu->isDown())
                open = menu;
        }
        (open ? open : first)->retain();
    }
    if (open) {
        open->setDown(false);
        open->release();
    } else {
        first->openFromKeyboard();
        first->release();
    }
    return true;
}

void MenuBar::openNeighbourFromKeyboard(PullDownMenu* from, int step)
{
    PullDownMenu* next = nullptr;
    {
        ReadLockHold hold(m_menusLock);
        auto at = std::find(m_menus.begin(), m_menus.end(), from);
        if (at == m_menus.end())
            return;
        int count = int(m_menus.size());
        int index = int(at - m_menus.begin());
        // The % operator keeps the sign, hence the added count: step -1 from index 0 of 3 gives
        // -1, then 2. With a single menu, next is from itself, closed and opened again.
        next = m_menus[size_t(((index + step) % count + count) % count)];
        next->retain();
    }
    from->setDown(false);
    next->openFromKeyboard();
    next->release();
}

View* MenuBar::retainedResponder() const
{
    RootView* root = nullptr;
    {
        ReadLockHold structHold(structLock());
        root = rootView();
        if (!root)
            return nullptr;
        root->retain();
    }
    // Asked with the structure lock released; the reference on root keeps it alive meanwhile. If
    // root becomes the target it takes a second reference, so the release below balances in both
    // cases.
    View* target = root->retainedKeyTarget();
    if (!target) {
        target = root;
        target->retain();
    }
    root->release();
    return target;
}

void MenuBar::validateItem(MenuItem& item)
{
    View* target = retainedResponder();
    if (!target)
        return;
    // As the system's menus ask: an item that no handler enables stays disabled.
    item.enabled = false;
    item.checked = false;
    target->spBehav_updateMenuItem(&item);
    target->release();
}

void MenuBar::sendMenuMessage(MenuItem& item)
{
    View* target = retainedResponder();
    if (!target)
        return;
    target->spBehav_handleMenuMessage(item.menuID);
    target->release();
}

} // namespace orvel
