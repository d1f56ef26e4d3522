#pragma once

#include "support/TagChanges.h"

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
// The same with each XMP structure and list read whole, a list of one item as a list.
std::vector<FileTagValues> readFileTagStructures(const std::vector<std::filesystem::path>& files);

// The words of a keyword tag as exiftool gives it (one word, or a list); none when absent.
std::set<std::string> wordsOf(const FileTagValues& tags, const std::string& tag);

using ::changedTags;

} // namespace e2e
