#pragma once

#include "ui/TabView.h"

// What the working area reads of a tab view beyond its public operations: its fields, each
// under the tab view's own lock. The one place to adapt when the tab view changes.

namespace orvel::workspaceTabs {

int tabCount(TabView*);
int currentTab(TabView*);
bool inEditMode(TabView*);
// Retained for the caller, who releases it; null out of range.
View* retainedContentView(TabView*, int tab);
// The tab's button draws its down state in the relaxed selection colour.
void setRelaxedColour(TabView*, int tab, bool mark);

} // namespace orvel::workspaceTabs
