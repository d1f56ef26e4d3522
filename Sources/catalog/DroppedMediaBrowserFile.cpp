// Files dropped on a window from other programs arrive as catalogue files. Installed when the
// libraries load.

#include "catalog/MediaBrowserFile.h"
#include "platform/linux/DroppedFiles.h"

namespace orvel {

namespace {

Object* droppedMediaBrowserFile(const String& path)
{
    auto* file = new MediaBrowserFile;
    file->retain();
    file->setURL(path, true);
    return file;
}

const bool installed = [] {
    installDroppedFileFactory(droppedMediaBrowserFile);
    return true;
}();

} // namespace

} // namespace orvel
