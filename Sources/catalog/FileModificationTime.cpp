/*
 * Reads a file's last write time once, at construction; comparing and formatting use that stored
 * copy, so later writes go unseen.
 */
#include "catalog/FileModificationTime.h"

#include "core/FileSystemPath.h"

#include <string>
#include <sys/stat.h>

namespace orvel {

FileModificationTime::FileModificationTime(const String& path)
{
    struct stat status;
    // Follows symbolic links, so a link gives its target's time.
    if (stat(stringToPOSIX(path).c_str(), &status) != 0)
        return;
    m_time = status.st_mtim;
    m_known = true;
}

bool FileModificationTime::isLaterThan(const FileModificationTime& other) const
{
    if (!m_known || !other.m_known)
        return false;
    // Nanoseconds decide only within one second: 10 s 900 ns is earlier than 11 s 100 ns.
    if (m_time.tv_sec != other.m_time.tv_sec)
        return m_time.tv_sec > other.m_time.tv_sec;
    return m_time.tv_nsec > other.m_time.tv_nsec;
}

String FileModificationTime::localText() const
{
    if (!m_known)
        return String();
    tm local { };
    char text[64] { };
    // The leading space separates the day prepended below: 5 gives "5 March 2026 at 09:07".
    if (!localtime_r(&m_time.tv_sec, &local) || strftime(text, sizeof text, " %B %Y at %H:%M", &local) == 0)
        return String();
    // The day without a leading zero.
    return String((std::to_string(local.tm_mday) + text).c_str());
}

} // namespace orvel
