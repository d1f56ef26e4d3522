#include "platform/linux/FileLock.h"

#include "core/FileSystemPath.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace orvel {

FileLock::~FileLock()
{
    unlock();
}

bool FileLock::tryLock(const String& path)
{
    unlock();
    int descriptor = ::open(stringToPOSIX(path).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (descriptor < 0)
        return false;
    // flock locks belong to the open file description, so two holders in one process also
    // exclude each other.
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        ::close(descriptor);
        return false;
    }
    m_descriptor = descriptor;
    return true;
}

void FileLock::unlock()
{
    if (m_descriptor < 0)
        return;
    ::flock(m_descriptor, LOCK_UN);
    ::close(m_descriptor);
    m_descriptor = -1;
}

} // namespace orvel
