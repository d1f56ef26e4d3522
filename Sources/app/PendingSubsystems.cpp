#include "app/PendingSubsystems.h"

namespace orvel {

void ImageTagNames::init() { }

void DirectoryWatcher::init() { }
void DirectoryWatcher::cleanup() { }

void WorkspaceManager::init() { }
void WorkspaceManager::cleanup() { }

void MediaBrowserLibrary::init() { }
void MediaBrowserLibrary::cleanup() { }

void MBHTMLModel::init() { }
void MBHTMLModel::cleanup() { }

void RawImageService::disableExt(String) { }

// Weak, so that the caches' own definitions take their place as soon as they are linked.
__attribute__((weak)) void InitCaptionToCanvasCache() { }
__attribute__((weak)) void InitShapeToCanvasCache() { }
__attribute__((weak)) void CleanupCaptionToCanvasCache() { }
__attribute__((weak)) void CleanupShapeToCanvasCache() { }

} // namespace orvel
