#pragma once

#include "core/String.h"

#include <vector>

namespace orvel {

class MediaBrowserFile;

// Moves the files of catalogue items to the trash. Item paths may come from an imported
// catalogue, so every path is checked before anything moves: a folder goes only when it is
// an image-sequence item's folder that looks like one, and never the system's root, the home
// folder or the root of a mounted volume. Main thread.
class MBMoveToTrash {
public:
    enum class Refusal {
        None,
        // Nothing on disk at that path.
        Missing,
        // "/", the home folder or a mount root.
        ProtectedFolder,
        // A folder that no image-sequence item names, or one holding sub-folders or files of
        // more than one kind.
        NotASequenceFolder,
    };

    // What the item's path on disk is, and whether it may be trashed.
    static Refusal refusalFor(const String& itemURL);
    // The path that goes to the trash: the folder of an image sequence, the file otherwise.
    static String trashedPath(const String& itemURL);

    // Trashes each item's file (a symbolic link goes itself, never what it names). Answers
    // the items that went, in order and not retained; the paths that did not go are appended
    // to `failures`.
    static std::vector<MediaBrowserFile*> trash(const std::vector<MediaBrowserFile*>& items,
        std::vector<String>& failures);
};

} // namespace orvel
