#pragma once

#include <map>
#include <set>
#include <string>

namespace e2e {

// The tags whose values differ between two readings of a file, those present in one only included.
std::set<std::string> changedTags(
    const std::map<std::string, std::string>& before, const std::map<std::string, std::string>& after);

} // namespace e2e
