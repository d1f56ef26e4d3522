/*
 * Renames a file to the first numbered name beside it that the move accepts.
 */
#include "platform/linux/UnreadableFile.h"

#include "platform/linux/File.h"

#include <string>

namespace orvel {

bool moveUnreadableFileAside(const String& path, String& aside)
{
    for (int attempt = 1; attempt <= 100; ++attempt) {
        String candidate(path,
            attempt == 1 ? String(".unreadable") : String((".unreadable-" + std::to_string(attempt)).c_str()));
        if (File::moveFile(path, candidate)) {
            aside = candidate;
            return true;
        }
        // The move failed although the name is free, so the name was not the obstacle and further
        // ones are not tried.
        if (!File::exists(candidate))
            break;
    }
    return false;
}

} // namespace orvel
