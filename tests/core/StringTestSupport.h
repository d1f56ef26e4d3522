#pragma once

#include "core/String.h"

#include <cstdint>
#include <ostream>
#include <vector>

namespace orvel {

// Failure messages show the text rather than the object's bytes.
inline void PrintTo(const String& string, std::ostream* out)
{
    *out << '"' << string.asCString() << '"';
}

namespace test {

using Units = std::vector<uint16_t>;

inline Units unitsOf(const String& string)
{
    return Units(string.units(), string.units() + string.length());
}

inline String fromUnits(const Units& units)
{
    return String(units.data(), int(units.size()));
}

} // namespace test

} // namespace orvel
