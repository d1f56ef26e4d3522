#pragma once

// Without the type checks, curl.h's functions are plain names that a member may carry.
#ifndef CURL_DISABLE_TYPECHECK
#define CURL_DISABLE_TYPECHECK
#endif
#include <curl/curl.h>

#include <string>

namespace orvel {

// libcurl's functions that the web requests and the address parser call, taken from the
// library at the first of them: linked into the program, libcurl and the 25-odd libraries
// it brings (TLS, Kerberos, LDAP, SSH) were loaded and relocated at every start, for the
// few runs that ask the network anything.
//
// `get()` is null when the library cannot be loaded; `loadProblem()` then tells why, and
// the caller fails as when libcurl refuses a request.
//
//     const CurlLibrary* curl = CurlLibrary::get();
//     CURL* request = curl ? curl->curl_easy_init() : nullptr;
class CurlLibrary {
public:
    // Loaded and initialised on the first call, on whichever thread makes it.
    static const CurlLibrary* get();
    // Empty once the library is loaded; why it is not otherwise.
    static const std::string& loadProblem();

#define ORVEL_CURL_FUNCTIONS(X)                                                                                         \
    X(curl_global_init) X(curl_easy_init) X(curl_easy_setopt) X(curl_easy_getinfo) X(curl_easy_perform)                 \
    X(curl_easy_cleanup) X(curl_easy_escape) X(curl_free) X(curl_slist_append) X(curl_slist_free_all) X(curl_url)       \
    X(curl_url_set) X(curl_url_get) X(curl_url_cleanup)

#define ORVEL_CURL_POINTER(name) decltype(&::name) name { nullptr };
    ORVEL_CURL_FUNCTIONS(ORVEL_CURL_POINTER)
#undef ORVEL_CURL_POINTER

private:
    CurlLibrary() = default;
    static const CurlLibrary& loadedOnce();
    bool load();

    bool m_loaded { false };
    std::string m_problem;
};

} // namespace orvel
