#pragma once

// The hexadecimal digits that the text escapes and the binary data's text form both read and
// write.

#include <cstdint>

namespace orvel {

// The value of one hexadecimal digit of either case; -1 for any other unit.
constexpr int hexDigitValue(uint16_t unit)
{
    if (unit >= '0' && unit <= '9')
        return unit - '0';
    if (unit >= 'a' && unit <= 'f')
        return unit - 'a' + 10;
    if (unit >= 'A' && unit <= 'F')
        return unit - 'A' + 10;
    return -1;
}

// The lower-case hexadecimal digit of the low four bits of `value`.
constexpr char hexDigitCharacter(unsigned value)
{
    return "0123456789abcdef"[value & 0xF];
}

} // namespace orvel
