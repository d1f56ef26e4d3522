/*
 * Holds one process-wide factory and calls it to turn a dropped file's path into an object.
 */
#include "platform/linux/DroppedFiles.h"

#include <atomic>

namespace orvel {

namespace {

std::atomic<DroppedFileFactory> installedFactory { nullptr };

} // namespace

void installDroppedFileFactory(DroppedFileFactory factory)
{
    installedFactory = factory;
}

Object* objectForDroppedFile(const String& path)
{
    // Loaded once, so the null test and the call use the same pointer.
    DroppedFileFactory factory = installedFactory.load();
    return factory ? factory(path) : nullptr;
}

} // namespace orvel
