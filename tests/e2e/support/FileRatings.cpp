/*
 * Collects ratings by name from picture files and from the grid in the same form, so that a
 * scenario can compare the two.
 */
#include "e2e/support/FileRatings.h"

#include "e2e/support/TestPicture.h"

namespace e2e {

namespace fs = std::filesystem;

Ratings ratingsInFiles(const fs::path& folder, const std::vector<std::string>& extensions)
{
    // Only the listed extensions are read, so "xmp" must be among them for sidecars to count.
    std::vector<std::string> arguments { "exiftool", "-q", "-j", "-XMP-xmp:Rating" };
    for (const std::string& extension : extensions) {
        arguments.push_back("-ext");
        arguments.push_back(extension);
    }
    arguments.push_back(folder.string());
    Ratings files, sidecars;
    for (const json& file : json::parse(fixtureToolOutput(arguments))) {
        fs::path path = file["SourceFile"].get<std::string>();
        (path.extension() == ".xmp" ? sidecars : files)[path.stem().string()] = file.value("Rating", 0);
    }
    // Applied last, so a sidecar wins in whatever order the files were listed: a.jpg with 3 and
    // a.xmp with 5 give a = 5.
    for (const auto& [name, rating] : sidecars)
        files[name] = rating;
    return files;
}

Ratings gridRatings(BrowserPanels& panels)
{
    json grid = panels.grid();
    Ratings shown;
    for (const json& item : grid.is_null() ? json::array() : grid["objects"])
        shown[item["name"].get<std::string>()] = item["rate"].get<int>();
    return shown;
}

std::string describe(const Ratings& ratings)
{
    std::string text;
    for (const auto& [name, rating] : ratings)
        text += name + "=" + std::to_string(rating) + " ";
    return text;
}

} // namespace e2e
