/*
 * Keeps one process-wide copy of the clipboard's two callbacks, null until installed.
 */
#include "platform/linux/ClipboardSync.h"

namespace orvel {

namespace {

ClipboardSync installedSync;

} // namespace

void installClipboardSync(const ClipboardSync& sync)
{
    installedSync = sync;
}

const ClipboardSync& clipboardSync()
{
    return installedSync;
}

} // namespace orvel
