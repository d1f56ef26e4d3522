#pragma once

#include <SDL2/SDL.h>

typedef struct _GtkWidget GtkWidget;

namespace orvel {

// The program's window that a system panel belongs to: the one with the keyboard focus, else
// the newest one shown (the main window once the splash has gone, the full-screen window above
// it). Null while no window is shown. Main thread.
SDL_Window* panelParentWindow();

// Makes a GTK dialog, not shown yet, a transient of panelParentWindow(), so that the desktop
// keeps it above that window and treats it as that window's dialog.
void setPanelParent(GtkWidget* dialog);

} // namespace orvel
