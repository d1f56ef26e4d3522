/*
 * Runs a dialog's nested loop with a repeating timer beside it, which turns a pending termination
 * signal into a cancel response.
 */
#include "platform/linux/GtkModalDialog.h"

#include "platform/linux/GtkLibrary.h"
#include "platform/linux/TerminationSignal.h"

namespace orvel {

namespace {

// In milliseconds, so a signal waits about a tenth of a second.
constexpr guint signalLookInterval = 100;

gboolean cancelAtTerminationSignal(gpointer dialog)
{
    if (!TerminationSignal::pending())
        return G_SOURCE_CONTINUE;
    gtk().gtk_dialog_response(asDialog(dialog), GTK_RESPONSE_CANCEL);
    return G_SOURCE_REMOVE;
}

} // namespace

gint runModalDialog(GtkDialog* dialog)
{
    // A signal that is already pending cancels without the dialog ever showing.
    if (TerminationSignal::pending())
        return GTK_RESPONSE_CANCEL;
    guint look = g_timeout_add(signalLookInterval, cancelAtTerminationSignal, dialog);
    gint response = gtk().gtk_dialog_run(dialog);
    // Still there unless it answered the dialog.
    if (GSource* source = g_main_context_find_source_by_id(nullptr, look))
        g_source_destroy(source);
    return response;
}

} // namespace orvel
