#pragma once

#include "core/String.h"

#include <vector>

namespace orvel {

// The files whose edits the metadata writer could not put into them in this run, each with the
// reason: the edits stay in the store, marked unwritten, and the user hears of them before
// quitting. A later write that puts every edit into the file takes it off the list.
class MetadataWriteFailures {
public:
    struct Failure {
        String path;
        String reason;
    };

    // Replaces what was noted of the same path.
    static void note(const String& path, const String& reason);
    static void written(const String& path);
    // In the order first noted.
    static std::vector<Failure> list();
    static void clear();
};

} // namespace orvel
