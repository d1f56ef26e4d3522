#pragma once

#include "core/Lock.h"

namespace orvel {

class Object;

// Where the clip came from, so that a paste target can tell text or files that another
// program copied from what this one copied itself.
using ClipboardSourceInfo = int;
constexpr ClipboardSourceInfo ClipboardFromProgram = 0;
constexpr ClipboardSourceInfo ClipboardFromSystemText = 1;
constexpr ClipboardSourceInfo ClipboardFromSystemFileNames = 2;

// The process-wide clipboard: one retained object and its source note. Copy and paste inside
// the program go through here only; the system clipboard is mirrored when the application
// loses and regains the focus.
class Clipboard {
public:
    // The clipboard takes its own reference. Setting the current clip again changes nothing,
    // not even the note; null empties the clipboard with the given note.
    static void setClip(Object* object, ClipboardSourceInfo info);
    // The clip with a reference for the caller, or null; the note is written when asked for.
    static Object* currentClip(ClipboardSourceInfo* info);

    // The bridge to the system clipboard, on the main thread.
    static void sendToSystemClipboard();
    static void getFromSystemClipboard();

    static Object* clip;
    static ClipboardSourceInfo clipSourceInfo;
    static Lock lock;
};

} // namespace orvel
