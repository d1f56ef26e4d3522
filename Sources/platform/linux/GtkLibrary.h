#pragma once

#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <string>

namespace orvel {

// GTK's functions that the dialogs, the desktop's clipboard and the file icons call, taken from
// its libraries at the first of them: linked into the program, GTK and what it alone brings
// (ATK, Pango, cairo, epoxy, Wayland's) were loaded and relocated at every start, for runs that
// may never open a dialog nor touch the clipboard.
//
// Libraries that cannot be loaded leave every function one that does nothing and fails (false,
// zero or null), so that GTK is unavailable to its callers as when it cannot start on the
// display; `loadProblem()` then tells why.
//
//     const GtkLibrary& gtk = GtkLibrary::get();
//     gtk.gtk_init_check(nullptr, nullptr);
class GtkLibrary {
public:
    // Loaded on the first call, on whichever thread makes it.
    static const GtkLibrary& get();
    // Empty once the libraries are loaded; why they are not otherwise.
    const std::string& loadProblem() const { return m_problem; }

#define ORVEL_GTK_FUNCTIONS(X)                                                                                          \
    X(gdk_atom_intern_static_string) X(gdk_display_get_default) X(gdk_selection_owner_get_for_display)                  \
    X(gdk_window_focus) X(gdk_window_set_transient_for) X(gdk_x11_display_get_type)                                     \
    X(gdk_x11_window_foreign_new_for_display) X(gtk_app_chooser_dialog_new) X(gtk_app_chooser_get_app_info)             \
    X(gtk_app_chooser_get_type) X(gtk_clipboard_get) X(gtk_clipboard_set_can_store) X(gtk_clipboard_set_with_data)       \
    X(gtk_clipboard_store) X(gtk_clipboard_wait_for_contents) X(gtk_clipboard_wait_for_text) X(gtk_dialog_get_type)      \
    X(gtk_dialog_response) X(gtk_dialog_run) X(gtk_dialog_set_default_response) X(gtk_disable_setlocale) X(gtk_events_pending)                  \
    X(gtk_file_chooser_add_filter) X(gtk_file_chooser_dialog_new) X(gtk_file_chooser_get_current_folder)                 \
    X(gtk_file_chooser_get_filenames) X(gtk_file_chooser_get_type) X(gtk_file_chooser_set_create_folders) X(gtk_file_chooser_set_current_folder)                \
    X(gtk_file_chooser_set_do_overwrite_confirmation) X(gtk_file_chooser_set_local_only)                                \
    X(gtk_file_chooser_set_select_multiple) X(gtk_file_filter_add_pattern) X(gtk_file_filter_new)                        \
    X(gtk_file_filter_set_name) X(gtk_icon_info_load_icon) X(gtk_icon_theme_get_default)                                 \
    X(gtk_icon_theme_lookup_by_gicon) X(gtk_icon_theme_new) X(gtk_init_check) X(gtk_main_iteration_do)                   \
    X(gtk_message_dialog_new) X(gtk_selection_data_free) X(gtk_selection_data_get_target)                                \
    X(gtk_selection_data_get_uris) X(gtk_selection_data_set) X(gtk_selection_data_set_pixbuf)                            \
    X(gtk_selection_data_set_text) X(gtk_selection_data_set_uris) X(gtk_target_list_add)                                 \
    X(gtk_target_list_add_image_targets) X(gtk_target_list_add_text_targets) X(gtk_target_list_new)                      \
    X(gtk_target_list_unref) X(gtk_target_table_free) X(gtk_target_table_new_from_list) X(gtk_widget_destroy)            \
    X(gtk_widget_get_display) X(gtk_widget_get_window) X(gtk_widget_realize) X(gtk_window_get_type)                      \
    X(gtk_window_set_modal)

#define ORVEL_GTK_POINTER(name) decltype(&::name) name;
    ORVEL_GTK_FUNCTIONS(ORVEL_GTK_POINTER)
#undef ORVEL_GTK_POINTER

private:
    GtkLibrary();
    bool load();
    void useFailingFunctions();

    std::string m_problem;
};

inline const GtkLibrary& gtk() { return GtkLibrary::get(); }

// GTK's checked casts, with the types taken from the loaded library.
inline GtkWindow* asWindow(gpointer widget)
{
    return G_TYPE_CHECK_INSTANCE_CAST(widget, gtk().gtk_window_get_type(), GtkWindow);
}
inline GtkDialog* asDialog(gpointer widget)
{
    return G_TYPE_CHECK_INSTANCE_CAST(widget, gtk().gtk_dialog_get_type(), GtkDialog);
}
inline GtkAppChooser* asAppChooser(gpointer widget)
{
    return G_TYPE_CHECK_INSTANCE_CAST(widget, gtk().gtk_app_chooser_get_type(), GtkAppChooser);
}
inline GtkFileChooser* asFileChooser(gpointer widget)
{
    return G_TYPE_CHECK_INSTANCE_CAST(widget, gtk().gtk_file_chooser_get_type(), GtkFileChooser);
}

} // namespace orvel
