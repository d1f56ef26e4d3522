#pragma once

#include <memory>
#include <string>

// libtiff's handle.
struct tiff;

namespace orvel {

// A TIFF file opened for reading through libtiff, read rather than mapped (a file cut while
// mapped would end the process), its first error kept in `message` for the caller (the
// library's default prints it) and its warnings left out. Null when libtiff does not take it.
struct TIFFHandleCloser {
    void operator()(::tiff* file) const;
};
using TIFFHandle = std::unique_ptr<::tiff, TIFFHandleCloser>;

// `message` must outlive the handle.
TIFFHandle openTIFFHandle(const std::string& path, std::string& message);

} // namespace orvel
