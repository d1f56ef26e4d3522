#pragma once

#include "core/String.h"

#include <ctime>
#include <vector>

namespace orvel {

// What a metadata write cut short by a crash left beside the files it was writing: temporary
// files named after the file, or its sidecar, that they were to replace. Only names of that
// pattern go, only in the folders of the catalogue's files and only for the names of those
// files, and only when older than this run, whose own writes may be under way.
class WriterLeftovers {
public:
    // `files`: the paths the catalogue holds. Returns the paths removed.
    static std::vector<String> removeBeside(const std::vector<String>& files, timespec olderThan = runStart());

    // When this process started, as near as the catalogue module can tell: to the nanosecond,
    // since a run killed just before this one began may have left files in the same second.
    static timespec runStart();
};

} // namespace orvel
