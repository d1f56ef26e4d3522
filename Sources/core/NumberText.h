#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orvel {

// Numbers as they stand in files and streams: always in the "C" form ("0.5", never "0,5"),
// whatever locale the desktop runs in.

// printf's "%.15f": fixed notation, fifteen decimals, no exponent.
std::string formatFixed15(double value);
// printf's "%lld" (and "%d" for narrower integers).
std::string formatInteger(long long value);

// strtol in base 10: leading white space, an optional sign, the digits up to the first
// other character; 0 when there are none. Saturates to the 32-bit range, as strtol did where
// `long` is 32 bits.
int32_t parseInteger32(std::string_view text);
// strtoll in base 10, saturating to the 64-bit range.
long long parseInteger64(std::string_view text);
// strtod in the "C" locale; 0 when the text holds no number.
double parseDouble(std::string_view text);

} // namespace orvel
