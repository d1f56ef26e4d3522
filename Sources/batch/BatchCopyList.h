#pragma once

#include "core/String.h"

#include <functional>
#include <set>
#include <vector>

namespace orvel {

// The files a copy job copies: (source, destination) pairs in the order they were added,
// with the catalogue's recorded sizes, the set of the sources' volumes and the byte total.
struct BatchCopyList {
    struct Pair {
        String source;
        String destination;
        long long size { 0 };
        String volume;
        bool done { false };
    };

    void add(const String& source, const String& destination, long long size);

    std::vector<Pair> pairs;
    std::set<String, StringLess> volumes;
    long long total { 0 };
};

// What the copy phase needs of its job: the volume wait, the stop test and the display.
struct BatchCopyHooks {
    // False when the run is to end (the volume did not come back).
    std::function<bool(const String& volume, const String& path)> waitForVolume;
    std::function<bool()> shouldStop;
    std::function<void(const String& path)> showFile;
    std::function<void(long long done, long long total)> showProgress;
    // A path that failed, and why when the program can tell.
    std::function<void(const String& path, const String& reason)> failed;
};

// Copies every pair, volume after volume in code-unit order, and each file's ".xmp" sidecar
// along with it; never replaces an existing file. A file that cannot be copied, or whose
// sidecar's name the destination holds, is listed by its source, a sidecar that cannot be
// copied by its own path. Pairs not reached when the run stops are left
// undone and unlisted.
void runBatchCopy(BatchCopyList& list, const BatchCopyHooks& hooks);

} // namespace orvel
