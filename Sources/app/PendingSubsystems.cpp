#include "app/PendingSubsystems.h"

namespace orvel {

void DirectoryWatcher::init() { }
void DirectoryWatcher::cleanup() { }

void RawImageService::disableExt(String) { }

} // namespace orvel
