#pragma once

#include "core/String.h"

// The application's folders in the user's home, after the XDG base-directory rules.

namespace orvel {

// The user's home folder: $HOME, else the user database's entry; empty when neither knows.
String homeFolderPath();

// "~" and "~user" at the start of a path become that home folder. False, with `expanded`
// untouched, for a path that does not start with "~" or names an unknown user.
bool expandTildeInPath(const String& path, String& expanded);

// The program file itself; empty when the system does not tell.
String applicationPath();

// The data folder the program is installed with, share/quillframe beside the folder that
// holds the program (<prefix>/bin/Quillframe gives <prefix>/share/quillframe), whether or not
// it exists; empty for an empty path.
String installedDataPath(const String& programPath);

// The user's settings folder: $XDG_CONFIG_HOME, else ~/.config; no final "/".
String preferencesPath();

// The application's data folder, $XDG_DATA_HOME/<maker> (else ~/.local/share/<maker>), made
// when it is missing, with no final "/". The preference file, the crash journal, the keyword
// thesaurus and the gallery models live there.
String appPersistentDataPath();

// The application's state folder, $XDG_STATE_HOME/<maker> (else ~/.local/state/<maker>), made
// when it is missing, with no final "/". The program's own crash reports live there.
String appStatePath();

} // namespace orvel
