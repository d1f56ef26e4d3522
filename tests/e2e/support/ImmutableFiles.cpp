/*
 * Sets and clears the immutable flag of files with chattr; make remembers each file it flagged,
 * and release, which the destructor calls too, clears just those.
 */
#include "e2e/support/ImmutableFiles.h"

#include <cstdlib>

namespace e2e {

bool ImmutableFiles::make(const std::vector<std::filesystem::path>& paths)
{
    for (const auto& path : paths) {
        if (std::system(("chattr +i '" + path.string() + "' 2>/dev/null").c_str()) != 0)
            return false;
        // Remembered one by one: when a later path fails, release still frees this one.
        m_paths.push_back(path);
    }
    return true;
}

void ImmutableFiles::release()
{
    for (const auto& path : m_paths)
        std::system(("chattr -i '" + path.string() + "'").c_str());
    m_paths.clear();
}

} // namespace e2e
