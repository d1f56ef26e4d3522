#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

// A fresh temporary folder of the fuzzer's own, removed when the process exits; empty when none
// could be made. It is made in memory (/dev/shm) where the system has that: thousands of files a
// second are written there, none of which need reach a disk.
inline std::string newFuzzFolder()
{
    static auto* made = new std::vector<std::string>;
    for (const char* base : { "/dev/shm", "/tmp" }) {
        std::string folder = std::string(base) + "/orvel-fuzz-XXXXXX";
        if (!mkdtemp(folder.data()))
            continue;
        if (made->empty())
            std::atexit([] {
                std::error_code ignored;
                for (const std::string& each : *made)
                    std::filesystem::remove_all(each, ignored);
            });
        made->push_back(folder);
        return folder;
    }
    return std::string();
}

// Writes `bytes` as the whole file at `path`, made when missing; false when that failed.
inline bool holdBytes(const std::string& path, const void* bytes, size_t size)
{
    int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (file < 0)
        return false;
    bool written = size == 0 || write(file, bytes, size) == ssize_t(size);
    return close(file) == 0 && written;
}

// A file in a fresh temporary folder that holds each input in turn, for readers that take a path.
class FuzzInputFile {
public:
    explicit FuzzInputFile(const char* name)
    {
        std::string folder = newFuzzFolder();
        if (!folder.empty())
            m_path = folder + "/" + name;
    }

    const std::string& path() const { return m_path; }

    // False when the input could not be written; the reader is then not run.
    bool hold(const uint8_t* bytes, size_t size) const { return !m_path.empty() && holdBytes(m_path, bytes, size); }

private:
    std::string m_path;
};
