#include "platform/linux/FilePresence.h"

#include "core/FileSystemPath.h"
#include "platform/linux/File.h"
#include "platform/linux/MountTable.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace orvel {

namespace {

// Only these say that nothing is there; any other failure (a share that stopped answering,
// a lost connection, no permission) says nothing about the file.
bool isAbsence(int error) { return error == ENOENT || error == ENOTDIR; }

std::string folderOf(std::string path)
{
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// An empty folder is what an unmounted volume leaves at its mount point.
bool holdsSomething(const std::string& folder)
{
    DIR* listing = opendir(folder.c_str());
    if (!listing)
        return false;
    bool found = false;
    while (dirent* entry = readdir(listing)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..") {
            found = true;
            break;
        }
    }
    closedir(listing);
    return found;
}

} // namespace

FilePresenceCheck& FilePresenceCheck::shared()
{
    // Never destroyed: cleaners may still ask while the process exits.
    static FilePresenceCheck* check = new FilePresenceCheck;
    return *check;
}

FilePresenceCheck::FilePresenceCheck(std::string mountInfoPath, std::string fstabPath)
    : m_mountInfoPath(std::move(mountInfoPath))
{
    std::ifstream fstab(fstabPath);
    for (std::string& point : MountTable::fstabPoints(fstab))
        m_seen.insert(std::move(point));
    m_table = open(m_mountInfoPath.c_str(), O_RDONLY | O_CLOEXEC);
    m_flagsChanges = m_mountInfoPath.rfind("/proc/", 0) == 0;
    rememberMounts();
}

FilePresenceCheck::~FilePresenceCheck()
{
    if (m_table >= 0)
        close(m_table);
}

void FilePresenceCheck::refresh(bool always)
{
    if (m_table < 0)
        return;
    if (!always && m_flagsChanges) {
        // The kernel flags a change once to each descriptor that polls.
        pollfd watch { m_table, POLLPRI, 0 };
        if (poll(&watch, 1, 0) <= 0 || !(watch.revents & (POLLPRI | POLLERR)))
            return;
    }
    std::string text;
    char buffer[8192];
    ssize_t got = 0;
    lseek(m_table, 0, SEEK_SET);
    while ((got = read(m_table, buffer, sizeof buffer)) > 0)
        text.append(buffer, size_t(got));
    std::istringstream table(text);
    m_current = MountTable::mountInfoPoints(table);
    m_seen.insert(m_current.begin(), m_current.end());
}

void FilePresenceCheck::rememberMounts()
{
    std::lock_guard guard(m_lock);
    refresh(true);
}

bool FilePresenceCheck::onMountedVolume(const std::string& path)
{
    std::lock_guard guard(m_lock);
    if (m_current.empty())
        return false;
    std::vector<std::string> seen(m_seen.begin(), m_seen.end());
    return MountTable::nearestPoint(seen, path) == MountTable::nearestPoint(m_current, path);
}

FilePresence FilePresenceCheck::presenceOf(const String& path)
{
    {
        std::lock_guard guard(m_lock);
        refresh(false);
    }
    std::string bytes = stringToPOSIX(path);
    struct stat status;
    if (lstat(bytes.c_str(), &status) == 0)
        return FilePresence::Present;
    if (!isAbsence(errno) || bytes.empty() || bytes[0] != '/')
        return FilePresence::Unreachable;
    // The volume folders of removable disks are gone with the disk.
    String volume;
    File::extractVolumeName(path, volume);
    if (!File::volumeMounted(volume))
        return FilePresence::Unreachable;
    // A missing folder may be a share or a disk that is away: only the file's own folder tells.
    std::string folder = folderOf(bytes);
    if (folder.empty() || stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || !holdsSomething(folder))
        return FilePresence::Unreachable;
    return onMountedVolume(bytes) ? FilePresence::Deleted : FilePresence::Unreachable;
}

FilePresence FilePresenceCheck::presenceOfMedia(const String& url)
{
    String path = url;
    path.replace(String("/(* IMAGE SEQUENCE)"), String());
    return presenceOf(path);
}

} // namespace orvel
