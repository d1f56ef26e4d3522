/*
 * Derives paths by editing strings alone, without asking the disk whether they exist.
 */
#include "batch/BatchPaths.h"

namespace orvel {

String diskPathOf(const String& catalogPath, bool* isSequence)
{
    String path = catalogPath;
    int removed = path.replace(imageSequenceMarker, "");
    if (isSequence)
        *isSequence = removed > 0;
    return path;
}

String pathInFolder(const String& folder, const String& name)
{
    String path = folder;
    path.appendPathComponent(name);
    return path;
}

String folderOfPath(const String& path)
{
    int end = path.length();
    if (end > 1 && path.unitAt(end - 1) == '/')
        --end;
    // "/a/b/" is scanned from "b", meets the "/" at index 2 and gives "/a"; "/a" meets it at index
    // 0 and gives "/", not an empty string.
    for (int i = end - 1; i >= 0; --i) {
        if (path.unitAt(i) == '/')
            return i == 0 ? String("/") : path.subString(0, i);
    }
    return path;
}

} // namespace orvel
