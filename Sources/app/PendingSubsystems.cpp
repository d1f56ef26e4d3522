#include "app/PendingSubsystems.h"

namespace orvel {

void ImageTagNames::init() { }

void WorkspaceManager::init() { }
void WorkspaceManager::cleanup() { }

void MBHTMLModel::init() { }
void MBHTMLModel::cleanup() { }

void RawImageService::disableExt(String) { }

} // namespace orvel
