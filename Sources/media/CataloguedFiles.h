#pragma once

#include "core/String.h"

namespace orvel {

// Whether some catalogue holds the item of a path. The preview cleaner drops the metadata
// record of a file that is gone only when none does: a missing file that a catalogue still
// lists keeps its user fields, ratings and unwritten edits for the day it is found again.
// The catalogue module installs the test once its catalogues are listed; until then, and
// after the module has ended, every path counts as held.
class CataloguedFiles {
public:
    using Test = bool (*)(const String& url);
    // Null goes back to holding every path.
    static void install(Test test);
    static bool holds(const String& url);
};

} // namespace orvel
