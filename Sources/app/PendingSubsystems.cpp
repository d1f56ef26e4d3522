#include "app/PendingSubsystems.h"

namespace orvel {

void DirectoryWatcher::init() { }
void DirectoryWatcher::cleanup() { }

} // namespace orvel
