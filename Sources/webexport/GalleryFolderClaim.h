#pragma once

#include "core/String.h"
#include "platform/linux/FileLock.h"

namespace orvel {

// The mark an export leaves in every gallery folder it makes, and the claim a run holds on
// it while it writes there. Only a marked folder may be cleared by a later export, so a
// folder the user chose by mistake never loses its files; a second run into the same folder
// finds the claim taken and is refused.
class GalleryFolderClaim {
public:
    enum class Result { Claimed, NotAGallery, InUse, Failed };

    // Marks `folder` when it is new or empty; then claims it. A folder that holds files but
    // no mark is left alone (NotAGallery).
    Result claim(const String& folder);
    // The mark's path in a folder.
    static String markPath(const String& folder);
    static bool isMarked(const String& folder);

    static constexpr const char* markName = ".quillframe-gallery";

private:
    FileLock m_lock;
};

} // namespace orvel
