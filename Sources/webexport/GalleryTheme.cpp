/*
 * Finds the theme folder on disk and loads its pictures, turning to the drawn ones only when there
 * is no pictures folder.
 */
#include "webexport/GalleryTheme.h"

#include "media/MediaServer.h"
#include "platform/linux/DataFolders.h"
#include "platform/linux/File.h"
#include "render/Canvas.h"

namespace orvel {

namespace {

String folderOf(const String& path)
{
    // Cuts off the last component and keeps the separator before it: "/opt/app/bin/prog" gives
    // "/opt/app/bin/".
    return path.subString(0, path.length() - path.lastPathComponent().length());
}

String themeFolderIn(String folder)
{
    folder.appendPathComponent("HTML Models");
    folder.appendPathComponent("Gallery");
    return folder;
}

} // namespace

String GalleryTheme::installedFolder()
{
    String program = applicationPath();
    if (program.isEmpty())
        return String();
    // A theme beside the program wins over the installed one.
    String beside = themeFolderIn(folderOf(program));
    if (File::dirExists(beside))
        return beside;
    String installed = themeFolderIn(installedDataPath(program));
    return File::dirExists(installed) ? installed : String();
}

Canvas* GalleryTheme::picture(const String& imagesFolder, const String& name)
{
    // A theme folder of pictures is a whole theme: what it lacks stays missing.
    if (imagesFolder.isEmpty() || !File::dirExists(imagesFolder))
        return drawPicture(name);
    String path(imagesFolder);
    path.appendPathComponent(name);
    MediaServer* server = MediaServer::existingServer();
    // Without a media server nothing can be loaded, and the caller gets null just as for a missing
    // file.
    return server && File::exists(path) ? server->createCanvasFromURL(path) : nullptr;
}

} // namespace orvel
