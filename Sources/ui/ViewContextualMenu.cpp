// The menu a view opens at the pointer on a right click (or Control-click), and the way its
// choice comes back to the view.

#include "core/RWLockGuards.h"
#include "platform/linux/Event.h"
#include "render/DefaultFont.h"
#include "ui/PullDownMenu.h"
#include "ui/RootView.h"
#include "ui/View.h"

#include <utility>

namespace orvel {

namespace {

// Hidden: only its list is ever seen, opened below a one-pixel anchor at the pointer.
PullDownMenu* newContextualMenu(View* owner, PullDownMenuSkin skin)
{
    auto* menu = new PullDownMenu(nullptr);
    menu->retain();
    {
        WriteLockHold hold(menu->controlLock());
        menu->contextualOwner = owner;
        menu->menuKind = PullDownMenuKindContextual;
        menu->font = GetDefaultFont(DefaultFontLarge);
        menu->skin = skin;
    }
    menu->setVisible(false);
    return menu;
}

} // namespace

void View::setContextualMenuItems(const std::vector<MenuItem>& items, PullDownMenuSkin skin)
{
    WriteLockHold hold(m_contextualMenuLock);
    if (!m_contextualMenu)
        m_contextualMenu = newContextualMenu(this, skin);
    m_contextualMenu->setItems(items);
}

bool View::hasContextualMenu() const
{
    ReadLockHold hold(m_contextualMenuLock);
    return m_contextualMenu != nullptr;
}

void View::openContextualMenu(const Event& event)
{
    notifyContextualMenuWillBegin(event);
    WriteLockHold frameHold(setFrameLock());
    WriteLockHold structHold(structLock());
    ReadLockHold menuHold(m_contextualMenuLock);
    PullDownMenu* menu = m_contextualMenu;
    // Outside a window there is nowhere to show the list.
    if (!menu || !m_rootView)
        return;
    std::vector<MenuItem> items = menu->items();
    for (MenuItem& item : items)
        updateContextualMenuItem(&item);
    menu->setItems(items);
    menu->link(m_rootView);
    // Already linked after an earlier opening: it must still come in front of everything.
    menu->moveToFront();
    float x = float(event.x);
    float y = float(event.y);
    menu->setFrame({ x, y, x + 1, y + 1 });
    menu->openByEvent(event);
}

void View::rightMouseDown(const Event& event)
{
    openContextualMenu(event);
}

void View::rightMouseUp(const Event& event)
{
    PullDownMenu* menu = nullptr;
    {
        ReadLockHold hold(m_contextualMenuLock);
        if (!m_contextualMenu)
            return;
        menu = m_contextualMenu;
        menu->retain();
    }
    // Outside the lock: the choice calls back into this view, which may replace its items.
    menu->closeByEvent(event);
    menu->release();
}

// Disabled unless a subclass says it handles the command.
void View::updateContextualMenuItem(MenuItem* item)
{
    item->enabled = false;
}

void View::handleContextualMenuMessage(int) { }

void View::discardContextualMenu()
{
    PullDownMenu* menu = nullptr;
    {
        WriteLockHold hold(m_contextualMenuLock);
        menu = std::exchange(m_contextualMenu, nullptr);
    }
    if (!menu)
        return;
    {
        // The window may still hold the menu for a moment; it must not call back into us.
        WriteLockHold hold(menu->controlLock());
        menu->contextualOwner = nullptr;
    }
    menu->unlink();
    menu->release();
}

} // namespace orvel
