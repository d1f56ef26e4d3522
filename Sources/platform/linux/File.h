#pragma once

#include "core/BufferedStream.h"
#include "core/String.h"

#include <string>
#include <vector>

// How `File::open` opens a file: 0 reads; 1 and 2 both read and write an existing file (the
// callers use 1 to write a whole file and 2 to update or append).
enum FilePermissions : int {
    FileReadOnly = 0,
    FileWrite = 1,
    FileReadWrite = 2,
};

namespace orvel {

struct Date;
class RacyFileTime;

// The disk file stream, and the file-system operations of the whole program.
//
// Paths are Strings in POSIX form. Every operation finds the object through
// `stringToPOSIX`, so a decomposed name on disk is found through its composed path and a
// name that is not UTF-8 reaches the system byte for byte. None throws: failures show only
// in the results.
class File : public BufferedStream {
public:
    File();
    ~File() override;

    virtual bool open(String path, FilePermissions permissions, bool create, bool eraseFirst);
    // A write that the system refused, here or earlier, shows in `hasFailed()`.
    virtual void close();
    bool isOpen() const { return m_descriptor >= 0; }

    void flushBuffer() override;
    bool syncToDisk() override;
    // Hands what was written to the disk without waiting for it, so that a sync that follows
    // has less to wait for.
    void startWriteback();
    // Up to `count` bytes from `position` of the file into `destination`, neither moving the
    // stream nor reading through its buffer, so that threads may read places of one file at
    // once. The count read (short only at the end of the file); -1 when the system fails.
    long long readAt(void* destination, long long count, long long position) const;
    // Exactly `count` bytes from `position`, in as many parts as `threads`, each read by a
    // thread of its own (the pages of fresh memory they are read into fault in side by side);
    // false when the system fails or the file ends first.
    bool readAllAt(void* destination, long long count, long long position, int threads) const;

    // Folders: a new folder in an existing parent; fails when it exists.
    static bool makeDir(String path);

    // Copies and moves never replace an existing object of the destination's name. Folders
    // go with their content; a symbolic link is copied or moved as a link. A copy is made
    // under a hidden temporary name, synced and renamed into place whole. A move to another
    // file system does the same and checks the copy before it erases the source. The part files
    // that copies and moves of a killed run left in the destination's folder go (PartFiles).
    static bool copyFile(String source, String destination);
    static bool moveFile(String source, String destination);
    // Why this thread's last copyFile or moveFile failed, as the system's error number (errno):
    // EEXIST for a name taken at the destination, ENOENT for a source that is gone; 0 after
    // one that succeeded.
    static int lastFailure();
    static bool moveToTrash(String path);

    // `look`, when given, tells from the same look whether the modification date may yet miss a
    // change made within its second (RacyFileTime). When the path names nothing, the dates stay
    // as they were and the look is none.
    static void dates(String path, Date* created, Date* modified, RacyFileTime* look = nullptr);
    // The names of a folder's entries, composed (NFC), in the file system's order.
    static bool folderItems(String path, std::vector<String>& names);
    // Whether the path is a symbolic link, the system's aliases.
    static bool isAlias(String path);
    // Bytes of a file, or the sum over a folder's content; -1 when the path names nothing.
    // Symbolic links inside a folder count as themselves and are never followed; a folder's
    // sum stays on its own volume and is -1 once it meets more entries than the bound or a
    // folder (itself or one inside) that cannot be listed.
    static constexpr long long folderSizeEntryBound = 100000;
    static long long fileSize(String path, long long folderEntryBound = folderSizeEntryBound);
    // A file or an empty folder.
    static bool erase(String path);
    // A folder with all of its content. Symbolic links are deleted, never followed.
    static bool eraseDeep(String path);
    static bool exists(String path);
    static bool dirExists(String path);
    // A folder that is not a package (a folder with an extension and "Contents/PkgInfo").
    static bool isFolder(String path);
    static bool volumeMounted(String volumeName);
    static void extractVolumeName(String path, String& name);
    static void sync(String path);

    // Writes a whole file safely: the old file stays until the new one is complete on disk.
    // On failure `error` (when given) receives the reason, naming the file.
    static bool writeWholeFile(String path, const void* bytes, long long count, std::string* error = nullptr);

protected:
    long long readDirect(void* destination, long long count) override;
    long long writeDirect(const void* source, long long count) override;
    void setPositionDirect(long long offset, StreamRelative origin) override;
    long long positionDirect() const override;
    long long sizeDirect() const override;
    void setSizeDirect(long long size) override;

private:
    // The stream keeps its own position: the system is asked only at the given offset, so no
    // call moves a shared file offset and the size costs one fstat.
    int m_descriptor { -1 };
    long long m_position { 0 };
};

} // namespace orvel
