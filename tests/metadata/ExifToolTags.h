#pragma once

// Running the tools that make and read fixtures, and the tags exiftool reads from a file.

#include "ExifToolSession.h"
#include "support/TagChanges.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

inline std::string output(const std::string& command)
{
    std::string text;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return text;
    char buffer[4096];
    size_t count;
    while ((count = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        text.append(buffer, count);
    pclose(pipe);
    return text;
}

inline void run(const std::string& command)
{
    ASSERT_EQ(std::system((command + " >/dev/null 2>&1").c_str()), 0) << command;
}

// Every tag exiftool reads, by group and name, as JSON text; the file system's own left out.
inline std::map<std::string, std::string> tagsOf(const std::filesystem::path& path)
{
    auto parsed = nlohmann::json::parse(ExifToolSession::shared().run({ "-j", "-a", "-G1", "-struct", path.string() }));
    std::map<std::string, std::string> tags;
    for (auto& [key, value] : parsed.at(0).items()) {
        if (key == "SourceFile" || key.rfind("System:", 0) == 0 || key == "ExifTool:ExifToolVersion"
            || key == "File:CurrentIPTCDigest")
            continue;
        tags[key] = value.dump();
    }
    return tags;
}

// The tags written into the file in place, as `exiftool -overwrite_original OPTIONS FILE` does.
inline void writeTags(const std::filesystem::path& path, const std::vector<std::string>& options)
{
    std::vector<std::string> arguments { "-overwrite_original" };
    arguments.insert(arguments.end(), options.begin(), options.end());
    arguments.push_back(path.string());
    std::string said = ExifToolSession::shared().run(arguments);
    ASSERT_NE(said.find("1 image files updated"), std::string::npos) << path << ": " << said;
}
