#pragma once

// The tab view the working area is built of. The toolkit's own tab view takes over as soon
// as it exists; until then a small one of ours with the same operations stands in for it.
// Only WorkspaceTabAccess.cpp reads its fields.
#if __has_include("ui/TabView.h")
#include "ui/TabView.h"
#else
#include "browser/StandInTabView.h"
#endif
