#pragma once

#include <cstddef>
#include <string>

namespace orvel {

// The 16 bytes of the MD5 digest of `size` bytes: what file formats use to tell whether a
// block still matches another, not a guard against tampering.
std::string md5Digest(const void* bytes, size_t size);

} // namespace orvel
