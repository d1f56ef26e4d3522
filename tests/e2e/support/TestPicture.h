#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace e2e {

// A small PNG made by ImageMagick, a file the program catalogues.
void makeTestPicture(const std::filesystem::path&);

// Runs a Debian tool that makes a fixture (convert, exiftool...); a ProgramFailure when it
// does not end with status 0.
void runFixtureTool(std::vector<std::string> arguments);

// What such a tool writes to its standard output (exiftool reading a file back...).
std::string fixtureToolOutput(std::vector<std::string> arguments);

} // namespace e2e
