#pragma once

#include "FuzzInputFile.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

// An input that stands for several files: each part but the last is led by its length (4 bytes,
// little-endian), the last takes the rest. A length beyond the input takes what is left, so
// every input splits into `count` parts, some maybe empty.
inline std::vector<std::string_view> splitInput(const uint8_t* bytes, size_t size, size_t count)
{
    std::vector<std::string_view> parts;
    const char* cursor = reinterpret_cast<const char*>(bytes);
    size_t left = size;
    for (size_t part = 0; part + 1 < count; ++part) {
        uint32_t length = 0;
        for (int shift = 0; shift < 32 && left > 0; shift += 8, ++cursor, --left)
            length |= uint32_t(uint8_t(*cursor)) << shift;
        size_t taken = length < left ? length : left;
        parts.emplace_back(cursor, taken);
        cursor += taken;
        left -= taken;
    }
    parts.emplace_back(cursor, left);
    return parts;
}

// The seed form of the same parts.
inline std::string joinParts(const std::vector<std::string>& parts)
{
    std::string joined;
    for (size_t part = 0; part < parts.size(); ++part) {
        if (part + 1 < parts.size())
            for (int shift = 0; shift < 32; shift += 8)
                joined += char((parts[part].size() >> shift) & 0xFF);
        joined += parts[part];
    }
    return joined;
}

// One file of a folder an input stands for; an empty part makes no file unless `whenEmpty`.
struct FilePart {
    std::string name;
    std::string_view bytes;
    bool whenEmpty;
};

// Makes `folder` (made when missing) hold exactly `parts`: whatever else the last input's reader
// left there goes first. False when a part could not be written.
inline bool holdFolder(const std::filesystem::path& folder, const std::vector<FilePart>& parts)
{
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
        std::filesystem::remove_all(entry.path(), ignored);
    for (const FilePart& part : parts) {
        if ((!part.bytes.empty() || part.whenEmpty)
            && !holdBytes((folder / part.name).string(), part.bytes.data(), part.bytes.size()))
            return false;
    }
    return true;
}
