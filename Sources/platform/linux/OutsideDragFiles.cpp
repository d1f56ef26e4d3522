/*
 * Holds two installable callbacks that give the file paths and the picture for dragged objects;
 * until one is installed, its query answers an empty list or null.
 */
#include "platform/linux/OutsideDragFiles.h"

#include <atomic>

namespace orvel {

namespace {

std::atomic<OutsideDragFilePaths> installed { nullptr };
std::atomic<OutsideDragPicture> installedPicture { nullptr };

} // namespace

void installOutsideDragFilePaths(OutsideDragFilePaths paths)
{
    installed.store(paths);
}

std::vector<String> outsideDragFilePaths(const std::vector<Object*>& objects)
{
    // Loaded once, so the pointer tested is the one called, even if another is installed
    // meanwhile.
    OutsideDragFilePaths paths = installed.load();
    return paths ? paths(objects) : std::vector<String> {};
}

void installOutsideDragPicture(OutsideDragPicture picture)
{
    installedPicture.store(picture);
}

Canvas* outsideDragPicture(const std::vector<Object*>& objects)
{
    OutsideDragPicture picture = installedPicture.load();
    return picture ? picture(objects) : nullptr;
}

} // namespace orvel
