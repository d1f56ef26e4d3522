#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace orvel {

class MediaBrowserFile;
class MediaBrowserLibrarySerializeContext;
class Stream;

// The item records of a catalogue file's items chunk read on several threads: the records are
// found by a walk over their bytes, split into ranges and each range read by a thread of its
// own into items of its own, in file order. A range counts only when every item of it reads
// and the last ends where the walk said; otherwise nothing read counts, and the caller reads
// the records one by one, as the file's damage then decides.
class ParallelItemsReader {
public:
    // Reads the `count` records that follow in `stream` into `items` (appended) and leaves the
    // stream after them; false, with the stream where it was and nothing appended, when they
    // are to be read one by one instead: few of them, a stream not in memory, a layout without
    // chunks, or a range whose reading differs from the walk. `progress` hears the share read.
    // The threads look the items' paths up in the media server: the caller holds none of its locks.
    // Each item's path hash for the media server is appended to `pathHashes`, made as it was read.
    static bool read(Stream& stream, MediaBrowserLibrarySerializeContext& context, int count,
        std::vector<MediaBrowserFile*>& items, std::vector<uint32_t>& pathHashes,
        const std::function<void(double)>& progress);
    // Tests compare with the records read one by one, and count the reads made in ranges.
    static void setEnabledForTesting(bool enabled);
    static int rangedReadsForTesting();
};

} // namespace orvel
