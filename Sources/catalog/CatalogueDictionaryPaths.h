#pragma once

#include "core/Dictionary.h"
#include "core/String.h"

namespace orvel {

// The paths of a catalogue dictionary come from a file that may have been copied, restored or
// edited by hand: only a clean absolute path may reach renames, moves, the trash and metadata
// writes.
class CatalogueDictionaryPaths {
public:
    // Absolute and normalised: no ".", "..", empty component (one final "/" aside) or zero unit.
    static bool isSafeAbsolutePath(const String& path);
    // The first item path that is not safe ("\"\"" for an empty one); empty when all are.
    static String unsafeItemPathIn(Dictionary* catalogue);
    // The same over the item and the disk-folder paths.
    static String unsafePathIn(Dictionary* catalogue);
};

} // namespace orvel
