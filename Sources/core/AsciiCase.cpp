#include "core/AsciiCase.h"

#include <vector>

namespace orvel {

String asciiLowered(const String& text)
{
    std::vector<uint16_t> units(size_t(text.length()));
    for (int index = 0; index < text.length(); ++index) {
        uint16_t unit = text.unitAt(index);
        units[size_t(index)] = unit >= 'A' && unit <= 'Z' ? uint16_t(unit + ('a' - 'A')) : unit;
    }
    return String(units.data(), int(units.size()));
}

} // namespace orvel
