#pragma once

namespace orvel {

// The application's clipboard, which lives above the host: taken from the system's clipboard
// when the application becomes active and given to it when the application resigns. The
// clipboard installs it when the libraries load; until then nothing is exchanged.
struct ClipboardSync {
    void (*takeFromSystem)() = nullptr;
    void (*giveToSystem)() = nullptr;
};

void installClipboardSync(const ClipboardSync& sync);
const ClipboardSync& clipboardSync();

} // namespace orvel
