#include "core/NumberText.h"
#include "core/String.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace orvel {

namespace {

// Beyond these a printf-style precision or width only adds zeros: bounding them keeps a
// damaged setting from asking for gigabytes.
constexpr int maximumDecimals = 1100;
constexpr int maximumHexDigits = 4096;

} // namespace

int String::asInt() const
{
    return parseInteger32(asCString());
}

void String::assignHexa(int value, int digits)
{
    char hex[8];
    auto written = std::to_chars(hex, hex + sizeof hex, uint32_t(value), 16).ptr;
    int padding = std::min(digits, maximumHexDigits) - int(written - hex);
    std::string text(size_t(std::max(padding, 0)), '0');
    text.append(hex, written);
    assign(text.c_str());
}

void String::assign(double value, int decimals)
{
    decimals = std::clamp(decimals, 0, maximumDecimals);
    // The integral part of a double has at most 309 digits.
    std::string text(size_t(decimals) + 320, '\0');
    auto result = std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed, decimals);
    text.resize(size_t(result.ptr - text.data()));
    assign(text.c_str());
}

} // namespace orvel
