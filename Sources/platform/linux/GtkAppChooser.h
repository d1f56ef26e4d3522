#pragma once

#include "core/String.h"

namespace orvel {

// Asks which program should open the file, with the desktop's application chooser, and opens
// it with the chosen one; nothing when the user cancels or GTK cannot reach the display. The
// file itself is never run. Main thread; the chooser is modal.
void askApplicationToOpen(const String& path);

} // namespace orvel
