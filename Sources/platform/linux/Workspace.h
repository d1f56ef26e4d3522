#pragma once

#include "core/String.h"

namespace orvel {

// Opens a URL in its default application (web pages in the user's browser); with `isFile`
// the text is a local path. Through the desktop's handlers, never through a shell.
void ShowURL(String url, bool isFile);

// An image-sequence path ("<folder>/(* IMAGE SEQUENCE)") names its folder on disk.
String withoutImageSequenceComponent(String path);

// Whether the desktop's default handler would run the file rather than show it: a file with
// an execute permission, a program, a script or a desktop entry.
bool isProgramFile(const String& path);

// Opens the file (an image sequence: its folder) with its default handler, or asks which
// program opens it when it is a program file. False when the default handler could not be
// started (the system has no program for the file's kind). Main thread.
bool openFileOrAsk(String path);

} // namespace orvel
