#pragma once

#include "core/Dictionary.h"
#include "core/String.h"

namespace orvel {

// The paths of a catalogue file, in either form, come from a file that may have been copied,
// restored or edited by hand: only a clean absolute path may reach renames, moves, the trash,
// metadata writes and the listing of a mirrored folder.
class CataloguePaths {
public:
    // Absolute and normalised: no ".", "..", empty component (one final "/" aside) or zero unit.
    static bool isSafeAbsolutePath(const String& path);
    // The folder a disk-folder group mirrors: a safe absolute path, or none (empty). Any other
    // would be listed against the working folder and give its files relative paths.
    static bool isSafeMirroredFolder(const String& path);
    // The first item or disk-folder path that is not safe ("\"\"" for an empty item path);
    // empty when all are.
    static String unsafePathIn(Dictionary* catalogue);
};

} // namespace orvel
