#pragma once

#include <vector>

namespace orvel {

// The files whose record, read back from the metadata store, still marks edits that never
// reached the file: left by a run that ended before its writes did. The store's shards note
// them as they read them; whoever writes metadata into files takes them.
class LeftUnwrittenEdits {
public:
    static void note(int urlID);
    // The ids noted since the last take, ascending; none noted gives an empty list.
    static std::vector<int> take();
};

} // namespace orvel
