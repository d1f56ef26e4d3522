#include "catalog/WriterLeftovers.h"

#include "core/FileSystemPath.h"
#include "core/SafeFileWriter.h"
#include "platform/linux/File.h"
#include "platform/linux/PartFiles.h"
#include "metadata/XMPManager.h"

#include <map>
#include <set>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace orvel {

namespace {

// The clock the file system stamps files with: a file made after it was read is never older.
timespec now()
{
    timespec clock {};
    clock_gettime(CLOCK_REALTIME_COARSE, &clock);
    return clock;
}

const timespec s_runStart = now();

using NamesByFolder = std::map<String, std::set<std::string>, StringLess>;

void addTarget(NamesByFolder& targets, const String& path)
{
    std::string text = path.asCString();
    size_t slash = text.rfind('/');
    if (slash == std::string::npos || slash == 0 || slash + 1 == text.size())
        return;
    targets[String(text.substr(0, slash).c_str())].insert(text.substr(slash + 1));
}

bool isLeftoverOf(const std::string& name, const std::set<std::string>& targets)
{
    if (!name.starts_with('.') || !name.ends_with(".tmp"))
        return false;
    for (const std::string& target : targets)
        if (SafeFileWriter::isTemporaryNameFor(name, target))
            return true;
    return false;
}

bool olderThan(const std::string& path, timespec start)
{
    struct stat status;
    if (lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    const timespec& modified = status.st_mtim;
    return modified.tv_sec < start.tv_sec || (modified.tv_sec == start.tv_sec && modified.tv_nsec < start.tv_nsec);
}

// A writer on another machine may be filling a temporary file of a shared folder right now.
bool maySpanMachines(const String& folder)
{
    int descriptor = ::open(stringToPOSIX(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0)
        return true;
    bool shared = PartFiles::maySpanMachines(descriptor);
    ::close(descriptor);
    return shared;
}

} // namespace

timespec WriterLeftovers::runStart() { return s_runStart; }

std::vector<String> WriterLeftovers::removeBeside(const std::vector<String>& files, timespec start)
{
    NamesByFolder targets;
    for (const String& path : files) {
        addTarget(targets, path);
        addTarget(targets, XMPManager::sidecarPath(path));
    }
    std::vector<String> removed;
    for (const auto& [folder, names] : targets) {
        std::vector<String> listed;
        if (maySpanMachines(folder) || !File::folderItems(folder, listed))
            continue;
        for (const String& entry : listed) {
            std::string name = entry.asCString();
            if (!isLeftoverOf(name, names))
                continue;
            String path = folder;
            path.appendPathComponent(entry);
            if (olderThan(stringToPOSIX(path), start) && ::unlink(stringToPOSIX(path).c_str()) == 0)
                removed.push_back(path);
        }
    }
    return removed;
}

} // namespace orvel
