/*
 * Finds a compiled-in file by binary search in the table sorted by path; the search stops at the
 * first path not below the key, so an equality test follows.
 */
#include "resources/EmbeddedResources.h"

#include <algorithm>

namespace orvel {

std::string_view embeddedResource(std::string_view path)
{
    const auto* begin = embedded::files;
    const auto* end = embedded::files + embedded::fileCount;
    const auto* found = std::lower_bound(begin, end, path,
        [](const embedded::EmbeddedFile& file, std::string_view key) { return std::string_view(file.path) < key; });
    if (found == end || std::string_view(found->path) != path)
        return { };
    return { reinterpret_cast<const char*>(found->bytes), found->size };
}

} // namespace orvel
