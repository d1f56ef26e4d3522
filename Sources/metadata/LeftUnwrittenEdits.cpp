#include "metadata/LeftUnwrittenEdits.h"

#include "core/FileSystemPath.h"
#include "metadata/MBMetadata.h"
#include "metadata/XMPManager.h"

#include <map>
#include <mutex>
#include <set>
#include <string>
#include <sys/stat.h>

namespace orvel {

namespace {

std::mutex s_lock;
std::set<int> s_noted;
std::map<String, std::string, StringLess> s_cutShort;

} // namespace

void LeftUnwrittenEdits::note(int urlID)
{
    std::lock_guard hold(s_lock);
    s_noted.insert(urlID);
}

std::vector<int> LeftUnwrittenEdits::take()
{
    std::lock_guard hold(s_lock);
    std::vector<int> taken(s_noted.begin(), s_noted.end());
    s_noted.clear();
    return taken;
}

namespace {

// Nanoseconds of the file system's clock; 0 for a file that is not there.
long long modifiedAt(const String& path)
{
    struct stat status;
    if (stat(stringToPOSIX(path).c_str(), &status) != 0)
        return 0;
    return status.st_mtim.tv_sec * 1000000000LL + status.st_mtim.tv_nsec;
}

} // namespace

bool LeftUnwrittenEdits::fileIsNewer(const MBMetadata& record, const String& path)
{
    return fileIsNewer(record.unwrittenSince, path);
}

bool LeftUnwrittenEdits::fileIsNewer(long long since, const String& path)
{
    if (since <= 0)
        return false;
    bool ownChange = false;
    {
        std::lock_guard hold(s_lock);
        auto found = s_cutShort.find(path);
        ownChange = found != s_cutShort.end() && found->second == stampOf(path);
    }
    // The values may live in the file's sidecar.
    return (!ownChange && modifiedAt(path) > since)
        || modifiedAt(XMPManager::sidecarPath(path)) > since;
}

const char* const LeftUnwrittenEdits::writeAction = "MetadataWrite";

std::string LeftUnwrittenEdits::stampOf(const String& path) { return stampOfSystemPath(stringToPOSIX(path)); }

std::string LeftUnwrittenEdits::stampOfSystemPath(const std::string& path)
{
    struct stat status;
    if (stat(path.c_str(), &status) != 0)
        return std::string();
    // A rename keeps the file's node, time and size: the new file put in place bears the stamp
    // it had under its temporary name, which another program's copy of the file does not.
    return std::to_string(status.st_mtim.tv_sec * 1000000000LL + status.st_mtim.tv_nsec) + " "
        + std::to_string((long long)status.st_size) + " " + std::to_string((unsigned long long)status.st_ino);
}

void LeftUnwrittenEdits::noteCutShortWrite(const String& path, const std::string& stamp)
{
    std::lock_guard hold(s_lock);
    s_cutShort[path] = stamp;
}

} // namespace orvel
