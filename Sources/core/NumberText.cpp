/*
 * Turns numbers into text and back without consulting the process locale: std::to_chars writes
 * them, parseInteger64() reads digits by hand, and parseDouble() hands strtod_l a "C" locale made
 * on first use. parseInteger32() only narrows what parseInteger64() returns.
 */
#include "core/NumberText.h"

#include <charconv>
#include <cstdlib>
#include <limits>
#include <locale.h>

namespace orvel {

namespace {

// The white space of isspace in the "C" locale; the range runs from tab to carriage return.
bool isCSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

std::string_view skipSpace(std::string_view text)
{
    size_t start = 0;
    while (start < text.size() && isCSpace(text[start]))
        ++start;
    return text.substr(start);
}

locale_t cLocale()
{
    // Never freed: number parsing may run while the process exits.
    static locale_t locale = newlocale(LC_ALL_MASK, "C", nullptr);
    return locale;
}

} // namespace

std::string formatFixed15(double value)
{
    // The largest double has 309 integer digits.
    char buffer[400];
    // At most 326 characters with sign, point and decimals. to_chars adds no terminator, so the
    // string ends at result.ptr.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 15);
    return std::string(buffer, result.ptr);
}

std::string formatInteger(long long value)
{
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

long long parseInteger64(std::string_view text)
{
    text = skipSpace(text);
    bool negative = false;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        text.remove_prefix(1);
    }
    // Accumulate towards the sign's side so that the most negative value fits.
    constexpr long long max = std::numeric_limits<long long>::max();
    constexpr long long min = std::numeric_limits<long long>::min();
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        int digit = c - '0';
        if (negative) {
            // Tested before the step, as signed overflow is undefined. With value at
            // -922337203685477580, a digit 8 gives exactly the minimum, while for 9 the quotient
            // truncates to -922337203685477579 and the minimum is returned at once.
            if (value < (min + digit) / 10)
                return min;
            value = value * 10 - digit;
        } else {
            if (value > (max - digit) / 10)
                return max;
            value = value * 10 + digit;
        }
    }
    return value;
}

int32_t parseInteger32(std::string_view text)
{
    // Already saturated to 64 bits, so a number of any length ends at the right 32-bit limit.
    long long value = parseInteger64(text);
    if (value > std::numeric_limits<int32_t>::max())
        return std::numeric_limits<int32_t>::max();
    if (value < std::numeric_limits<int32_t>::min())
        return std::numeric_limits<int32_t>::min();
    return int32_t(value);
}

double parseDouble(std::string_view text)
{
    // strtod needs a terminated string; texts of numbers are short.
    std::string terminated(text);
    return strtod_l(terminated.c_str(), nullptr, cLocale());
}

} // namespace orvel
