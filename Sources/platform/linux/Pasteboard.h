#pragma once

#include "platform/linux/PasteboardContent.h"

namespace orvel {

// A system clipboard, on the main thread. The general one is the desktop's clipboard unless
// another is installed.
class Pasteboard {
public:
    virtual ~Pasteboard() = default;

    // Replaces the whole content; an empty content changes nothing.
    virtual void write(const PasteboardContent&) = 0;
    // The local files the clipboard names, in order; nothing when it names none.
    virtual std::optional<std::vector<String>> readFileNames() = 0;
    virtual std::optional<String> readText() = 0;
    // Whether the clipboard still holds what this program last wrote: no other program has
    // taken it since.
    virtual bool holdsOwnWrite() { return false; }
    // Hands what this program last wrote, while it still holds the clipboard, to the desktop's
    // clipboard manager, so that it stays after the program ends. Waits for the manager, a
    // bounded time; nothing happens without one.
    virtual void keepAfterExit() { }

    static Pasteboard& general();
    // Null restores the desktop's clipboard. The caller keeps ownership.
    static void install(Pasteboard*);
};

} // namespace orvel
