#include "platform/linux/OutsideDragFiles.h"

#include <atomic>

namespace orvel {

namespace {

std::atomic<OutsideDragFilePaths> installed { nullptr };

} // namespace

void installOutsideDragFilePaths(OutsideDragFilePaths paths)
{
    installed.store(paths);
}

std::vector<String> outsideDragFilePaths(const std::vector<Object*>& objects)
{
    OutsideDragFilePaths paths = installed.load();
    return paths ? paths(objects) : std::vector<String> {};
}

} // namespace orvel
