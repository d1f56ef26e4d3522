/*
 * Opens libcurl at run time and fills the function pointers from it; callers get the finished
 * object or the reason there is none.
 */
#include "platform/linux/CurlLibrary.h"

#include "platform/linux/LoadedLibraries.h"

#include <dlfcn.h>

namespace orvel {

const CurlLibrary& CurlLibrary::loadedOnce()
{
    // The initialiser runs once even when threads race to it, and a failed load is remembered, not
    // retried.
    static const CurlLibrary library = [] {
        CurlLibrary loading;
        loading.m_loaded = loading.load();
        return loading;
    }();
    return library;
}

const CurlLibrary* CurlLibrary::get()
{
    const CurlLibrary& library = loadedOnce();
    return library.m_loaded ? &library : nullptr;
}

const std::string& CurlLibrary::loadProblem() { return loadedOnce().m_problem; }

bool CurlLibrary::load()
{
    // The library's name has kept this version through every libcurl 7 and 8.
    LoadedLibraries library("curl", { "libcurl.so.4" }, RTLD_NOW | RTLD_LOCAL);
    bool complete = library.opened();
// `take` stands before `&&`, so every function is still looked up after one is missing.
#define ORVEL_CURL_FIND(name) complete = library.take(name, #name) && complete;
    ORVEL_CURL_FUNCTIONS(ORVEL_CURL_FIND)
#undef ORVEL_CURL_FIND
    m_problem = library.problem();
    if (!complete)
        return false;
    // Once, before any other call, as libcurl asks.
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        m_problem = "libcurl cannot be initialised";
        return false;
    }
    return true;
}

} // namespace orvel
