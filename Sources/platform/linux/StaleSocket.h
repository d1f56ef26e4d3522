#pragma once

#include <string>

namespace orvel {

// Clears the way for a Unix socket to be bound at `path`: a socket left there by an earlier
// run is removed; anything else (a file, a link, a folder) is left alone and the way stays
// blocked. True when nothing is in the way any more; false with the reason in `reason`.
bool removeStaleSocket(const std::string& path, std::string& reason);

} // namespace orvel
