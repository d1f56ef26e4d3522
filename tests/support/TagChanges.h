#pragma once

#include <map>
#include <set>
#include <string>

// The tags whose values differ between two readings of a file ("group:name" to value), those
// present in one reading only included.
inline std::set<std::string> changedTags(
    const std::map<std::string, std::string>& before, const std::map<std::string, std::string>& after)
{
    std::set<std::string> changed;
    for (const auto& [key, value] : before)
        if (!after.count(key) || after.at(key) != value)
            changed.insert(key);
    for (const auto& [key, value] : after)
        if (!before.count(key))
            changed.insert(key);
    return changed;
}
