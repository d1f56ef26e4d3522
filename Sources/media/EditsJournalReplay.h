#pragma once

#include "core/String.h"
#include "metadata/MetadataFields.h"

#include <set>
#include <vector>

namespace orvel {

// Gives back at start the commands that an earlier run put in the edits journal but did not
// write into all their files: each whole, into the metadata store, marked unwritten, so that
// the files are written as if the run had gone on. After the metadata store and the media
// server exist, before any catalogue shows its items.
class EditsJournalReplay {
public:
    struct Outcome {
        // The files whose edits came back that the earlier run had not written into them.
        int files { 0 };
        // True when all of them are ratings.
        bool ratingsOnly { true };
    };

    static Outcome run();
    // The files whose records took a command back in the last run of `run`. Until its record is read, a
    // catalogue's copy of such an item shows what the command changed as it was before it.
    static const std::set<int>& givenBack();
    // The edits given back in the last run of `run` to a file that a marked edit went to, in
    // their order, with when each was made; given once. What a write must take on the file as
    // they are, rather than the record's whole values made of them.
    static std::vector<std::pair<MetadataFieldEdits, long long>> takeEditsOfMarkedFile(int urlID);
    // For the user: what came back, and that it is being written; empty when nothing did.
    static String textFor(const Outcome& outcome);
};

} // namespace orvel
