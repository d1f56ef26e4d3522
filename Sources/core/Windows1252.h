#pragma once

#include <cstddef>
#include <string>

namespace orvel {

// The 8-bit text of older programs, which write Windows code page 1252 (Latin-1 with printable
// characters in 0x80..0x9F) where they mean Latin-1. The five bytes that page leaves undefined
// keep their Latin-1 meaning (C1 controls), so no byte is lost.
std::string windows1252ToUTF8(const char* bytes, size_t size);

// The bytes as they stand when they are well-formed UTF-8, else read as Windows-1252: the
// reading of a text whose encoding is not declared.
std::string undeclaredTextAsUTF8(const char* bytes, size_t size);

} // namespace orvel
