#pragma once

#include "core/String.h"

typedef struct _GError GError;

namespace orvel {

// Opens a URL in its default application (web pages in the user's browser); with `isFile`
// the text is a local path. Through the desktop's handlers, never through a shell. Only http
// and https addresses are launched, and only files that open without a program choice; false
// when nothing was launched.
bool ShowURL(String url, bool isFile);

// Whether `ShowURL` launches the text as a web address: http or https with a host.
bool isShownWebAddress(const String& url);

// An image-sequence path ("<folder>/(* IMAGE SEQUENCE)") names its folder on disk.
String withoutImageSequenceComponent(String path);

// Whether the file must not go to its default handler without the user choosing a program:
// a file with an execute permission, or one whose content type is not a picture, movie, sound
// or document (programs, scripts, desktop entries, archives, unknown data). False for a folder
// and for a path that names nothing.
bool needsProgramChoice(const String& path);

// Opens the file (an image sequence: its folder) with its default handler, or asks which
// program opens it when it is a program file. False when the default handler could not be
// started (the system has no program for the file's kind). Main thread.
bool openFileOrAsk(String path);

// Why the program (a desktop entry or a program file) gives GIO nothing to start, for the user.
String refusedApplicationReason(const String& application);
// Why a program could not be started, from GIO's error.
String launchFailureReason(GError* error);

} // namespace orvel
