#include "core/SafeFileWriter.h"

#include "core/FileFaults.h"
#include "core/FolderSyncBatch.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <system_error>
#include <cstring>
#include <sys/xattr.h>
#include <unistd.h>

namespace orvel {

namespace {

// The temporary name must not collide with another writer of the same file, in this
// process or another one: random bits, with a counter for the case getrandom is refused.
std::string randomSuffix()
{
    static std::atomic<uint64_t> counter { 0 };
    uint64_t bits = 0;
    if (getrandom(&bits, sizeof bits, GRND_NONBLOCK) != sizeof bits)
        bits = (uint64_t(getpid()) << 32) ^ uint64_t(time(nullptr)) ^ (counter.fetch_add(1) * 0x9E3779B97F4A7C15ull);
    char text[17];
    snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(bits));
    return text;
}

std::string fileNameOf(const std::string& path)
{
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string folderOfPath(const std::string& path)
{
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

constexpr size_t suffixDigits = 16;
constexpr std::string_view temporaryExtension = ".tmp";
// "." + name + "." + digits + ".tmp" must still be a legal name.
constexpr size_t nameDecoration = 1 + 1 + suffixDigits + 4;

// The target's name as a temporary name carries it: cut to leave room for the decoration.
std::string temporaryStemOf(std::string name)
{
    if (name.size() + nameDecoration > NAME_MAX)
        name.resize(NAME_MAX - nameDecoration);
    return name;
}

bool retryable(ssize_t result) { return result < 0 && errno == EINTR; }

// Large contents go out in pieces of this size, each handed to the disk as soon as it is
// written, so that the sync at the end waits for the last pieces only.
constexpr size_t writtenPieceBytes = size_t(8) << 20;

} // namespace

bool SafeFileWriter::isTemporaryNameFor(std::string_view name, std::string_view targetName)
{
    std::string stem = temporaryStemOf(std::string(targetName));
    if (name.size() != nameDecoration + stem.size() || !name.starts_with('.') || !name.ends_with(temporaryExtension))
        return false;
    if (name.substr(1, stem.size()) != stem || name[1 + stem.size()] != '.')
        return false;
    std::string_view digits = name.substr(2 + stem.size(), suffixDigits);
    return std::all_of(digits.begin(), digits.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

SafeFileWriter::SafeFileWriter(std::string path)
    : m_target(std::move(path))
{
}

SafeFileWriter::~SafeFileWriter() { abandon(); }

std::string SafeFileWriter::folderOfTarget() const { return folderOfPath(m_target); }

bool SafeFileWriter::fail(const std::string& what, int errorNumber)
{
    m_failed = true;
    m_error = what + ": " + std::generic_category().message(errorNumber);
    abandon();
    return false;
}

bool SafeFileWriter::open()
{
    if (m_descriptor >= 0)
        return true;
    if (m_failed)
        return false;
    if (m_target.empty() || m_target.back() == '/')
        return fail("cannot write \"" + m_target + "\"", EISDIR);

    // Replacing a link by a plain file would cut it: write beside the file it points to.
    struct stat status;
    if (lstat(m_target.c_str(), &status) == 0 && S_ISLNK(status.st_mode)) {
        if (char* resolved = realpath(m_target.c_str(), nullptr)) {
            m_target = resolved;
            free(resolved);
        }
    }

    bool replacing = stat(m_target.c_str(), &status) == 0;
    if (replacing && S_ISDIR(status.st_mode))
        return fail("cannot write \"" + m_target + "\"", EISDIR);

    std::string folder = folderOfTarget();
    std::string name = fileNameOf(m_target);

    int injected = 0;
    if (FileFaults::shouldFail(FileStep::create, m_target, injected))
        return fail("cannot create a temporary file in \"" + folder + "\"", injected);
    for (int attempt = 0; attempt < 16; ++attempt) {
        m_temporary = (folder == "/" ? "" : folder) + "/" + temporaryNameFor(name);
        m_descriptor = ::open(m_temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (m_descriptor >= 0 || errno != EEXIST)
            break;
    }
    if (m_descriptor < 0) {
        int error = errno;
        m_temporary.clear();
        return fail("cannot create a temporary file in \"" + folder + "\"", error);
    }

    m_replacing = replacing;
    if (replacing) {
        m_mode = status.st_mode & 07777;
        m_owner = status.st_uid;
        m_group = status.st_gid;
        keepTargetStatus(m_descriptor);
    }
    return true;
}

void SafeFileWriter::keepTargetStatus(int descriptor) const
{
    if (!m_replacing)
        return;
    // Best effort: a file that cannot keep its owner is still better written.
    [[maybe_unused]] int owned = fchown(descriptor, m_owner, m_group);
    [[maybe_unused]] int moded = fchmod(descriptor, m_mode);
    keepExtendedAttributes(descriptor);
}

// What other programs keep beside the bytes (tags, ratings, origins in "user." attributes) stays
// with the file that replaces them.
void SafeFileWriter::keepExtendedAttributes(int descriptor) const
{
    ssize_t size = listxattr(m_target.c_str(), nullptr, 0);
    if (size <= 0)
        return;
    std::string names(size_t(size), '\0');
    size = listxattr(m_target.c_str(), names.data(), names.size());
    for (size_t at = 0; size > 0 && at < size_t(size);) {
        const char* name = names.c_str() + at;
        at += std::strlen(name) + 1;
        ssize_t length = getxattr(m_target.c_str(), name, nullptr, 0);
        if (length < 0)
            continue;
        std::string value(size_t(length), '\0');
        length = getxattr(m_target.c_str(), name, value.data(), value.size());
        if (length >= 0)
            fsetxattr(descriptor, name, value.data(), size_t(length), 0);
    }
}

// A library given the temporary path may have renamed a file of its own over it: that file is
// the one to sync, and it must look like the target.
bool SafeFileWriter::syncReplacedTemporary()
{
    struct stat ours, there;
    if (fstat(m_descriptor, &ours) != 0 || stat(m_temporary.c_str(), &there) != 0)
        return false;
    if (ours.st_dev == there.st_dev && ours.st_ino == there.st_ino)
        return true;
    int replaced = ::open(m_temporary.c_str(), O_RDONLY | O_CLOEXEC);
    if (replaced < 0)
        return false;
    keepTargetStatus(replaced);
    bool synced = fsync(replaced) == 0;
    ::close(replaced);
    return synced;
}

bool SafeFileWriter::write(const void* bytes, size_t count)
{
    if (m_failed)
        return false;
    if (m_descriptor < 0)
        return fail("cannot write \"" + m_target + "\"", EBADF);

    int injected = 0;
    if (FileFaults::shouldFail(FileStep::write, m_target, injected))
        return fail("cannot write \"" + m_target + "\"", injected);
    auto* cursor = static_cast<const char*>(bytes);
    while (count > 0) {
        ssize_t written = ::write(m_descriptor, cursor, std::min(count, writtenPieceBytes));
        if (retryable(written))
            continue;
        if (written <= 0)
            return fail("cannot write \"" + m_target + "\"", written < 0 ? errno : ENOSPC);
        // Only a start: whether the bytes reached the disk is the sync's to tell.
        if (m_syncsToDisk && size_t(written) == writtenPieceBytes)
            sync_file_range(m_descriptor, m_written, written, SYNC_FILE_RANGE_WRITE);
        m_written += written;
        cursor += written;
        count -= size_t(written);
    }
    return true;
}

bool SafeFileWriter::commit()
{
    if (m_failed)
        return false;
    if (m_descriptor < 0)
        return fail("cannot write \"" + m_target + "\"", EBADF);

    int injected = 0;
    if (m_syncsToDisk) {
        if (FileFaults::shouldFail(FileStep::sync, m_target, injected))
            return fail("cannot write \"" + m_target + "\" to disk", injected);
        if (fsync(m_descriptor) != 0 || !syncReplacedTemporary())
            return fail("cannot write \"" + m_target + "\" to disk", errno);
    }
    int descriptor = m_descriptor;
    m_descriptor = -1;
    // A close error can be the first report of a failed delayed write (NFS, quotas).
    if (::close(descriptor) != 0)
        return fail("cannot write \"" + m_target + "\" to disk", errno);
    if (m_described && !m_described())
        return fail("cannot write what \"" + m_target + "\" describes to disk", EIO);
    if (FileFaults::shouldFail(FileStep::rename, m_target, injected))
        return fail("cannot move the new \"" + m_target + "\" into place", injected);
    FileFaults::runChangeBeforeReplace(m_target);
    if (m_stillAsRead && !m_stillAsRead()) {
        m_targetChanged = true;
        m_failed = true;
        m_error = "another program wrote \"" + m_target + "\" meanwhile; it was left as that program wrote it";
        abandon();
        return false;
    }
    struct stat committed {};
    if (stat(m_temporary.c_str(), &committed) == 0) {
        m_committedDevice = committed.st_dev;
        m_committedInode = committed.st_ino;
    }
    // A second name for the file about to be replaced, given its own name only after.
    std::string replaced = linkReplacedFile();
    if (rename(m_temporary.c_str(), m_target.c_str()) != 0) {
        int error = errno;
        if (!replaced.empty())
            unlink(replaced.c_str());
        return fail("cannot move the new \"" + m_target + "\" into place", error);
    }
    m_temporary.clear();
    if (!replaced.empty() && rename(replaced.c_str(), m_keptAs.c_str()) != 0)
        unlink(replaced.c_str());

    // The new file is in place; a folder that cannot be synced (some file systems refuse)
    // does not undo that, so this is not reported.
    if (!m_syncsToDisk)
        return true;
    syncFolderOf(m_target);
    if (!replaced.empty() && folderOfPath(m_keptAs) != folderOfTarget())
        syncFolderOf(m_keptAs);
    return true;
}

bool SafeFileWriter::holdsCommittedFile() const
{
    struct stat now {};
    return m_committedInode && stat(m_target.c_str(), &now) == 0 && now.st_dev == m_committedDevice
        && now.st_ino == m_committedInode;
}

std::string SafeFileWriter::linkReplacedFile() const
{
    if (m_keptAs.empty() || !m_replacing)
        return std::string();
    std::string folder = folderOfPath(m_keptAs);
    std::string name = fileNameOf(m_keptAs);
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::string link = (folder == "/" ? "" : folder) + "/" + temporaryNameFor(name);
        int injected = 0;
        bool refused = FileFaults::shouldFail(FileStep::link, m_target, injected);
        if (refused)
            errno = injected;
        else if (::link(m_target.c_str(), link.c_str()) == 0)
            return link;
        if (errno == EEXIST)
            continue;
        // A file system without hard links (FAT, exFAT, some network and FUSE ones) keeps the
        // generation as a copy.
        if (errno == EPERM || errno == EOPNOTSUPP || errno == ENOSYS || errno == EMLINK)
            return copyOfReplacedFile(link) ? link : std::string();
        break;
    }
    return std::string();
}

bool SafeFileWriter::copyOfReplacedFile(const std::string& copy) const
{
    int source = ::open(m_target.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (source < 0)
        return false;
    struct stat status {};
    int target = fstat(source, &status) == 0 && S_ISREG(status.st_mode)
        ? ::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, status.st_mode & 07777)
        : -1;
    bool copied = target >= 0;
    char buffer[1 << 16];
    while (copied) {
        ssize_t got = ::read(source, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            copied = got == 0;
            break;
        }
        for (ssize_t at = 0; copied && at < got;) {
            ssize_t put = ::write(target, buffer + at, size_t(got - at));
            if (put < 0 && errno == EINTR)
                continue;
            copied = put > 0;
            at += put > 0 ? put : 0;
        }
    }
    ::close(source);
    if (target >= 0) {
        copied = fsync(target) == 0 && copied;
        copied = ::close(target) == 0 && copied;
        if (!copied)
            unlink(copy.c_str());
    }
    return copied;
}

void SafeFileWriter::syncFolderOf(const std::string& path) const { FolderSyncBatch::syncFolder(folderOfPath(path)); }

void SafeFileWriter::abandon()
{
    if (m_descriptor >= 0) {
        ::close(m_descriptor);
        m_descriptor = -1;
    }
    if (!m_temporary.empty()) {
        unlink(m_temporary.c_str());
        m_temporary.clear();
    }
}

std::string SafeFileWriter::temporaryNameFor(const std::string& name)
{
    return "." + temporaryStemOf(name) + "." + randomSuffix() + std::string(temporaryExtension);
}

bool SafeFileWriter::writeFile(const std::string& path, std::string_view bytes, std::string* error)
{
    SafeFileWriter writer(path);
    bool written = writer.open() && writer.write(bytes.data(), bytes.size()) && writer.commit();
    if (!written && error)
        *error = writer.error();
    return written;
}

bool SafeFileWriter::writeFileUnsynced(const std::string& path, std::string_view bytes)
{
    SafeFileWriter writer(path);
    writer.skipDiskSyncs();
    return writer.open() && writer.write(bytes.data(), bytes.size()) && writer.commit();
}

} // namespace orvel
