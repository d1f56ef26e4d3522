#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace e2e {

// A small PNG made by ImageMagick, a file the program catalogues.
void makeTestPicture(const std::filesystem::path&);

// `count` copies of four 12-megapixel JPEGs made by ImageMagick, pictureN.jpg in `folder`, each
// under its own name (the four sources are kept beside the folder, in "sources").
std::vector<std::filesystem::path> makeLargeJPEGs(const std::filesystem::path& folder, int count);

// The exiftool arguments that give a JPEG a Sony camera's maker note holding one rating,
// Rating (0x2002) = 0; the note's bytes are kept in `note`.
std::vector<std::string> sonyMakerNoteRating(const std::filesystem::path& note);

// Runs a Debian tool that makes a fixture (convert, exiftool...); a ProgramFailure when it
// does not end with status 0.
void runFixtureTool(std::vector<std::string> arguments);

// What such a tool writes to its standard output (exiftool reading a file back...).
std::string fixtureToolOutput(std::vector<std::string> arguments);

} // namespace e2e
