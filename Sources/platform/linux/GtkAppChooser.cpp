/*
 * Shows GTK's application chooser for a file and launches the chosen program with it. The dialog
 * stays alive through the launch, because a failed start is reported in a notice that has it as
 * parent. The window and the file reference are given up after that.
 */
#include "platform/linux/GtkAppChooser.h"

#include "core/FileSystemPath.h"
#include "platform/linux/GtkHost.h"
#include "platform/linux/GtkLibrary.h"
#include "platform/linux/GtkModalDialog.h"
#include "platform/linux/GtkPanelParent.h"
#include "platform/linux/Language.h"
#include "platform/linux/Workspace.h"

namespace orvel {

namespace {

constexpr int notStartedSlot = 190;

void tellNotStarted(GtkWidget* chooser, const char* application, const String& reason)
{
    String text = tableText(notStartedSlot);
    text.replace(String("<APPLICATION>"), String(application ? application : ""));
    text.replace(String("<REASON>"), reason);
    // The text goes in as the argument of "%s", so that a percent sign in the name or reason is
    // not taken for a format.
    GtkWidget* notice = gtk().gtk_message_dialog_new(asWindow(chooser), GTK_DIALOG_MODAL, GTK_MESSAGE_WARNING,
        GTK_BUTTONS_OK, "%s", text.asCString().c_str());
    runModalDialog(asDialog(notice));
    gtk().gtk_widget_destroy(notice);
}

} // namespace

void askApplicationToOpen(const String& path)
{
    if (!GtkHost::start())
        return;
    // Declared before the dialog is made, so its destructor runs after the dialog is destroyed.
    PanelFocusReturn focusReturn;
    GFile* file = g_file_new_for_path(stringToPOSIX(path).c_str());
    GtkWidget* dialog = gtk().gtk_app_chooser_dialog_new(nullptr, GTK_DIALOG_MODAL, file);
    setPanelParent(dialog);
    if (runModalDialog(asDialog(dialog)) == GTK_RESPONSE_OK) {
        if (GAppInfo* chosen = gtk().gtk_app_chooser_get_app_info(asAppChooser(dialog))) {
            // The list borrows the file: g_list_free releases the links alone, and the reference
            // is dropped at the end.
            GList* files = g_list_append(nullptr, file);
            GError* error = nullptr;
            if (!g_app_info_launch(chosen, files, nullptr, &error))
                tellNotStarted(dialog, g_app_info_get_display_name(chosen), launchFailureReason(error));
            if (error)
                g_error_free(error);
            g_list_free(files);
            g_object_unref(chosen);
        }
    }
    gtk().gtk_widget_destroy(dialog);
    GtkHost::pumpEvents();
    g_object_unref(file);
}

} // namespace orvel
