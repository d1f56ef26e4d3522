#pragma once

#include "core/String.h"

namespace orvel {

class View;

// A text of the batch dialogs in English, French and German, by the UI language; Spanish
// shows the English text.
String localized(const char* english, const char* french, const char* german);

// Links a hidden dialog into `root` (moving it from another window), centred, in front and
// visible.
void showDialogIn(View* dialog, View* root);

} // namespace orvel
