#include "platform/linux/TIFFHandle.h"

#include <tiffio.h>

#include <cstdarg>
#include <cstdio>

namespace orvel {

namespace {

int keepError(TIFF*, void* data, const char* module, const char* format, va_list arguments)
{
    auto* message = static_cast<std::string*>(data);
    if (message->empty()) {
        char text[512];
        std::vsnprintf(text, sizeof text, format, arguments);
        *message = module ? std::string(module) + ": " + text : text;
    }
    return 1;
}

int ignoreWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

// libtiff prints what no handler takes to the terminal: FreeImage's TIFF reads, which ask for
// EXIF tags a plain TIFF never registered, wrote a hundred lines a picture. FreeImage reports
// its failures itself, and our own handles keep their errors.
const bool libraryPrintsNothing = [] {
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
    return true;
}();

} // namespace

void TIFFHandleCloser::operator()(TIFF* file) const { TIFFClose(file); }

TIFFHandle openTIFFHandle(const std::string& path, std::string& message)
{
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(options, keepError, &message);
    TIFFOpenOptionsSetWarningHandlerExtR(options, ignoreWarning, nullptr);
    TIFFHandle file(TIFFOpenExt(path.c_str(), "rm", options));
    TIFFOpenOptionsFree(options);
    return file;
}

} // namespace orvel
