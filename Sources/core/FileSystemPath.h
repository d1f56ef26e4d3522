#pragma once

#include "core/String.h"

#include <string>
#include <string_view>

// Paths as the framework holds them (Strings of UTF-16 units) and as the system takes them
// (byte strings). Names on disk need not be UTF-8, and names copied from other systems may be
// decomposed (NFD) while the program holds composed (NFC) text; both must still reach the
// same bytes on disk.

namespace orvel {

// The bytes of a name or path on disk as a String: UTF-8 sequences become their units (a
// character beyond U+FFFF a surrogate pair); every byte that is not part of a well-formed
// sequence becomes the lone unit U+DC00 + byte, so that no name is lost or merged with another.
String decodeFileSystemName(std::string_view bytes);

// The exact inverse of decodeFileSystemName; other text becomes UTF-8. No lookup on disk.
std::string encodeFileSystemPath(const String& path);

// The composed (NFC) form of a name, as the program stores and compares names. A name that
// holds escaped bytes is not text and is returned unchanged.
String composedFileName(const String& name);

// The bytes of the object a path names, for the system calls: the encoded path, except that a
// component that does not exist as written is looked up in its folder among the entries of
// the same composed form (a decomposed name on disk is found through its composed path).
// A path that names nothing yet comes back encoded, its existing folders resolved.
std::string stringToPOSIX(const String& path);

} // namespace orvel
