/*
 * Decides whether an export may write into a folder and then holds it: the folder is made if
 * absent, marked if empty, and the mark file itself becomes the lock.
 */
#include "webexport/GalleryFolderClaim.h"

#include "platform/linux/File.h"

#include <vector>

namespace orvel {

String GalleryFolderClaim::markPath(const String& folder)
{
    String path(folder);
    path.appendPathComponent(String(markName));
    return path;
}

bool GalleryFolderClaim::isMarked(const String& folder)
{
    return File::exists(markPath(folder));
}

GalleryFolderClaim::Result GalleryFolderClaim::claim(const String& folder)
{
    if (!File::dirExists(folder) && !File::makeDir(folder))
        return Result::Failed;
    if (!isMarked(folder)) {
        std::vector<String> names;
        if (!File::folderItems(folder, names))
            return Result::Failed;
        if (!names.empty())
            return Result::NotAGallery;
        String mark("Written by Quillframe's web gallery export; a later export may replace this folder's content.\n");
        if (!mark.writeToFile(markPath(folder)))
            return Result::Failed;
    }
    // The mark is in place on every path to here, found or just written; the lock is taken through
    // m_lock, so the claim belongs to this object.
    return m_lock.tryLock(markPath(folder)) ? Result::Claimed : Result::InUse;
}

} // namespace orvel
