#pragma once

#include <gtk/gtk.h>

namespace orvel {

// Runs a GTK dialog modally, as gtk_dialog_run, and answers it with GTK_RESPONSE_CANCEL as soon
// as a termination signal is pending: its nested loop would keep the main loop, which acts on
// the signal, from running, and a key pressed later would answer it. The signal stays pending
// for the main loop.
gint runModalDialog(GtkDialog* dialog);

} // namespace orvel
