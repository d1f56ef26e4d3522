#pragma once

#include <SDL2/SDL.h>

typedef struct _GtkWidget GtkWidget;

namespace orvel {

// The program's window that a system panel belongs to: the one with the keyboard focus, else
// the newest one shown (the main window once the splash has gone, the full-screen window above
// it). Null while no window is shown. Main thread.
SDL_Window* panelParentWindow();

// Makes a GTK dialog, not shown yet, a transient of panelParentWindow(), so that the desktop
// keeps it above that window and treats it as that window's dialog; shown, it takes the
// keyboard.
void setPanelParent(GtkWidget* dialog);

// While it lives a system panel runs; when it goes, the window the panel belonged to takes the
// keyboard again. The desktop would leave the keyboard nowhere (the panel's window is gone and
// ours is foreign to GTK), and keys would be lost until a click. A window closed meanwhile is
// left alone.
class PanelFocusReturn {
public:
    PanelFocusReturn();
    ~PanelFocusReturn();
    PanelFocusReturn(const PanelFocusReturn&) = delete;
    PanelFocusReturn& operator=(const PanelFocusReturn&) = delete;

private:
    // SDL's id of the window, 0 for none: the window itself may be gone by the end.
    Uint32 m_windowID { 0 };
};

} // namespace orvel
