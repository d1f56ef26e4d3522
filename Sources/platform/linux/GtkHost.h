#pragma once

namespace orvel {

// The GTK toolkit beside SDL, for the file chooser and the system clipboard. GTK is started
// once, on the main thread, when first needed; all its calls stay on the main thread.
class GtkHost {
public:
    // Starts GTK on first use; false when it cannot reach a display.
    static bool start();
    static bool isStarted();
    // Runs the work GTK has pending (clipboard requests of other programs, closing dialogs)
    // without waiting. Called from every main tick; nothing before GTK was started.
    static void pumpEvents();
};

} // namespace orvel
