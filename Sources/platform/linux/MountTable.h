#pragma once

#include <istream>
#include <string>
#include <vector>

namespace orvel {

// Mount points as the system lists them, in file system bytes.
namespace MountTable {

// The mount points of a table in the form of /proc/self/mountinfo (fifth field), unescaped.
std::vector<std::string> mountInfoPoints(std::istream& table);
// The mount points of a table in the form of /etc/fstab (second field), swap left out.
std::vector<std::string> fstabPoints(std::istream& table);

// What the process has mounted now; empty when the table cannot be read.
std::vector<std::string> currentPoints(const std::string& mountInfoPath = "/proc/self/mountinfo");

// The deepest of `points` that holds the absolute `path`, whole components only ("/mnt/a"
// holds "/mnt/a/b", not "/mnt/ab"); empty when none does.
std::string nearestPoint(const std::vector<std::string>& points, const std::string& path);

} // namespace MountTable

} // namespace orvel
