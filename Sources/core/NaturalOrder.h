#pragma once

// The pieces of the natural order of names shared by String's comparison and the sort keys
// (NaturalSort.h), which must agree unit for unit.

#include <array>
#include <cstdint>

namespace orvel::naturalorder {

inline bool isDigit(uint16_t unit) { return unsigned(unit - '0') < 10; }

// Only ASCII letters and the lower-case Latin-1 letters fold; capitals with accents stay
// themselves, so 'é' matches 'E' but 'É' does not.
constexpr std::array<uint16_t, 256> makeFoldTable()
{
    std::array<uint16_t, 256> table {};
    for (int unit = 0; unit < 256; ++unit)
        table[unit] = uint16_t(unit);
    for (int unit = 'a'; unit <= 'z'; ++unit)
        table[unit] = uint16_t(unit - 'a' + 'A');
    auto fold = [&](int first, int last, char to) {
        for (int unit = first; unit <= last; ++unit)
            table[unit] = uint16_t(to);
    };
    fold(0xE0, 0xE5, 'A');
    fold(0xE7, 0xE7, 'C');
    fold(0xE8, 0xEB, 'E');
    fold(0xEC, 0xEF, 'I');
    fold(0xF0, 0xF0, 'O');
    fold(0xF1, 0xF1, 'N');
    fold(0xF2, 0xF6, 'O');
    fold(0xF9, 0xFC, 'U');
    fold(0xFD, 0xFD, 'Y');
    fold(0xFF, 0xFF, 'Y');
    return table;
}

inline constexpr std::array<uint16_t, 256> foldTable = makeFoldTable();

inline uint16_t fold(uint16_t unit) { return unit < 256 ? foldTable[unit] : unit; }

// The key of the natural order at `index`, which moves past it: the value of a run of digits
// (32-bit, wrapping as it always has) or the folded unit.
inline int32_t naturalKey(const uint16_t* units, int length, int& index)
{
    uint16_t unit = units[index++];
    if (!isDigit(unit))
        return fold(unit);
    uint32_t value = unit - '0';
    while (index < length && isDigit(units[index]))
        value = value * 10 + uint32_t(units[index++] - '0');
    return int32_t(value);
}

} // namespace orvel::naturalorder
