#pragma once

#include <zip.h>

#include <string>

namespace orvel {

// libzip's functions that read an entry of an archive, taken from the library at the first
// archive opened: linked into the program, libzip and the crypto library it brings (with more
// relocations than any other library of the start) were loaded at every start, for the few
// runs that open a zipped document.
//
// `get()` is null when the library cannot be loaded; `loadProblem()` then tells why.
class ZipLibrary {
public:
    // Loaded on the first call, on whichever thread makes it.
    static const ZipLibrary* get();
    // Empty once the library is loaded; why it is not otherwise.
    static const std::string& loadProblem();

#define ORVEL_ZIP_FUNCTIONS(X) X(zip_open) X(zip_fopen) X(zip_fread) X(zip_fclose) X(zip_discard)

#define ORVEL_ZIP_POINTER(name) decltype(&::name) name { nullptr };
    ORVEL_ZIP_FUNCTIONS(ORVEL_ZIP_POINTER)
#undef ORVEL_ZIP_POINTER

private:
    ZipLibrary() = default;
    static const ZipLibrary& loadedOnce();
    bool load();

    bool m_loaded { false };
    std::string m_problem;
};

} // namespace orvel
