#pragma once

#include "platform/linux/Language.h"

namespace orvel {

class View;

// Links a hidden dialog into `root` (moving it from another window), centred, in front and
// visible.
void showDialogIn(View* dialog, View* root);

} // namespace orvel
