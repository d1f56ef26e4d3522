#pragma once

#include <cstdint>
#include <string>

namespace orvel {

// Copies one entry of a zip file out to a file of its own, with libzip.
class ZipEntryReader {
public:
    // False with `error` when the zip cannot be read, holds no such entry, or the entry would
    // come out larger than `maxBytes` (its declared size is not trusted: the copy stops there).
    static bool extract(const std::string& zipPath, const std::string& entry, const std::string& destination,
        int64_t maxBytes, std::string& error);
};

} // namespace orvel
