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
const std::string beforeWrite = "before ";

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
    if (record.unwrittenSince <= 0)
        return false;
    bool ownChange = false;
    {
        std::lock_guard hold(s_lock);
        auto found = s_cutShort.find(path);
        if (found != s_cutShort.end() && found->second.starts_with(beforeWrite))
            // Killed between the write and its note: a file that changed since is taken as put
            // in place by the write. Another program's change in that moment would be taken so too.
            ownChange = found->second.substr(beforeWrite.size()) != stampOf(path);
        else
            ownChange = found != s_cutShort.end() && found->second == stampOf(path);
    }
    // The values may live in the file's sidecar.
    return (!ownChange && modifiedAt(path) > record.unwrittenSince)
        || modifiedAt(XMPManager::sidecarPath(path)) > record.unwrittenSince;
}

const char* const LeftUnwrittenEdits::writeAction = "MetadataWrite";

std::string LeftUnwrittenEdits::stampOf(const String& path)
{
    struct stat status;
    if (stat(stringToPOSIX(path).c_str(), &status) != 0)
        return std::string();
    return std::to_string(status.st_mtim.tv_sec * 1000000000LL + status.st_mtim.tv_nsec) + " "
        + std::to_string((long long)status.st_size);
}

std::string LeftUnwrittenEdits::stampBeforeWrite(const String& path) { return beforeWrite + stampOf(path); }

void LeftUnwrittenEdits::noteCutShortWrite(const String& path, const std::string& stamp)
{
    std::lock_guard hold(s_lock);
    s_cutShort[path] = stamp;
}

} // namespace orvel
