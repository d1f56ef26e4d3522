/*
 * Decides whether the path behind a catalogue item may go to the trash, and sends it there. The
 * sequence suffix is cut off first, then the path is examined with lstat, so a symbolic link is
 * judged as itself and not as its target. Anything but a folder passes once it exists; a folder
 * must also be unprotected, named by a sequence item and hold nothing but frames. The trash loop
 * asks this for each item just before moving it.
 */
#include "browser/MBMoveToTrash.h"

#include "catalog/MediaBrowserFile.h"
#include "core/FileSystemPath.h"
#include "platform/linux/DataFolders.h"
#include "platform/linux/File.h"
#include "platform/linux/Workspace.h"

#include <cctype>
#include <dirent.h>
#include <string>
#include <sys/stat.h>

namespace orvel {

namespace {

const char* const sequenceSuffix = "/(* IMAGE SEQUENCE)";

bool isSequenceURL(const String& url) { return url.find(String(sequenceSuffix)) >= 0; }

std::string withoutFinalSlashes(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string lowered(std::string text)
{
    // The cast matters: std::tolower is undefined for negative values, which bytes of non-ASCII
    // names can be where char is signed.
    for (char& c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A mount point lies on another device than its parent, or is the root of its own tree.
bool isMountRoot(const std::string& path, const struct stat& self)
{
    size_t slash = path.rfind('/');
    // Expects an absolute path without final slashes: "/media/disk" gives "/media", and "/media"
    // gives "/".
    std::string parent = slash == 0 ? std::string("/") : path.substr(0, slash);
    struct stat above;
    // A parent that cannot be examined counts as a mount point, so that doubt ends in a refusal.
    if (path == "/" || lstat(parent.c_str(), &above) != 0)
        return true;
    return above.st_dev != self.st_dev || (above.st_ino == self.st_ino && above.st_dev == self.st_dev);
}

bool isProtected(const std::string& path, const struct stat& self)
{
    if (path == "/" || isMountRoot(path, self))
        return true;
    std::string home = withoutFinalSlashes(encodeFileSystemPath(homeFolderPath()));
    struct stat homeStat;
    if (path == home)
        return true;
    // The same folder under another spelling (a link in the path, a doubled slash).
    return lstat(home.c_str(), &homeStat) == 0 && homeStat.st_dev == self.st_dev && homeStat.st_ino == self.st_ino;
}

// Frames only: no sub-folder, and every file that is not hidden has the same extension.
bool looksLikeSequenceFolder(const std::string& path)
{
    DIR* listing = opendir(path.c_str());
    if (!listing)
        return false;
    bool frames = true;
    bool any = false;
    std::string extension;
    while (dirent* entry = readdir(listing)) {
        std::string name = entry->d_name;
        if (name.empty() || name[0] == '.')
            continue;
        struct stat info;
        // A link fails this test even when it names a regular file, since lstat does not follow
        // it.
        if (lstat((path + "/" + name).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
            frames = false;
            break;
        }
        size_t dot = name.rfind('.');
        // "a.001.DPX" and "a.002.dpx" both give "dpx". A name without a dot gives an empty
        // extension, which differs from "dpx" and rules the folder out.
        std::string own = dot == std::string::npos ? std::string() : lowered(name.substr(dot + 1));
        if (any && own != extension) {
            frames = false;
            break;
        }
        extension = own;
        any = true;
    }
    closedir(listing);
    // A folder that is empty or holds only hidden files is no sequence.
    return frames && any;
}

} // namespace

String MBMoveToTrash::trashedPath(const String& itemURL) { return withoutImageSequenceComponent(itemURL); }

MBMoveToTrash::Refusal MBMoveToTrash::refusalFor(const String& itemURL)
{
    String path = trashedPath(itemURL);
    // "/(* IMAGE SEQUENCE)" names the root folder.
    std::string bytes = path.isEmpty() && isSequenceURL(itemURL) ? std::string("/") : stringToPOSIX(path);
    if (bytes.empty() || bytes[0] != '/')
        return Refusal::Missing;
    bytes = withoutFinalSlashes(bytes);
    struct stat self;
    if (lstat(bytes.c_str(), &self) != 0)
        return Refusal::Missing;
    if (!S_ISDIR(self.st_mode))
        return Refusal::None;
    // Comes before the sequence test, so a protected folder is reported as such even when a
    // sequence item names it.
    if (isProtected(bytes, self))
        return Refusal::ProtectedFolder;
    if (!isSequenceURL(itemURL) || !looksLikeSequenceFolder(bytes))
        return Refusal::NotASequenceFolder;
    return Refusal::None;
}

std::vector<MediaBrowserFile*> MBMoveToTrash::trash(const std::vector<MediaBrowserFile*>& items,
    std::vector<String>& failures)
{
    std::vector<MediaBrowserFile*> trashed;
    for (MediaBrowserFile* item : items) {
        String path = trashedPath(item->url());
        // The move is tried only after the check has passed; a refusal and a failed move both end
        // in failures.
        if (refusalFor(item->url()) == Refusal::None && File::moveToTrash(path))
            trashed.push_back(item);
        else
            failures.push_back(path);
    }
    return trashed;
}

} // namespace orvel
