#pragma once

#include <filesystem>

namespace e2e {

// A small PNG made by ImageMagick, a file the program catalogues.
void makeTestPicture(const std::filesystem::path&);

} // namespace e2e
