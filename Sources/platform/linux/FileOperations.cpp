// The file-system operations of File: folders, copies, moves, trash, sizes, listing.

#include "platform/linux/File.h"

#include "core/Date.h"
#include "core/Lock.h"
#include "core/SafeFileWriter.h"
#include "core/FileSystemPath.h"
#include "platform/linux/PartFiles.h"
#include "platform/linux/RacyFileTime.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <gio/gio.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <string>
#include <type_traits>
#include <unistd.h>
#include <vector>

namespace orvel {

namespace {

Lock& copyLock()
{
    static Lock lock;
    return lock;
}

Lock& moveLock()
{
    static Lock lock;
    return lock;
}

// The system's first refusal in this thread's current copy or move, for File::lastFailure.
thread_local int firstRefusal = 0;

// Keeps errno as the operation's reason unless an earlier step failed first; answers false.
bool refused(int error = errno)
{
    if (firstRefusal == 0)
        firstRefusal = error != 0 ? error : EIO;
    return false;
}

// Whether a step succeeded, keeping its reason when it did not.
bool succeeded(bool done) { return done || refused(); }

// A path split at its last "/" that is not a final "/": the folder before it (the root for a
// path like "/name") and the name after it, without a final "/".
struct PathSplit {
    String folder;
    String name;
};

PathSplit splitLastComponent(const String& path)
{
    int end = path.length();
    if (end > 1 && path.unitAt(end - 1) == '/')
        --end;
    int slash = end - 1;
    while (slash >= 0 && path.unitAt(slash) != '/')
        --slash;
    if (slash < 0)
        return { path.subString(0, end), path.subString(0, end) };
    return { slash == 0 ? String("/") : path.subString(0, slash), path.subString(slash + 1, end) };
}

bool statFollowing(const std::string& bytes, struct stat& status) { return stat(bytes.c_str(), &status) == 0; }
bool statNotFollowing(const std::string& bytes, struct stat& status) { return lstat(bytes.c_str(), &status) == 0; }

bool isDotOrDotDot(const char* name) { return name[0] == '.' && (!name[1] || (name[1] == '.' && !name[2])); }

bool hasNameExtension(std::string_view name)
{
    size_t dot = name.rfind('.');
    return dot != std::string_view::npos && dot + 1 < name.size();
}

// A folder such as "Some.app" holding "Contents/PkgInfo" is one document, not a folder.
bool isPackageAt(int folder, const char* name)
{
    if (!hasNameExtension(name))
        return false;
    std::string marker = std::string(name) + "/Contents/PkgInfo";
    struct stat status;
    return fstatat(folder, marker.c_str(), &status, 0) == 0;
}

// Calls `visit(folderDescriptor, name)` for every entry of the folder `name` in `parent`,
// opened without following a link; a visit that answers false ends the listing. False when
// the folder cannot be opened.
template<typename Visit>
bool forEachEntryAt(int parent, const char* name, Visit visit)
{
    int descriptor = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    DIR* listing = fdopendir(descriptor);
    if (!listing) {
        close(descriptor);
        return false;
    }
    while (dirent* entry = readdir(listing)) {
        if (isDotOrDotDot(entry->d_name))
            continue;
        if constexpr (std::is_same_v<decltype(visit(0, "")), bool>) {
            if (!visit(dirfd(listing), entry->d_name))
                break;
        } else {
            visit(dirfd(listing), entry->d_name);
        }
    }
    closedir(listing);
    return true;
}

// Sizing a folder is for image sequences and packages: it stays on the folder's own volume,
// follows no link and gives up (-1) past a bound, so that a path naming "/" or a home folder
// costs no walk of the whole tree. A folder inside that cannot be listed gives up too: a sum
// without it would pass for the size of the whole.
struct FolderSizing {
    dev_t volume;
    long long entriesLeft;
    bool overBound { false };
    bool unlisted { false };

    bool gaveUp() const { return overBound || unlisted; }
};

long long sizeAt(int parent, const char* name, long long entryBound, FolderSizing* sizing = nullptr)
{
    struct stat status;
    if (fstatat(parent, name, &status, AT_SYMLINK_NOFOLLOW) != 0)
        return -1;
    if (!S_ISDIR(status.st_mode))
        return status.st_size;
    FolderSizing own { status.st_dev, entryBound };
    if (!sizing)
        sizing = &own;
    else if (status.st_dev != sizing->volume)
        return -1;
    long long total = 0;
    bool listed = forEachEntryAt(parent, name, [&](int folder, const char* child) {
        if (--sizing->entriesLeft < 0)
            sizing->overBound = true;
        long long size = sizing->gaveUp() ? -1 : sizeAt(folder, child, entryBound, sizing);
        if (size > 0)
            total += size;
        return !sizing->gaveUp();
    });
    if (!listed)
        sizing->unlisted = true;
    return sizing->gaveUp() ? -1 : total;
}

// Deletes an object; a folder that is not a package is emptied first, whatever fails inside.
bool eraseAt(int parent, const char* name)
{
    struct stat status;
    if (fstatat(parent, name, &status, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    if (!S_ISDIR(status.st_mode))
        return unlinkat(parent, name, 0) == 0;
    if (!isPackageAt(parent, name))
        forEachEntryAt(parent, name, [](int folder, const char* child) { eraseAt(folder, child); });
    return unlinkat(parent, name, AT_REMOVEDIR) == 0;
}

bool copyBytes(int from, int to)
{
    char buffer[1 << 16];
    for (;;) {
        ssize_t count = read(from, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return count == 0 || refused();
        for (ssize_t done = 0; done < count;) {
            ssize_t written = write(to, buffer + done, size_t(count - done));
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                return refused(written < 0 ? errno : ENOSPC);
            done += written;
        }
    }
}

// What other programs keep beside a file's bytes (tags, ratings, origins in "user." attributes)
// goes with its copy. Best effort: a file system without them still takes the file.
void copyExtendedAttributes(int from, int to)
{
    ssize_t size = flistxattr(from, nullptr, 0);
    if (size <= 0)
        return;
    std::string names(size_t(size), '\0');
    size = flistxattr(from, names.data(), names.size());
    for (size_t at = 0; size > 0 && at < size_t(size); at += std::strlen(names.c_str() + at) + 1) {
        const char* name = names.c_str() + at;
        if (std::strcmp(name, PartFiles::markName) == 0)
            continue;
        ssize_t length = fgetxattr(from, name, nullptr, 0);
        if (length < 0)
            continue;
        std::string value(size_t(length), '\0');
        length = fgetxattr(from, name, value.data(), value.size());
        if (length >= 0)
            fsetxattr(to, name, value.data(), size_t(length), 0);
    }
}

// Copies an object to a new name that must not exist yet, keeping permission bits, extended
// attributes and the access and modification times (a birth time cannot be set on Linux).
// With `syncToDisk` every file copied is synced before the call returns.
// `created`, when given, is set once the copy's own entry exists: only then may a failed copy
// be erased, since an entry that was already there (made by another program meanwhile) is not ours.
// A plain file copied as a part file carries this process's mark, and its owner may still write
// it, until settlePlacedPartFile once it is in place.
bool copyAt(int sourceFolder, const char* sourceName, int destinationFolder, const char* destinationName, bool syncToDisk,
    bool* created = nullptr, bool asPartFile = false)
{
    auto made = [created] {
        if (created)
            *created = true;
    };
    struct stat status;
    if (fstatat(sourceFolder, sourceName, &status, AT_SYMLINK_NOFOLLOW) != 0)
        return refused();
    const timespec times[2] = { status.st_atim, status.st_mtim };

    if (S_ISLNK(status.st_mode)) {
        std::string target(size_t(status.st_size) + 1, '\0');
        ssize_t length = readlinkat(sourceFolder, sourceName, target.data(), target.size());
        if (length < 0 || size_t(length) >= target.size())
            return refused();
        target.resize(size_t(length));
        if (symlinkat(target.c_str(), destinationFolder, destinationName) != 0)
            return refused();
        made();
        return true;
    }

    if (S_ISDIR(status.st_mode)) {
        if (mkdirat(destinationFolder, destinationName, 0700) != 0)
            return refused();
        made();
        int copy = openat(destinationFolder, destinationName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (copy < 0)
            return refused();
        bool copied = true;
        bool listed = forEachEntryAt(sourceFolder, sourceName, [&](int folder, const char* child) {
            copied = copyAt(folder, child, copy, child, syncToDisk) && copied;
        });
        copied = succeeded(listed) && succeeded(fchmod(copy, status.st_mode & 07777) == 0) && copied;
        int original = openat(sourceFolder, sourceName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (original >= 0) {
            copyExtendedAttributes(original, copy);
            close(original);
        }
        futimens(copy, times);
        if (syncToDisk)
            copied = succeeded(fsync(copy) == 0) && copied;
        close(copy);
        return copied;
    }

    if (!S_ISREG(status.st_mode))
        return refused(EINVAL);
    int from = openat(sourceFolder, sourceName, O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (from < 0)
        return refused();
    // A part file is its owner's to mark, and to unmark, whatever the original's mode.
    mode_t mode = status.st_mode & 07777;
    int to = openat(destinationFolder, destinationName, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
        asPartFile ? S_IRUSR | S_IWUSR : mode);
    if (to < 0) {
        refused();
        close(from);
        return false;
    }
    made();
    if (asPartFile) {
        PartFiles::mark(to);
        mode |= S_IRUSR | S_IWUSR;
    }
    bool copied = copyBytes(from, to);
    copyExtendedAttributes(from, to);
    // The creation mode went through the umask.
    copied = succeeded(fchmod(to, mode) == 0) && copied;
    futimens(to, times);
    if (syncToDisk)
        copied = succeeded(fsync(to) == 0) && copied;
    copied = succeeded(close(to) == 0) && copied;
    close(from);
    return copied;
}

// Whether a copy holds the same tree as its original: kinds, sizes and names.
bool sameTreeAt(int sourceFolder, const char* sourceName, int copyFolder, const char* copyName)
{
    struct stat original;
    struct stat copy;
    if (fstatat(sourceFolder, sourceName, &original, AT_SYMLINK_NOFOLLOW) != 0
        || fstatat(copyFolder, copyName, &copy, AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    if ((original.st_mode & S_IFMT) != (copy.st_mode & S_IFMT))
        return false;
    if (!S_ISDIR(original.st_mode))
        return original.st_size == copy.st_size;

    int copyDescriptor = openat(copyFolder, copyName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (copyDescriptor < 0)
        return false;
    bool same = true;
    long long originalCount = 0;
    forEachEntryAt(sourceFolder, sourceName, [&](int folder, const char* child) {
        ++originalCount;
        same = same && sameTreeAt(folder, child, copyDescriptor, child);
    });
    long long copyCount = 0;
    forEachEntryAt(copyFolder, copyName, [&](int, const char*) { ++copyCount; });
    close(copyDescriptor);
    return same && originalCount == copyCount;
}

// The folder and the new name of a copy or a move, resolved; false when the folder does not
// exist or an object of the new name (in any normalisation form) is already there.
bool destinationOf(const String& destination, std::string& folder, std::string& name)
{
    PathSplit split = splitLastComponent(destination);
    struct stat status;
    folder = stringToPOSIX(split.folder);
    name = encodeFileSystemPath(split.name);
    if (name.empty() || name == "." || name == "..")
        return refused(EINVAL);
    if (!statFollowing(folder, status))
        return refused();
    if (!S_ISDIR(status.st_mode))
        return refused(ENOTDIR);
    return !statNotFollowing(stringToPOSIX(destination), status) || refused(EEXIST);
}

// A move under the same name keeps the name's bytes (a decomposed name stays decomposed): the
// program holds names composed, but the file's name is the user's.
void keepNameOfSource(const std::string& sourceName, std::string& destinationName)
{
    if (sourceName != destinationName
        && composedFileName(decodeFileSystemName(sourceName)) == composedFileName(decodeFileSystemName(destinationName)))
        destinationName = sourceName;
}

int openFolder(const std::string& path) { return open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); }

// The source's own folder and name, so that the *at calls never follow a final link.
bool sourceOf(const String& source, std::string& folder, std::string& name)
{
    std::string bytes = stringToPOSIX(source);
    struct stat status;
    if (bytes.empty())
        return refused(ENOENT);
    if (!statNotFollowing(bytes, status))
        return refused();
    while (bytes.size() > 1 && bytes.back() == '/')
        bytes.pop_back();
    size_t slash = bytes.rfind('/');
    folder = slash == std::string::npos ? "." : slash == 0 ? "/" : bytes.substr(0, slash);
    name = slash == std::string::npos ? bytes : bytes.substr(slash + 1);
    return true;
}

struct FolderDescriptors {
    int source { -1 };
    int destination { -1 };
    ~FolderDescriptors()
    {
        if (source >= 0)
            close(source);
        if (destination >= 0)
            close(destination);
    }
    // Both folders, or false with the reason the system gave for the one it did not open.
    bool open(const std::string& sourcePath, const std::string& destinationPath)
    {
        source = openFolder(sourcePath);
        if (source < 0)
            return refused();
        destination = openFolder(destinationPath);
        return destination >= 0 || refused();
    }
};

// A rename that never replaces: RENAME_NOREPLACE, or where the file system refuses that flag,
// a hard link (which fails on an existing name) or a checked rename for folders.
int renameWithoutReplacing(int sourceFolder, const char* sourceName, int destinationFolder, const char* destinationName)
{
    if (renameat2(sourceFolder, sourceName, destinationFolder, destinationName, RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return errno;

    struct stat status;
    if (fstatat(destinationFolder, destinationName, &status, AT_SYMLINK_NOFOLLOW) == 0)
        return EEXIST;
    if (fstatat(sourceFolder, sourceName, &status, AT_SYMLINK_NOFOLLOW) != 0)
        return errno;
    if (!S_ISDIR(status.st_mode)) {
        if (linkat(sourceFolder, sourceName, destinationFolder, destinationName, 0) == 0)
            return unlinkat(sourceFolder, sourceName, 0) == 0 ? 0 : errno;
        if (errno == EEXIST || errno == EXDEV)
            return errno;
    }
    return renameat(sourceFolder, sourceName, destinationFolder, destinationName) == 0 ? 0 : errno;
}

// The part files that copies and moves of runs killed midway left in the folder go: plain files
// that they marked, nothing else, no part file a running copy may still write, and nothing in a
// folder that copies on other machines may be writing into.
void eraseLeftoverPartFiles(int folder, const std::string& path)
{
    struct stat status;
    if (fstat(folder, &status) != 0 || !PartFiles::takeLookTurn(path, status.st_dev, status.st_ino)
        || PartFiles::maySpanMachines(folder))
        return;
    std::vector<std::string> leftovers;
    forEachEntryAt(folder, ".", [&](int, const char* name) {
        if (PartFiles::isLeftoverAt(folder, name))
            leftovers.push_back(name);
    });
    // Never a folder: unlinkat without AT_REMOVEDIR refuses one.
    for (const std::string& name : leftovers)
        unlinkat(folder, name.c_str(), 0);
}

bool renamedInPlace(int folder, const char* from, const char* to)
{
    int error = renameWithoutReplacing(folder, from, folder, to);
    return error == 0 || refused(error);
}

// A copied plain file in place loses its part-file mark and takes its original's mode. A death
// before leaves the mark on it, under a name that is no part file's: it is never swept.
void settlePlacedPartFile(int folder, const char* name, const struct stat& original)
{
    if (!S_ISREG(original.st_mode))
        return;
    int placed = openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (placed < 0)
        return;
    struct stat status;
    if (fstat(placed, &status) == 0 && S_ISREG(status.st_mode)) {
        PartFiles::unmark(placed);
        if ((status.st_mode & 07777) != (original.st_mode & 07777))
            fchmod(placed, original.st_mode & 07777);
        fsync(placed);
    }
    close(placed);
}

// Copies the object at `sourceName` under the part-file name `temporary`, then puts it in place
// at `name` once whole and on the disk.
bool copyThroughPartFile(int sourceFolder, const char* sourceName, int folder, const char* temporary, const char* name,
    bool* created, bool compareTrees)
{
    struct stat original;
    if (fstatat(sourceFolder, sourceName, &original, AT_SYMLINK_NOFOLLOW) != 0)
        return refused();
    bool placed = copyAt(sourceFolder, sourceName, folder, temporary, true, created, true)
        && (!compareTrees || sameTreeAt(sourceFolder, sourceName, folder, temporary) || refused(EIO))
        && renamedInPlace(folder, temporary, name);
    if (placed)
        settlePlacedPartFile(folder, name, original);
    return placed;
}

void setDate(Date& date, const statx_timestamp& stamp)
{
    time_t seconds = time_t(stamp.tv_sec);
    tm local;
    if (!localtime_r(&seconds, &local))
        return;
    date.year = local.tm_year + 1900;
    date.month = local.tm_mon + 1;
    date.day = local.tm_mday;
    date.hour = local.tm_hour;
    date.minute = local.tm_min;
    date.second = local.tm_sec;
}

} // namespace

void File::dates(String path, Date* created, Date* modified, RacyFileTime* look)
{
    struct statx status;
    if (statx(AT_FDCWD, stringToPOSIX(path).c_str(), 0, STATX_BTIME | STATX_MTIME, &status) != 0) {
        if (look)
            *look = RacyFileTime();
        return;
    }
    // Where the file system keeps no birth time, the last change is the best known creation.
    if (created)
        setDate(*created, (status.stx_mask & STATX_BTIME) ? status.stx_btime : status.stx_mtime);
    if (modified)
        setDate(*modified, status.stx_mtime);
    if (look)
        *look = RacyFileTime::ofLook({ time_t(status.stx_mtime.tv_sec), long(status.stx_mtime.tv_nsec) });
}

bool File::makeDir(String path)
{
    PathSplit split = splitLastComponent(path);
    std::string parent = stringToPOSIX(split.folder);
    struct stat status;
    if (split.name.isEmpty() || !statFollowing(parent, status) || !S_ISDIR(status.st_mode))
        return false;
    std::string name = encodeFileSystemPath(split.name);
    return mkdir((parent == "/" ? "/" + name : parent + "/" + name).c_str(), 0777) == 0;
}

int File::lastFailure() { return firstRefusal; }

bool File::copyFile(String source, String destination)
{
    firstRefusal = 0;
    std::string sourceFolder, sourceName, destinationFolder, destinationName;
    if (!sourceOf(source, sourceFolder, sourceName) || !destinationOf(destination, destinationFolder, destinationName))
        return false;
    FolderDescriptors folders;
    if (!folders.open(sourceFolder, destinationFolder))
        return false;
    // A name taken is told before any byte is copied.
    struct stat taken;
    if (fstatat(folders.destination, destinationName.c_str(), &taken, AT_SYMLINK_NOFOLLOW) == 0)
        return refused(EEXIST);
    eraseLeftoverPartFiles(folders.destination, destinationFolder);

    copyLock().lock();
    // Made under a temporary name and renamed into place once whole and on the disk: a death
    // meanwhile leaves no part of a copy under the destination's name.
    std::string temporary = PartFiles::nameBeside(destinationName, "copying");
    // Only a run of this process id, killed, can have left one; none of this run copies now.
    if (PartFiles::isPartFileAt(folders.destination, temporary.c_str(), getpid()))
        unlinkat(folders.destination, temporary.c_str(), 0);
    bool created = false;
    bool copied = copyThroughPartFile(folders.source, sourceName.c_str(), folders.destination, temporary.c_str(),
        destinationName.c_str(), &created, false);
    // A half-made copy is nobody's file.
    if (!copied && created)
        eraseAt(folders.destination, temporary.c_str());
    copyLock().unlock();
    return copied;
}

bool File::moveFile(String source, String destination)
{
    firstRefusal = 0;
    std::string sourceFolder, sourceName, destinationFolder, destinationName;
    if (!sourceOf(source, sourceFolder, sourceName) || !destinationOf(destination, destinationFolder, destinationName))
        return false;
    FolderDescriptors folders;
    if (!folders.open(sourceFolder, destinationFolder))
        return false;

    keepNameOfSource(sourceName, destinationName);
    eraseLeftoverPartFiles(folders.destination, destinationFolder);
    moveLock().lock();
    const char* from = sourceName.c_str();
    const char* to = destinationName.c_str();
    int error = renameWithoutReplacing(folders.source, from, folders.destination, to);
    if (error != 0 && error != EXDEV)
        refused(error);
    if (error == EXDEV) {
        // Across file systems the copy is made under a temporary name and renamed into place
        // once whole, and the source goes only then: a death meanwhile leaves no damaged file
        // under the destination's name.
        std::string temporary = PartFiles::nameBeside(destinationName, "moving");
        bool created = false;
        bool copied = copyThroughPartFile(folders.source, from, folders.destination, temporary.c_str(), to, &created, true);
        if (!copied && created)
            eraseAt(folders.destination, temporary.c_str());
        // A source that cannot be erased entirely is reported: the move is not complete.
        error = copied && succeeded(eraseAt(folders.source, from)) ? 0 : EIO;
    }
    moveLock().unlock();
    return error == 0;
}

bool File::moveToTrash(String path)
{
    std::string bytes = stringToPOSIX(path);
    GFile* file = g_file_new_for_path(bytes.c_str());
    GError* error = nullptr;
    bool trashed = g_file_trash(file, nullptr, &error);
    if (error)
        g_error_free(error);
    g_object_unref(file);
    return trashed;
}

bool File::folderItems(String path, std::vector<String>& names)
{
    names.clear();
    DIR* listing = opendir(stringToPOSIX(path).c_str());
    if (!listing)
        return false;
    while (dirent* entry = readdir(listing)) {
        if (!isDotOrDotDot(entry->d_name))
            names.push_back(composedFileName(decodeFileSystemName(entry->d_name)));
    }
    closedir(listing);
    return true;
}

bool File::isAlias(String path)
{
    struct stat status;
    return statNotFollowing(stringToPOSIX(path), status) && S_ISLNK(status.st_mode);
}

long long File::fileSize(String path, long long folderEntryBound)
{
    std::string bytes = stringToPOSIX(path);
    struct stat status;
    // A link to a file measures the file; a link to a folder is not walked into.
    if (!statNotFollowing(bytes, status))
        return -1;
    if (S_ISLNK(status.st_mode) && statFollowing(bytes, status) && !S_ISDIR(status.st_mode))
        return status.st_size;
    return sizeAt(AT_FDCWD, bytes.c_str(), folderEntryBound);
}

bool File::erase(String path)
{
    std::string bytes = stringToPOSIX(path);
    struct stat status;
    if (!statNotFollowing(bytes, status))
        return false;
    return (S_ISDIR(status.st_mode) ? rmdir(bytes.c_str()) : unlink(bytes.c_str())) == 0;
}

bool File::eraseDeep(String path)
{
    std::string bytes = stringToPOSIX(path);
    while (bytes.size() > 1 && bytes.back() == '/')
        bytes.pop_back();
    return !bytes.empty() && eraseAt(AT_FDCWD, bytes.c_str());
}

bool File::exists(String path)
{
    struct stat status;
    return statFollowing(stringToPOSIX(path), status);
}

bool File::dirExists(String path)
{
    struct stat status;
    return statFollowing(stringToPOSIX(path), status) && S_ISDIR(status.st_mode);
}

bool File::isFolder(String path)
{
    std::string bytes = stringToPOSIX(path);
    struct stat status;
    if (!statFollowing(bytes, status) || !S_ISDIR(status.st_mode))
        return false;
    while (bytes.size() > 1 && bytes.back() == '/')
        bytes.pop_back();
    return !isPackageAt(AT_FDCWD, bytes.c_str());
}

void File::sync(String path)
{
    int descriptor = ::open(stringToPOSIX(path).c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return;
    fsync(descriptor);
    ::close(descriptor);
}

bool File::writeWholeFile(String path, const void* bytes, long long count, std::string* error)
{
    if (count < 0)
        return false;
    return SafeFileWriter::writeFile(stringToPOSIX(path), std::string_view(static_cast<const char*>(bytes), size_t(count)),
        error);
}

} // namespace orvel
