/*
 * Runs exiftool once over a list of files, turns its JSON answer into one tag map for each file,
 * and picks single words out of such maps. The public readers differ only in the options they hand
 * to one shared helper, and the reader for one file takes the first result of the reader for many.
 * Values stay JSON text in the maps, so wordsOf parses them again.
 */
#include "e2e/support/FileTags.h"

#include "e2e/support/ProgramUnderTest.h"
#include "e2e/support/TestPicture.h"

namespace e2e {

namespace {

std::vector<FileTagValues> readTags(const std::vector<std::filesystem::path>& files, std::vector<std::string> command)
{
    for (const auto& file : files)
        command.push_back(file.string());
    json parsed = json::parse(fixtureToolOutput(command));
    std::map<std::string, FileTagValues> bySource;
    for (const json& read : parsed) {
        FileTagValues tags;
        for (auto& [key, value] : read.items())
            if (!key.starts_with("System:") && key != "File:CurrentIPTCDigest" && key != "SourceFile")
                tags[key] = value.dump();
        // Keyed by path, so the results below follow the order asked for; a path the answer does
        // not name gives an empty map.
        bySource[read.at("SourceFile").get<std::string>()] = tags;
    }
    std::vector<FileTagValues> result;
    for (const auto& file : files)
        result.push_back(bySource[file.string()]);
    return result;
}

} // namespace

std::vector<FileTagValues> readFileTags(const std::vector<std::filesystem::path>& files)
{
    return readTags(files, { "exiftool", "-j", "-a", "-G1" });
}

std::vector<FileTagValues> readFileTagStructures(const std::vector<std::filesystem::path>& files)
{
    return readTags(files, { "exiftool", "-j", "-a", "-G1", "-struct" });
}

std::set<std::string> wordsOf(const FileTagValues& tags, const std::string& tag)
{
    auto found = tags.find(tag);
    if (found == tags.end())
        return {};
    // One word is a JSON string, several are an array: "a" gives { a }, and ["a","b","a"] gives {
    // a, b }.
    json value = json::parse(found->second);
    if (value.is_string())
        return { value.get<std::string>() };
    std::set<std::string> words;
    for (const json& word : value)
        words.insert(word.get<std::string>());
    return words;
}

FileTagValues readFileTags(const std::filesystem::path& file) { return readFileTags(std::vector<std::filesystem::path> { file }).at(0); }

} // namespace e2e
