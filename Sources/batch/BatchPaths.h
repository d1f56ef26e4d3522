#pragma once

#include "core/String.h"

namespace orvel {

// The catalogue names an image sequence by its folder followed by this component.
inline const char* const imageSequenceMarker = "/(* IMAGE SEQUENCE)";

// The path on disk of a catalogue path: every image-sequence marker removed. `isSequence`,
// when given, tells whether there was one.
String diskPathOf(const String& catalogPath, bool* isSequence = nullptr);

// `name` inside `folder`.
String pathInFolder(const String& folder, const String& name);

// The folder that holds a path: everything before its last "/" (a trailing "/" skipped);
// the path itself when it has none.
String folderOfPath(const String& path);

} // namespace orvel
