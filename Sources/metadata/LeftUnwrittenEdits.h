#pragma once

#include "core/String.h"

#include <string>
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
    // The same for edits made at `since`.
    static bool fileIsNewer(long long since, const String& path);

    // A file as it was left: its time of change, its size and its node.
    static std::string stampOf(const String& path);
    static std::string stampOfSystemPath(const std::string& path);
    // The earlier run ended once the writer was about to put its new file, of that stamp, in
    // place, before the file's sidecar: while the file bears that stamp its change is the
    // program's own; any other change is another program's.
    static void noteCutShortWrite(const String& path, const std::string& stamp);
    // The crash journal's action of the writer, holding the path and stamp of such a file.
    static const char* const writeAction;
};

} // namespace orvel
