#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace orvel {

// Replaces a whole file so that a crash, a full disk or a failed write leaves either the old
// file or the complete new one, never a mix: the bytes go to a temporary file in the same
// folder, which is synced and renamed over the target; the folder is synced so that the
// rename itself survives a power cut.
//
// Paths are file-system byte strings (the form the system calls take). A target that is a
// symbolic link keeps its link: the file it points to is replaced. A replaced file keeps its
// permission bits.
//
//     SafeFileWriter writer(path);
//     if (!writer.open() || !writer.write(bytes, size) || !writer.commit())
//         report(writer.error());
class SafeFileWriter {
public:
    explicit SafeFileWriter(std::string path);
    ~SafeFileWriter();

    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    // Creates the temporary file beside the target.
    bool open();

    // Appends bytes to the temporary file. After a failure every later call fails too, so a
    // caller may write everything and look at the result of `commit` alone.
    bool write(const void* bytes, size_t count);

    // Syncs the temporary file and renames it into place. On failure the temporary file is
    // removed and the target is left as it was.
    bool commit();

    // Removes the temporary file; the target stays as it was. The destructor does this for a
    // writer that was not committed.
    void abandon();

    // Keeps the file that `commit` replaces under `path` (in the same file system), in place of
    // what that name held: one generation, renamed there only once the new file is in place, so
    // that a failure on the way leaves the earlier one. A file system without hard links keeps
    // a copy instead. Nothing is kept when there is no file to replace or it can be neither
    // linked nor copied.
    void keepReplacedFileAs(std::string path) { m_keptAs = std::move(path); }

    // A writer that made the new file from the old one: `commit` asks `stillAsRead` as late as
    // it can, right before the rename, and replaces nothing when it answers false (another
    // program wrote the target meanwhile, and its write must not be lost); `targetChanged` then
    // tells this failure from the others.
    void replaceOnlyIf(std::function<bool()> stillAsRead) { m_stillAsRead = std::move(stillAsRead); }
    // A file that describes others, which must be on the disk before it is in place: `commit`
    // waits for `described` once the new file is synced, before the rename, and replaces
    // nothing when it answers false. The caller may thus sync them while the new file is
    // written and synced, both waiting for the disk at once.
    void replaceOnceOnDisk(std::function<bool()> described) { m_described = std::move(described); }
    bool targetChanged() const { return m_targetChanged; }
    // After a commit: whether the target still is the file it put there, not one another program
    // renamed over it since.
    bool holdsCommittedFile() const;

    // For a file that need only outlive the program, not a power cut (a journal of the work
    // under way): it is still written aside and renamed into place, but nothing waits for the
    // disk, which on a busy one takes milliseconds to seconds.
    void skipDiskSyncs() { m_syncsToDisk = false; }

    // The temporary file while the writer is open. A library that must write and seek on its
    // own may open this path instead of calling `write`; `commit` then syncs and renames it,
    // even when the library replaced the file there by one of its own (which then gets the
    // target's owner and permission bits).
    const std::string& temporaryPath() const { return m_temporary; }

    // What went wrong, in words, naming the path; empty while nothing failed.
    const std::string& error() const { return m_error; }

    // The name of a temporary file beside a file named `name`: "." + name + "." + 16 hexadecimal
    // digits + ".tmp", the name cut so that the whole stays a legal name.
    static std::string temporaryNameFor(const std::string& name);
    // True when `name` is one that a writer of a file named `targetName` in the same folder
    // gives its temporary file (or the link of the file it keeps): the names it makes, and no
    // others, so that what a crash left can be told from the user's own files.
    static bool isTemporaryNameFor(std::string_view name, std::string_view targetName);

    // The whole job in one call; on failure `error` (when given) receives the reason.
    static bool writeFile(const std::string& path, std::string_view bytes, std::string* error = nullptr);
    // The same without waiting for the disk (see `skipDiskSyncs`).
    static bool writeFileUnsynced(const std::string& path, std::string_view bytes);

private:
    bool fail(const std::string& what, int errorNumber);
    std::string folderOfTarget() const;
    bool syncReplacedTemporary();
    void keepTargetStatus(int descriptor) const;
    void keepExtendedAttributes(int descriptor) const;
    std::string linkReplacedFile() const;
    bool copyOfReplacedFile(const std::string& copy) const;
    void syncFolderOf(const std::string& path) const;

    std::string m_target;
    std::string m_temporary;
    std::string m_keptAs;
    int m_descriptor { -1 };
    // Bytes written to the temporary file so far.
    long long m_written { 0 };
    bool m_failed { false };
    bool m_replacing { false };
    bool m_syncsToDisk { true };
    bool m_targetChanged { false };
    std::function<bool()> m_stillAsRead;
    std::function<bool()> m_described;
    // The file put in place by the commit.
    unsigned long long m_committedDevice { 0 };
    unsigned long long m_committedInode { 0 };
    unsigned m_mode { 0 };
    unsigned m_owner { 0 };
    unsigned m_group { 0 };
    std::string m_error;
};

} // namespace orvel
