#pragma once

#include <cstdint>

namespace orvel {

// Whether the unit is one of the combining accents that follow their letter in decomposed text.
inline bool isCombiningAccent(uint16_t unit) { return unit >= 0x300 && unit <= 0x36F; }

// The one unit that a letter followed by its accents composes to ("a" and U+030A give "å");
// 0 when they compose to more than one unit or the units are no such run.
uint16_t composedUnit(const uint16_t* units, int length);

} // namespace orvel
