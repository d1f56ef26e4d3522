// Lets the host exchange the program's clipboard with the system's when the application
// becomes active or resigns. Installed when the libraries load.

#include "platform/linux/ClipboardSync.h"
#include "ui/Clipboard.h"

namespace orvel {

namespace {

const bool installed = [] {
    ClipboardSync sync;
    sync.takeFromSystem = [] { Clipboard::getFromSystemClipboard(); };
    sync.giveToSystem = [] { Clipboard::sendToSystemClipboard(); };
    installClipboardSync(sync);
    return true;
}();

} // namespace

} // namespace orvel
