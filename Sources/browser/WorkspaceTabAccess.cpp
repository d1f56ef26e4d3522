#include "browser/WorkspaceTabAccess.h"

#include "core/RWLockGuards.h"
#include "ui/Button.h"

namespace orvel::workspaceTabs {

int tabCount(TabView* tabs) { return tabs->numberOfTabs(); }

int currentTab(TabView* tabs) { return tabs->currentTabIndex(); }

bool inEditMode(TabView* tabs) { return tabs->inWorkspaceEditMode(); }

View* retainedContentView(TabView* tabs, int tab) { return tabs->contentView(tab); }

void setRelaxedColour(TabView* tabs, int tab, bool mark)
{
    Button* button = nullptr;
    {
        ReadLockHold hold(tabs->tabLock());
        std::vector<Button*> buttons = tabs->buttons();
        if (tab < 0 || tab >= int(buttons.size()))
            return;
        button = buttons[size_t(tab)];
    }
    {
        WriteLockHold hold(button->controlLock());
        button->relaxedLook = mark;
    }
    button->refresh(false);
}

} // namespace orvel::workspaceTabs
