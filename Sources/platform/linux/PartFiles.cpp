#include "platform/linux/PartFiles.h"

#include <cerrno>
#include <csignal>
#include <chrono>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <optional>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/xattr.h>
#include <tuple>
#include <unistd.h>

namespace orvel {

namespace PartFiles {

namespace {

constexpr size_t longestName = 255;
const char* const purposes[] = { "copying", "moving" };
// The highest process id Linux hands out (PID_MAX_LIMIT): a larger number is no writer's.
constexpr long highestProcessID = 1L << 22;
constexpr size_t longestProcessID = 7;

constexpr auto lookInterval = std::chrono::minutes(1);
// Folders remembered at most; past it, those looked at over a minute ago are forgotten.
constexpr size_t rememberedFolders = 1024;

// A process's name as /proc gives it; none when it cannot be read.
std::optional<std::string> commandNameOf(const std::string& process)
{
    int descriptor = ::open((process + "/comm").c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return std::nullopt;
    char buffer[64];
    ssize_t count = ::read(descriptor, buffer, sizeof buffer);
    ::close(descriptor);
    if (count < 0)
        return std::nullopt;
    std::string name(buffer, size_t(count));
    if (!name.empty() && name.back() == '\n')
        name.pop_back();
    return name;
}

bool isSameFile(const struct stat& one, const struct stat& other)
{
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// The file systems that other machines may write into too: network ones, cluster ones and
// those of user-space drivers (sshfs and the like), whose kind tells nothing more.
bool isSharedFileSystem(long type)
{
    constexpr long cifs = 0xFF534D42, smb2 = 0xFE534D42, fuse = 0x65735546, ceph = 0x00C36400, gfs2 = 0x01161970,
                   ocfs2 = 0x7461636f, lustre = 0x0BD00BD0, v9fs = 0x01021997, orangefs = 0x20030528;
    for (long shared : { long(NFS_SUPER_MAGIC), long(SMB_SUPER_MAGIC), long(CODA_SUPER_MAGIC), long(AFS_SUPER_MAGIC),
             long(NCP_SUPER_MAGIC), cifs, smb2, fuse, ceph, gfs2, ocfs2, lustre, v9fs, orangefs }) {
        if (type == shared)
            return true;
    }
    return false;
}

} // namespace

const char* const markName = "user.orvel.part-file";

bool mark(int descriptor)
{
    std::string writer = std::to_string(getpid());
    return fsetxattr(descriptor, markName, writer.data(), writer.size(), XATTR_CREATE) == 0;
}

void unmark(int descriptor) { fremovexattr(descriptor, markName); }

bool isPartFileAt(int folder, const char* name, int writer)
{
    if (writer <= 0 || writerOf(name) != writer)
        return false;
    // Opened without following a link and without waiting on a pipe's writer.
    int descriptor = openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    struct stat status;
    char value[16];
    ssize_t length = -1;
    bool plain = fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode) && status.st_nlink == 1;
    if (plain)
        length = fgetxattr(descriptor, markName, value, sizeof value);
    ::close(descriptor);
    if (!plain)
        return false;
    // Made, not marked yet: the writer ended between the two, before any byte went in.
    bool madeEmpty = status.st_size == 0 && (status.st_mode & 07777) == (S_IRUSR | S_IWUSR);
    return madeEmpty || (length > 0 && std::string_view(value, size_t(length)) == std::to_string(writer));
}

bool isLeftoverAt(int folder, const char* name)
{
    int writer = writerOf(name);
    return writer != 0 && !isRunningProcessOfThisProgram(writer) && isPartFileAt(folder, name, writer);
}

bool maySpanMachines(int folder)
{
    struct statfs system;
    // Unknown counts as shared.
    return fstatfs(folder, &system) != 0 || isSharedFileSystem(long(system.f_type));
}

std::string nameBeside(const std::string& name, const char* purpose)
{
    std::string tail = std::string(".") + purpose + "-" + std::to_string(getpid());
    return "." + name.substr(0, longestName - 1 - tail.size()) + tail;
}

int writerOf(std::string_view name)
{
    if (name.size() > longestName || name.empty() || name.front() != '.')
        return 0;
    size_t dash = name.rfind('-');
    if (dash == std::string_view::npos)
        return 0;
    std::string_view digits = name.substr(dash + 1);
    if (digits.empty() || digits.size() > longestProcessID || digits.front() == '0')
        return 0;
    long pid = 0;
    for (char digit : digits) {
        if (digit < '0' || digit > '9')
            return 0;
        pid = pid * 10 + (digit - '0');
    }
    if (pid > highestProcessID)
        return 0;
    std::string_view head = name.substr(0, dash);
    for (const char* purpose : purposes) {
        std::string tail = std::string(".") + purpose;
        // A leading dot, at least one unit of the destination's name, then the purpose.
        if (head.size() > tail.size() + 1 && head.ends_with(tail))
            return int(pid);
    }
    return 0;
}

bool isRunningProcessOfThisProgram(int pid)
{
    if (pid == getpid())
        return true;
    // Asked of the system rather than of /proc, which may hide other users' processes.
    if (::kill(pid, 0) != 0 && errno == ESRCH)
        return false;
    struct stat program;
    if (::stat("/proc/self/exe", &program) != 0)
        return true;
    const std::string process = "/proc/" + std::to_string(pid);
    struct stat executable;
    if (::stat((process + "/exe").c_str(), &executable) == 0 && isSameFile(executable, program))
        return true;
    // Another user's process hides its executable, and a process of ours started from another
    // build has another: its name tells.
    std::optional<std::string> name = commandNameOf(process);
    std::optional<std::string> own = commandNameOf("/proc/self");
    return !name || !own || *own == *name;
}

bool takeLookTurn(const std::string& folder, dev_t device, ino_t inode)
{
    using Clock = std::chrono::steady_clock;
    // By path and identity: a folder made again at the path, or another folder that took a
    // deleted one's inode, is looked at anew.
    using Key = std::tuple<std::string, dev_t, ino_t>;
    static std::mutex lock;
    static std::map<Key, Clock::time_point> lookedAt;
    std::lock_guard hold(lock);
    Clock::time_point now = Clock::now();
    auto [place, fresh] = lookedAt.try_emplace(Key(folder, device, inode), now);
    if (!fresh && now - place->second < lookInterval)
        return false;
    place->second = now;
    if (lookedAt.size() > rememberedFolders) {
        std::erase_if(lookedAt, [&](const auto& entry) { return now - entry.second >= lookInterval; });
        if (lookedAt.size() > rememberedFolders)
            lookedAt.clear();
    }
    return true;
}

} // namespace PartFiles

} // namespace orvel
