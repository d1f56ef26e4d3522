#pragma once

#include "core/String.h"

#include <vector>

namespace orvel {

// A service's crash-journal action around the loads of one worker: the prefix and the index.
String journalActionName(const char* prefix, int workerIndex);

// Closes the journal actions of workers 0 to workerCount - 1 that the previous run left open,
// hands each file they name to the media server's list for the import-error dialog, and
// answers those files. Actions that finished, or never existed, are left alone.
std::vector<String> reportUnfinishedLoads(const char* prefix, int workerCount);

} // namespace orvel
