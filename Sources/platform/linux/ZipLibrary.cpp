/*
 * Loads libzip on first use and keeps the outcome, good or bad, for the rest of the run. The
 * static's initialisation lets one thread load while others wait.
 */
#include "platform/linux/ZipLibrary.h"

#include "platform/linux/LoadedLibraries.h"

#include <dlfcn.h>

namespace orvel {

const ZipLibrary& ZipLibrary::loadedOnce()
{
    static const ZipLibrary library = [] {
        ZipLibrary loading;
        loading.m_loaded = loading.load();
        return loading;
    }();
    return library;
}

const ZipLibrary* ZipLibrary::get()
{
    const ZipLibrary& library = loadedOnce();
    return library.m_loaded ? &library : nullptr;
}

const std::string& ZipLibrary::loadProblem() { return loadedOnce().m_problem; }

bool ZipLibrary::load()
{
    LoadedLibraries library("libzip", { "libzip.so.4" }, RTLD_NOW | RTLD_LOCAL);
    bool complete = library.opened();
// `take` stands left of `&&`, so each function is looked up even after one was missing.
#define ORVEL_ZIP_FIND(name) complete = library.take(name, #name) && complete;
    ORVEL_ZIP_FUNCTIONS(ORVEL_ZIP_FIND)
#undef ORVEL_ZIP_FIND
    m_problem = library.problem();
    return complete;
}

} // namespace orvel
