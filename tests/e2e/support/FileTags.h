#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace e2e {

// A file's tags as exiftool reads them, by group ("IPTC:Keywords"), each value as JSON text:
// every tag but the file system's and the digests that follow every edit.
using FileTagValues = std::map<std::string, std::string>;

FileTagValues readFileTags(const std::filesystem::path& file);
// The same for many files with one run of exiftool, in the order given.
std::vector<FileTagValues> readFileTags(const std::vector<std::filesystem::path>& files);

// The tags whose values differ between two readings of a file, those present in one only included.
std::set<std::string> changedTags(
    const std::map<std::string, std::string>& before, const std::map<std::string, std::string>& after);

} // namespace e2e
