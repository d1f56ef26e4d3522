/*
 * Implements a buffered stream over a file descriptor, with a position kept in the object.
 * Buffered data reaches the disk through the Direct methods, which read and write at that position
 * with pread and pwrite and advance it by the bytes moved. readAt and readAllAt bypass both buffer
 * and position. Failures of the stream's own reads, writes, syncs and closing are collected in the
 * failure mark, which open() clears.
 */
#include "platform/linux/File.h"

#include "core/FileSystemPath.h"
#include "core/RunInParallel.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace orvel {

namespace {

int openExisting(const std::string& bytes, FilePermissions permissions)
{
    int access = permissions == FileReadOnly ? O_RDONLY : O_RDWR;
    return ::open(bytes.c_str(), access | O_CLOEXEC);
}

// A new file is made with O_EXCL, so that a dangling link in its place is never followed to
// make a file elsewhere.
int createNew(const std::string& bytes)
{
    return ::open(bytes.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
}

} // namespace

File::File() { setBufferSize(4096); }

// The qualified call is needed here: the buffer must be flushed while File's writeDirect and its
// descriptor still exist.
File::~File() { File::close(); }

bool File::open(String path, FilePermissions permissions, bool create, bool eraseFirst)
{
    close();
    clearFailure();
    if (permissions != FileReadOnly && permissions != FileWrite && permissions != FileReadWrite)
        return false;
    if (permissions == FileReadOnly && (create || eraseFirst))
        return false;

    std::string bytes = stringToPOSIX(path);
    struct stat status;
    bool resolves = stat(bytes.c_str(), &status) == 0;
    if (resolves && S_ISDIR(status.st_mode))
        return false;
    if (eraseFirst && resolves) {
        // For a symbolic link this removes the link and leaves its target alone. Clearing
        // `resolves` then sends a creating open to createNew.
        if (unlink(bytes.c_str()) != 0)
            return false;
        resolves = false;
    }

    if (resolves)
        m_descriptor = openExisting(bytes, permissions);
    else if (create)
        m_descriptor = createNew(bytes);
    if (m_descriptor < 0)
        return false;
    m_position = 0;
    resetBuffer();
    return true;
}

void File::close()
{
    if (m_descriptor < 0)
        return;
    // Must come before the descriptor is closed, because writeDirect writes nothing without one.
    flushBuffer();
    if (::close(m_descriptor) != 0)
        markFailed();
    m_descriptor = -1;
    m_position = 0;
}

void File::flushBuffer()
{
    BufferedStream::flushBuffer();
}

bool File::syncToDisk()
{
    if (m_descriptor < 0)
        return false;
    flushBuffer();
    if (fsync(m_descriptor) != 0)
        markFailed();
    // Also false when an earlier write failed, even if this fsync succeeded.
    return !hasFailed();
}

void File::startWriteback()
{
    if (m_descriptor < 0)
        return;
    flushBuffer();
    // Offset 0 with length 0 covers the file to its end. This only starts writing data pages and
    // promises no durability, so syncToDisk is still needed.
    sync_file_range(m_descriptor, 0, 0, SYNC_FILE_RANGE_WRITE);
}

namespace {

// The bytes read from `position` until `count` or the end of the file; `failed` when the system
// failed on the way.
long long readFrom(int descriptor, void* destination, long long count, long long position, bool& failed)
{
    auto* bytes = static_cast<char*>(destination);
    long long done = 0;
    while (done < count) {
        ssize_t got = ::pread(descriptor, bytes + done, size_t(count - done), off_t(position + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            // Zero means the end of the file and leaves a short count; only a negative result is a
            // failure.
            failed = got < 0;
            break;
        }
        done += got;
    }
    return done;
}

} // namespace

// Bytes still waiting in the stream's write buffer are not seen here until they are flushed.
long long File::readAt(void* destination, long long count, long long position) const
{
    if (m_descriptor < 0)
        return -1;
    bool failed = false;
    long long done = count > 0 ? readFrom(m_descriptor, destination, count, position, failed) : 0;
    return failed ? -1 : done;
}

bool File::readAllAt(void* destination, long long count, long long position, int threads) const
{
    // At least one part and never more parts than bytes, so a count of 0 still makes one empty
    // part.
    const long long parts = std::clamp<long long>(threads, 1, std::max(count, 1LL));
    auto* bytes = static_cast<char*>(destination);
    // One char per part lets threads store their results at once; the packed bits of vector<bool>
    // would share bytes and race.
    std::vector<char> whole(size_t(parts), 0);
    auto readPart = [&](size_t part) {
        // Each part ends where the next starts, with no remainder left over: 10 bytes in 3 parts
        // give 0 to 3, 3 to 6 and 6 to 10.
        long long start = count * (long long)part / parts, end = count * (long long)(part + 1) / parts;
        whole[part] = readAt(bytes + start, end - start, position + start) == end - start;
    };
    runInParallel(size_t(parts - 1), [&](size_t other) { readPart(other + 1); }, [&] { readPart(0); });
    return std::all_of(whole.begin(), whole.end(), [](char read) { return read != 0; });
}

long long File::readDirect(void* destination, long long count)
{
    if (m_descriptor < 0 || count <= 0)
        return 0;
    bool failed = false;
    long long done = readFrom(m_descriptor, destination, count, m_position, failed);
    if (failed)
        markFailed();
    // Advances by what was really read, even when a failure cut the read short.
    m_position += done;
    return done;
}

long long File::writeDirect(const void* source, long long count)
{
    if (m_descriptor < 0 || count <= 0)
        return 0;
    auto* bytes = static_cast<const char*>(source);
    long long done = 0;
    while (done < count) {
        ssize_t put = ::pwrite(m_descriptor, bytes + done, size_t(count - done), off_t(m_position + done));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0) {
            markFailed();
            break;
        }
        done += put;
    }
    m_position += done;
    return done;
}

void File::setPositionDirect(long long offset, StreamRelative origin)
{
    if (m_descriptor < 0)
        return;
    long long target = m_position;
    switch (origin) {
    case StreamFromStart:
        target = offset;
        break;
    case StreamFromEnd:
        // The offset counts back from the end: 10 in a file of 100 bytes gives position 90.
        target = sizeDirect() - offset;
        break;
    case StreamFromCurrent:
        target = m_position + offset;
        break;
    }
    // A target before the start leaves the position unchanged; one past the end is accepted.
    if (target >= 0)
        m_position = target;
}

long long File::positionDirect() const
{
    return m_descriptor < 0 ? 0 : m_position;
}

long long File::sizeDirect() const
{
    struct stat status;
    if (m_descriptor < 0 || fstat(m_descriptor, &status) != 0)
        return 0;
    return (long long)status.st_size;
}

void File::setSizeDirect(long long size)
{
    // The position stays where it was, even when the file becomes shorter than it.
    if (m_descriptor < 0 || size < 0)
        return;
    if (ftruncate(m_descriptor, off_t(size)) != 0)
        markFailed();
}

} // namespace orvel
