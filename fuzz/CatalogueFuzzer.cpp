// Catalogue files of every version, their dictionary form and the XML text of an imported
// catalogue, loaded from a file as the program opens a catalogue, then changed, saved and
// opened again.
#include "FuzzInputFile.h"
#include "FuzzUnheldObjects.h"

#include "catalog/MediaBrowserFile.h"
#include "catalog/MediaBrowserLibrary.h"
#include "core/Object.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

using namespace orvel;

namespace {

const FuzzInputFile& input()
{
    static const FuzzInputFile file("Fuzz.tyd");
    return file;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::string folder = std::filesystem::path(input().path()).parent_path();
    setenv("HOME", folder.c_str(), 1);
    setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
    MediaBrowserLibrary::setLibrariesPath(String(folder.c_str()));
    Object::init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    if (!input().hold(bytes, size))
        return 0;
    auto* catalogue = new MediaBrowserLibrary;
    catalogue->setName(String("Fuzz"));
    catalogue->retain();
    bool loaded = catalogue->load(String(input().path().c_str()), String());
    // The user changes the catalogue and it is saved over its file, as the program does at
    // quit; what a save wrote must open again.
    catalogue->setLoadState(LibraryLoaded);
    catalogue->lock(true);
    if (!catalogue->items().empty())
        catalogue->items().begin()->second->rate = 5;
    catalogue->userFieldNames()[1] = String("Changed");
    catalogue->unlock(true);
    catalogue->setDirty();
    if (catalogue->save() && loaded) {
        auto* reopened = new MediaBrowserLibrary;
        reopened->setName(String("Fuzz"));
        reopened->retain();
        if (!reopened->load(String(input().path().c_str()), String()))
            __builtin_trap();
        reopened->terminate();
        reopened->release();
    }
    // A damaged file is kept beside as a copy; the next input must not find it.
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(input().path()).parent_path(), ignored))
        if (entry.path().filename() != "Fuzz.tyd" && entry.is_regular_file())
            std::filesystem::remove(entry.path(), ignored);
    catalogue->terminate();
    catalogue->release();
    MediaBrowserLibrary::terminateAll();
    // The program shows the user what went wrong and so takes the reports; they pile up otherwise.
    MediaBrowserLibrary::takeProblemReports();
    deleteUnheldObjects(bytes, size);
    return 0;
}
