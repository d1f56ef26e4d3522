#pragma once

#include "core/String.h"

#include <vector>

namespace orvel {

class MBMetadata;

// The files whose record, read back from the metadata store, still marks edits that never
// reached the file: left by a run that ended before its writes did. The store's shards note
// them as they read them; whoever writes metadata into files takes them.
class LeftUnwrittenEdits {
public:
    static void note(int urlID);
    // The ids noted since the last take, ascending; none noted gives an empty list.
    static std::vector<int> take();

    // True when the file, or its sidecar, changed after the record's unwritten edits were made (another
    // program wrote it while this one was closed): the file's values are the newer ones, and
    // writing the edits would overwrite them. False when that time is not known.
    static bool fileIsNewer(const MBMetadata& record, const String& path);
};

} // namespace orvel
