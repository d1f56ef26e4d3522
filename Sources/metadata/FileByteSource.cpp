#include "metadata/FileByteSource.h"

#include "metadata/WriteReasonText.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace orvel {

FileByteSource::~FileByteSource() { close(); }

bool FileByteSource::open(const std::string& path, std::string& reason)
{
    close();
    // Not held by a pipe that no one writes: it is refused below as no plain file.
    m_descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (m_descriptor < 0 || ::fstat(m_descriptor, &m_status) != 0) {
        reason = WriteReasonText::of("the file cannot be read (%1)", std::strerror(errno));
        close();
        return false;
    }
    if (!S_ISREG(m_status.st_mode)) {
        reason = WriteReasonText::of("the path names no plain file");
        close();
        return false;
    }
    return true;
}

void FileByteSource::close()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
    m_descriptor = -1;
}

bool FileByteSource::read(long long offset, size_t count, std::string& out) const
{
    // A count that a file declares is taken at its word only as far as the file goes: memory
    // is never sized to more than the bytes the file holds.
    if (offset < 0 || offset > size() || (unsigned long long)count > (unsigned long long)(size() - offset)) {
        out.clear();
        return false;
    }
    out.resize(count);
    size_t done = 0;
    while (done < count) {
        ssize_t got = ::pread(m_descriptor, out.data() + done, count - done, off_t(offset + (long long)done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            out.clear();
            return false;
        }
        done += size_t(got);
    }
    return true;
}

bool FileByteSource::isUnchangedAt(const std::string& path) const
{
    struct stat now {};
    if (m_descriptor < 0 || ::stat(path.c_str(), &now) != 0)
        return false;
    return now.st_dev == m_status.st_dev && now.st_ino == m_status.st_ino && now.st_size == m_status.st_size
        && now.st_mtim.tv_sec == m_status.st_mtim.tv_sec && now.st_mtim.tv_nsec == m_status.st_mtim.tv_nsec;
}

} // namespace orvel
