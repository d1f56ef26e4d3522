/*
 * Brings 8-bit text of an undeclared encoding to UTF-8, by checking for well-formed UTF-8 first
 * and mapping each byte through code page 1252 otherwise.
 */
#include "core/Windows1252.h"

#include "core/UTF8.h"

#include <cstdint>

namespace orvel {

namespace {

// Code points of 0x80..0x9F; the undefined bytes stand for themselves.
constexpr uint16_t upperControls[32] = { 0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6,
    0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013,
    0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178 };

// 0x80 gives 0x20AC by the table, while 0xE9 lies past it and is its own code point.
uint32_t codePoint(unsigned char byte) { return byte >= 0x80 && byte < 0xA0 ? upperControls[byte - 0x80] : byte; }

} // namespace

std::string windows1252ToUTF8(const char* bytes, size_t size)
{
    std::string text;
    text.reserve(size);
    for (size_t i = 0; i < size; ++i) {
        auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte < 0x80) {
            text.push_back(char(byte));
            continue;
        }
        char encoded[6];
        text.append(encoded, size_t(UTF8FromUCS4(codePoint(byte), encoded)));
    }
    return text;
}

std::string undeclaredTextAsUTF8(const char* bytes, size_t size)
{
    // The check has to come first: any bytes at all can be read as Windows-1252, so that reading
    // can't fail.
    if (isWellFormedUTF8(bytes, size))
        return std::string(bytes, size);
    return windows1252ToUTF8(bytes, size);
}

} // namespace orvel
