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

    // A file as it was left: its time of change and its size.
    static std::string stampOf(const String& path);
    // What the writer notes before it puts the file in place: the file as it was. A kill after
    // the file was put in place, before the writer noted its new stamp, leaves this.
    static std::string stampBeforeWrite(const String& path);
    // The earlier run ended after the writer had put the file in place, before its sidecar: while
    // the file still bears that stamp its change is the program's own, not another program's.
    // With a stamp from before the write, any change of the file is taken as the program's own.
    static void noteCutShortWrite(const String& path, const std::string& stamp);
    // The crash journal's action of the writer, holding the path and stamp of such a file.
    static const char* const writeAction;
};

} // namespace orvel
