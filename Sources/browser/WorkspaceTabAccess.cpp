#include "browser/WorkspaceTabAccess.h"

#include "ui/Button.h"
#include "ui/RWLockGuards.h"

namespace orvel::workspaceTabs {

int tabCount(TabView* tabs)
{
    ReadLockHold hold(tabs->tabLock);
    return int(tabs->contentViews.size());
}

int currentTab(TabView* tabs)
{
    ReadLockHold hold(tabs->tabLock);
    return tabs->currentTab;
}

bool inEditMode(TabView* tabs)
{
    ReadLockHold hold(tabs->tabLock);
    return tabs->workspaceEditMode;
}

View* retainedContentView(TabView* tabs, int tab)
{
    ReadLockHold hold(tabs->tabLock);
    if (tab < 0 || tab >= int(tabs->contentViews.size()))
        return nullptr;
    View* content = tabs->contentViews[size_t(tab)];
    content->retain();
    return content;
}

void setRelaxedColour(TabView* tabs, int tab, bool mark)
{
    Button* button = nullptr;
    {
        ReadLockHold hold(tabs->tabLock);
        if (tab < 0 || tab >= int(tabs->tabButtons.size()))
            return;
        button = tabs->tabButtons[size_t(tab)];
    }
    {
        WriteLockHold hold(button->controlLock());
        button->relaxedLook = mark;
    }
    button->refresh(false);
}

} // namespace orvel::workspaceTabs
