/*
 * Lets a control client switch the current catalogue and import files into it. Each handler works
 * on a catalogue it has retained under librariesLock and releases it when done. They return a null
 * JSON value on success and report a missing catalogue by throwing ControlError.
 */
#include "app/control/CatalogueActions.h"

#include "catalog/GetCurrentLibraryAutoRelease.h"
#include "catalog/MediaBrowserFile.h"
#include "catalog/MediaBrowserLibrary.h"
#include "platform/linux/control/ControlCommands.h"

namespace orvel {

namespace {

// Retained for the caller; a ControlError when no open catalogue has the name.
MediaBrowserLibrary* retainedCatalogueNamed(const std::string& name)
{
    MediaBrowserLibrary* found = nullptr;
    MediaBrowserLibrary::librariesLock.lock();
    for (MediaBrowserLibrary* catalogue : MediaBrowserLibrary::itsLibraries) {
        // When two open catalogues share a name, the first in the list is taken.
        if (catalogue->name().asCString() == name) {
            found = catalogue;
            found->retain();
            break;
        }
    }
    MediaBrowserLibrary::librariesLock.unlock();
    // Thrown after the unlock, because the lock is taken by hand and an exception would leave it
    // held.
    if (!found)
        throw ControlError("no catalogue \"" + name + "\"");
    return found;
}

nlohmann::json selectCatalogue(const nlohmann::json& request)
{
    MediaBrowserLibrary* catalogue = retainedCatalogueNamed(controlField<std::string>(request, "name"));
    MediaBrowserLibrary::setCurrentLibrary(catalogue);
    catalogue->release();
    return nullptr;
}

nlohmann::json importFiles(const nlohmann::json& request)
{
    // Read before the catalogue is retained, so a throw over a bad field leaves no reference
    // behind.
    auto paths = controlField<std::vector<std::string>>(request, "paths");
    MediaBrowserLibrary::librariesLock.lock();
    MediaBrowserLibrary* catalogue = MediaBrowserLibrary::itsCurrentLibrary;
    if (catalogue)
        catalogue->retain();
    MediaBrowserLibrary::librariesLock.unlock();
    if (!catalogue)
        throw ControlError("no current catalogue");
    std::vector<Object*> files;
    for (const std::string& path : paths) {
        auto* file = new MediaBrowserFile;
        // This reference keeps the file alive through importFiles and is dropped in the loop after
        // it.
        file->retain();
        file->setURL(String(path.c_str()), true);
        files.push_back(file);
    }
    catalogue->importFiles(files, catalogue->rootGroup(), 0, nullptr);
    for (Object* file : files)
        file->release();
    catalogue->release();
    return nullptr;
}

} // namespace

void CatalogueActions::add()
{
    ControlCommands::add("selectCatalogue", selectCatalogue);
    ControlCommands::add("importFiles", importFiles);
}

} // namespace orvel
