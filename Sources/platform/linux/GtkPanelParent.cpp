/*
 * Ties GTK dialogs to the program's SDL windows. One rule picks the window for both uses:
 * setPanelParent makes the dialog a transient of it when both toolkits run on X11, and
 * PanelFocusReturn notes its id when built and hands it the keyboard when destroyed. The latter
 * must therefore be built before the dialog shows and takes the focus.
 */
#include "platform/linux/GtkPanelParent.h"

#include "platform/linux/GtkLibrary.h"
#include "platform/linux/OrvelNSWindow.h"
#include "platform/linux/SdlLibrary.h"
#include "platform/linux/Window.h"

#include <SDL2/SDL_syswm.h>
#include <mutex>

namespace orvel {

SDL_Window* panelParentWindow()
{
    std::lock_guard guard(Window::globalLock());
    if (Window* focused = Window::frontWindow())
        return focused->nativeWindow()->sdlWindow();
    const std::vector<Window*>& windows = Window::windowList();
    for (auto window = windows.rbegin(); window != windows.rend(); ++window) {
        OrvelNSWindow* native = (*window)->isDead() ? nullptr : (*window)->nativeWindow();
        if (native && native->sdlWindow() && (sdl().SDL_GetWindowFlags(native->sdlWindow()) & SDL_WINDOW_SHOWN))
            return native->sdlWindow();
    }
    return nullptr;
}

PanelFocusReturn::PanelFocusReturn()
{
    if (SDL_Window* parent = panelParentWindow())
        m_windowID = sdl().SDL_GetWindowID(parent);
}

PanelFocusReturn::~PanelFocusReturn()
{
    SDL_Window* parent = m_windowID ? sdl().SDL_GetWindowFromID(m_windowID) : nullptr;
    if (!parent || !(sdl().SDL_GetWindowFlags(parent) & SDL_WINDOW_SHOWN))
        return;
    sdl().SDL_RaiseWindow(parent);
    sdl().SDL_SetWindowInputFocus(parent);
}

namespace {

// A window manager hands a new dialog the keyboard; without one, the dialog asks for it.
gboolean takeKeyboardWhenMapped(GtkWidget* dialog, GdkEvent*, gpointer)
{
    if (GdkWindow* window = gtk().gtk_widget_get_window(dialog))
        gtk().gdk_window_focus(window, GDK_CURRENT_TIME);
    return FALSE;
}

} // namespace

void setPanelParent(GtkWidget* dialog)
{
    // Connected ahead of the early returns below, so that a dialog left without a parent still
    // asks for the keyboard.
    g_signal_connect(dialog, "map-event", G_CALLBACK(takeKeyboardWhenMapped), nullptr);
    SDL_Window* parent = panelParentWindow();
    SDL_SysWMinfo info;
    // SDL reads this version before filling the struct and refuses the request when it is not set.
    SDL_VERSION(&info.version);
    if (!parent || !sdl().SDL_GetWindowWMInfo(parent, &info) || info.subsystem != SDL_SYSWM_X11)
        return;
    GdkDisplay* display = gtk().gtk_widget_get_display(dialog);
    // GTK may run on another backend than SDL, where an X window id means nothing.
    if (!G_TYPE_CHECK_INSTANCE_TYPE(display, gtk().gdk_x11_display_get_type()))
        return;
    GdkWindow* foreign = gtk().gdk_x11_window_foreign_new_for_display(display, info.info.x11.window);
    if (!foreign)
        return;
    // Realizing creates the dialog's GdkWindow, which does not exist yet while the dialog has not
    // been shown.
    gtk().gtk_widget_realize(dialog);
    gtk().gdk_window_set_transient_for(gtk().gtk_widget_get_window(dialog), foreign);
    // The parent's stand-in lives as long as the dialog.
    g_object_set_data_full(G_OBJECT(dialog), "orvel-panel-parent", foreign, g_object_unref);
}

} // namespace orvel
