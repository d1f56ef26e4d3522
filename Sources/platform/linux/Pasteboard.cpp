/*
 * Picks the installed pasteboard, or else a GTK one shared by all callers.
 */
#include "platform/linux/Pasteboard.h"

#include "platform/linux/GtkPasteboard.h"

#include <atomic>

namespace orvel {

namespace {

std::atomic<Pasteboard*> installedPasteboard { nullptr };

} // namespace

Pasteboard& Pasteboard::general()
{
    if (Pasteboard* pasteboard = installedPasteboard.load())
        return *pasteboard;
    // Built only once a call finds nothing installed, then kept.
    static GtkPasteboard desktopClipboard;
    return desktopClipboard;
}

void Pasteboard::install(Pasteboard* pasteboard) { installedPasteboard = pasteboard; }

} // namespace orvel
