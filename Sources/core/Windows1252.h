#pragma once

#include <cstddef>
#include <string>

namespace orvel {

// The 8-bit text of older programs, which write Windows code page 1252 (Latin-1 with printable
// characters in 0x80..0x9F) where they mean Latin-1. The five bytes that page leaves undefined
// keep their Latin-1 meaning (C1 controls), so no byte is lost.
std::string windows1252ToUTF8(const char* bytes, size_t size);

// The UTF-8 text in Windows-1252, each character its one byte there (the five undefined bytes
// standing for the Latin-1 controls, as above); false when the text is not well-formed UTF-8 or
// holds a character the page has no byte for.
bool utf8ToWindows1252(const std::string& text, std::string& bytes);

// The bytes as they stand when they are well-formed UTF-8, else read as Windows-1252: the
// reading of a text whose encoding is not declared.
std::string undeclaredTextAsUTF8(const char* bytes, size_t size);

} // namespace orvel
