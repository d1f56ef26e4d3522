#include "platform/linux/GtkHost.h"

#include "platform/linux/GtkLibrary.h"

namespace orvel {

namespace {

enum class GtkState { NotTried, Started, Unavailable };

GtkState gtkState = GtkState::NotTried;

// Bounds one pump, so that a source that keeps itself busy cannot hold up the main tick.
constexpr int maximumIterationsPerPump = 200;

} // namespace

bool GtkHost::start()
{
    if (gtkState == GtkState::NotTried) {
        // Numbers are written and read without the locale: GTK must not switch it.
        gtk().gtk_disable_setlocale();
        gtkState = gtk().gtk_init_check(nullptr, nullptr) ? GtkState::Started : GtkState::Unavailable;
    }
    return gtkState == GtkState::Started;
}

bool GtkHost::isStarted() { return gtkState == GtkState::Started; }

void GtkHost::pumpEvents()
{
    if (gtkState != GtkState::Started)
        return;
    for (int iteration = 0; iteration < maximumIterationsPerPump && gtk().gtk_events_pending(); ++iteration)
        gtk().gtk_main_iteration_do(FALSE);
}

} // namespace orvel
