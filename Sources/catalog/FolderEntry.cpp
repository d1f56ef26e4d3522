/*
 * Sorts a path into one of five kinds by a single lstat, consulting the file layer only about
 * directories.
 */
#include "catalog/FolderEntry.h"

#include "core/FileSystemPath.h"
#include "platform/linux/File.h"

#include <sys/stat.h>

namespace orvel {

FolderEntry::Kind FolderEntry::kindOf(const String& path)
{
    struct stat status;
    // Any lstat failure counts as gone, a denied search permission included.
    if (lstat(stringToPOSIX(path).c_str(), &status) != 0)
        return Kind::gone;
    if (S_ISLNK(status.st_mode))
        return Kind::link;
    if (S_ISDIR(status.st_mode) && File::isFolder(path))
        return Kind::folder;
    if (!S_ISDIR(status.st_mode) && !S_ISREG(status.st_mode))
        return Kind::special;
    return Kind::other;
}

} // namespace orvel
