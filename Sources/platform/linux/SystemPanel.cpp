/*
 * Hands out the installed panel runner, or else the GTK file chooser.
 */
#include "platform/linux/SystemPanel.h"

#include "platform/linux/GtkFileChooserPanel.h"

#include <atomic>

namespace orvel {

namespace {

std::atomic<SystemPanelRunner*> installedRunner { nullptr };

} // namespace

SystemPanelRunner& SystemPanelRunner::current()
{
    if (SystemPanelRunner* runner = installedRunner.load())
        return *runner;
    // Built on first use, so no chooser is constructed while another runner is installed.
    static GtkFileChooserPanel fileChooser;
    return fileChooser;
}

void SystemPanelRunner::install(SystemPanelRunner* runner) { installedRunner = runner; }

} // namespace orvel
