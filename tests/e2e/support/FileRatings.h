#pragma once

#include "e2e/support/BrowserPanels.h"

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace e2e {

// Ratings by the name the grid shows for a file: its name without its extension.
using Ratings = std::map<std::string, int>;

// The XMP rating each file of the folder with one of the extensions holds, read by exiftool: a
// sidecar's (".xmp", when listed) in place of its picture's; 0 for a file that holds none.
Ratings ratingsInFiles(const std::filesystem::path& folder, const std::vector<std::string>& extensions);
// The stars the grid shows, by item name.
Ratings gridRatings(BrowserPanels& panels);
// "name=rating " for each, for a failure's message.
std::string describe(const Ratings& ratings);

} // namespace e2e
