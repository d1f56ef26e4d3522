#pragma once

#include <vector>

namespace orvel {

class MediaBrowserFile;
class MediaBrowserLibrarySerializeContext;
class Stream;
class String;

// The item records of a catalogue file's items chunk written on several threads: the items
// are split into ranges in order, each range written by a thread of its own into bytes of its
// own with string pools of its own, and the ranges' pool indexes renumbered into the file's
// pools in order before their bytes follow each other. The bytes are those of the records
// written one by one, which few records, or a stream of another form, still are. A large
// string pool's entries are laid out in ranges the same way.
class ParallelItemsWriter {
public:
    // Writes the records of `items`, in order, to `stream` with the pools of `context`. A
    // range that could not be laid out in memory marks the stream failed.
    static void write(Stream& stream, MediaBrowserLibrarySerializeContext& context,
        const std::vector<MediaBrowserFile*>& items);
    // Writes each text of a pool followed by its index, in the order of the texts (code units,
    // a shorter prefix first), the same as one by one.
    static void writePoolEntries(Stream& stream, const std::vector<String>& texts);
    // Tests compare with the records written one by one, and count the writes made in ranges.
    static void setEnabledForTesting(bool enabled);
    static int rangedWritesForTesting();
};

} // namespace orvel
