#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// A fresh folder under /tmp for one test, removed with its content (links are removed, not
// followed) when the test ends. It can also hold a small tmpfs mount, for tests that need a
// second file system or a full disk.
class TemporaryFolder {
public:
    TemporaryFolder()
    {
        char pattern[] = "/tmp/orvel-test.XXXXXX";
        if (!mkdtemp(pattern))
            throw std::runtime_error("cannot make a temporary folder");
        m_path = pattern;
    }
    ~TemporaryFolder()
    {
        for (const std::string& mountPoint : m_mounts)
            umount2(mountPoint.c_str(), MNT_DETACH);
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
        if (!m_elsewhere.empty())
            std::filesystem::remove_all(m_elsewhere, ignored);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::string& path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

    // Mounts a tmpfs of `size` (such as "64k") at the new folder `name`; false where the
    // process may not mount.
    bool mountSmallFileSystem(const std::string& name, const std::string& size)
    {
        std::string mountPoint = *this / name;
        std::filesystem::create_directory(mountPoint);
        if (mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, ("size=" + size).c_str()) != 0)
            return false;
        m_mounts.push_back(mountPoint);
        return true;
    }

    // A new folder on another file system than this folder's: a tmpfs mounted at `name` in it,
    // or where the process may not mount, one in the shared memory file system. Empty when
    // neither can be had.
    std::string folderOnAnotherFileSystem(const std::string& name)
    {
        if (mountSmallFileSystem(name, "1m"))
            return *this / name;
        struct stat here {};
        struct stat shared {};
        if (!m_elsewhere.empty() || stat(m_path.c_str(), &here) != 0 || stat("/dev/shm", &shared) != 0
            || here.st_dev == shared.st_dev)
            return {};
        char pattern[] = "/dev/shm/orvel-test.XXXXXX";
        if (!mkdtemp(pattern))
            return {};
        m_elsewhere = pattern;
        return m_elsewhere;
    }

private:
    std::string m_path;
    std::vector<std::string> m_mounts;
    std::string m_elsewhere;
};

inline std::string contentsOf(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

inline void writeText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// The names of a folder's entries as the disk holds them, byte for byte, sorted.
inline std::vector<std::string> listingBytes(const std::string& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}
