#pragma once

#include "core/String.h"

#include <chrono>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace orvel {

enum class FilePresence {
    Present,
    // Not there, in its own folder, on the mounted volume that holds it.
    Deleted,
    // Nothing can be told now: a volume that is not mounted (removable disks, network shares,
    // gvfs, disks mounted anywhere), a mount that does not answer, a folder that is not there.
    Unreachable,
};

// Tells a deleted file from one that cannot be reached, for whoever would throw away what is
// stored for it. The volume of a path is its nearest mount point; once unmounted, a volume no
// longer shows in the mount table, so every mount point seen during the run (and those of
// /etc/fstab) is remembered, and a path under one that is gone now is unreachable.
class FilePresenceCheck {
public:
    // The process's own: what it has seen are the mounts of this run.
    static FilePresenceCheck& shared();

    explicit FilePresenceCheck(std::string mountInfoPath = "/proc/self/mountinfo", std::string fstabPath = "/etc/fstab");
    ~FilePresenceCheck();

    // Reads the mount table and remembers its mount points.
    void rememberMounts();
    // Every call first looks whether the mount table changed, so that a volume mounted while
    // files are checked is known once it goes.
    FilePresence presenceOf(const String& path);
    // The same for a media path: an image sequence ("<folder>/(* IMAGE SEQUENCE)") is its folder.
    FilePresence presenceOfMedia(const String& url);

    FilePresenceCheck(const FilePresenceCheck&) = delete;
    FilePresenceCheck& operator=(const FilePresenceCheck&) = delete;

private:
    // Reads the table again when it changed (the kernel flags its file), or always for a table
    // that is no such file. Under the lock.
    void refresh(bool always);
    // Whether the mount point nearest to `path` among all seen is mounted now.
    bool onMountedVolume(const std::string& path);

    std::string m_mountInfoPath;
    int m_table { -1 };
    bool m_flagsChanges { false };
    std::mutex m_lock;
    std::vector<std::string> m_current;
    std::set<std::string> m_seen;
};

} // namespace orvel
