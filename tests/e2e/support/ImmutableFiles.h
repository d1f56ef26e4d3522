#pragma once

#include <filesystem>
#include <vector>

namespace e2e {

// Files the system will not let anyone write, root included, until this goes or lets them go.
class ImmutableFiles {
public:
    ImmutableFiles() = default;
    ImmutableFiles(const ImmutableFiles&) = delete;
    ImmutableFiles& operator=(const ImmutableFiles&) = delete;
    ~ImmutableFiles() { release(); }

    // False when the file system or the user cannot (chattr +i needs root and the flag).
    bool make(const std::vector<std::filesystem::path>& paths);
    void release();

private:
    std::vector<std::filesystem::path> m_paths;
};

} // namespace e2e
