/*
 * Looks at the path itself with lstat, which follows no link, and unlinks it only when it is a
 * socket.
 */
#include "platform/linux/StaleSocket.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace orvel {

bool removeStaleSocket(const std::string& path, std::string& reason)
{
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0) {
        if (errno == ENOENT)
            return true;
        reason = strerror(errno);
        return false;
    }
    if (!S_ISSOCK(status.st_mode)) {
        reason = "something other than a socket is there; it is left alone";
        return false;
    }
    // ENOENT here means the socket vanished after the lstat, so the way is clear too.
    if (unlink(path.c_str()) != 0 && errno != ENOENT) {
        reason = strerror(errno);
        return false;
    }
    return true;
}

} // namespace orvel
