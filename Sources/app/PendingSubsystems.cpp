#include "app/PendingSubsystems.h"

namespace orvel {

void DirectoryWatcher::init() { }
void DirectoryWatcher::cleanup() { }

void WorkspaceManager::init() { }
void WorkspaceManager::cleanup() { }

void MediaBrowserLibrary::init() { }
void MediaBrowserLibrary::cleanup() { }

void MBHTMLModel::init() { }
void MBHTMLModel::cleanup() { }

void RawImageService::disableExt(String) { }

} // namespace orvel
