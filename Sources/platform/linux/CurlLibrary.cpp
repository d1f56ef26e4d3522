#include "platform/linux/CurlLibrary.h"

#include <dlfcn.h>

namespace orvel {

namespace {

// The library's name has kept this version through every libcurl 7 and 8.
constexpr const char* libraryName = "libcurl.so.4";

} // namespace

const CurlLibrary& CurlLibrary::loadedOnce()
{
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
    void* handle = dlopen(libraryName, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        m_problem = std::string("libcurl (") + libraryName + ") cannot be loaded" + (why ? std::string(": ") + why : "");
        return false;
    }
    bool complete = true;
#define ORVEL_CURL_FIND(name)                                                                                           \
    name = reinterpret_cast<decltype(name)>(dlsym(handle, #name));                                                     \
    if (!name && complete) {                                                                                           \
        m_problem = std::string("libcurl lacks ") + #name;                                                             \
        complete = false;                                                                                              \
    }
    ORVEL_CURL_FUNCTIONS(ORVEL_CURL_FIND)
#undef ORVEL_CURL_FIND
    // Once, before any other call, as libcurl asks; the library then stays for the whole run.
    if (!complete)
        return false;
    if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        m_problem = "libcurl cannot be initialised";
        return false;
    }
    return true;
}

} // namespace orvel
