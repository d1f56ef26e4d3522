/*
 * Keeps a constant table of library names with their licences and publishes it as a read-only
 * span, so a reader can walk it without knowing its length.
 */
#include "app/LinkedLibraries.h"

namespace orvel {

namespace {

// Keep in step with the libraries the CMake files link.
constexpr LinkedLibrary libraries[] = {
    { "SDL 2", "zlib/libpng and zlib-libpng-like-permissive" },
    { "GTK 3", "LGPL-2+ and LGPL-2.1+ and Expat" },
    { "GLib, GIO", "LGPL-2+ and LGPL-2.1+ and FSFULLR and CC0-1.0 and others" },
    { "GDK-PixBuf", "LGPL-2+ and LGPL-2.1+ and CC0-1.0" },
    { "Xlib", "MIT (X.Org)" },
    { "FreeType", "FTL" },
    { "Fontconfig", "MIT-style (Keith Packard)" },
    { "ICU", "MIT" },
    { "zlib", "Zlib" },
    { "libcurl", "curl" },
    { "FreeImage", "GPL-2.0 or GPL-3.0 or FIPL-1.0" },
    { "LibRaw", "LGPL-2.1 or CDDL-1.0" },
    { "libjpeg-turbo", "BSD-BY-LC-NE and Zlib" },
    { "libpng", "libpng" },
    { "LibTIFF", "libtiff (BSD-like)" },
    { "Exempi", "BSD-like (Adobe XMP Toolkit)" },
    { "FFmpeg (libavformat, libavcodec, libavutil, libswscale, libswresample)", "LGPL-2.1+" },
    { "libzip", "BSD-3-clause" },
};

} // namespace

// The span copies nothing and takes its length from the array, so a new row needs no other change.
// The header's extern declaration gives this const object external linkage; without it the name
// would be local to this file.
const std::span<const LinkedLibrary> linkedLibraries { libraries };

} // namespace orvel
