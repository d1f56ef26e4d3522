#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

// A fresh temporary folder of the fuzzer's own; empty when none could be made.
inline std::string newFuzzFolder()
{
    char folder[] = "/tmp/orvel-fuzz-XXXXXX";
    return mkdtemp(folder) ? std::string(folder) : std::string();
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
    bool hold(const uint8_t* bytes, size_t size) const
    {
        FILE* file = m_path.empty() ? nullptr : std::fopen(m_path.c_str(), "wb");
        if (!file)
            return false;
        bool written = std::fwrite(bytes, 1, size, file) == size;
        return std::fclose(file) == 0 && written;
    }

private:
    std::string m_path;
};
