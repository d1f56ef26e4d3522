#include "catalog/SearchFold.h"

#include <vector>

namespace orvel {

String searchFolded(const String& text)
{
    thread_local std::vector<uint16_t> units;
    units.resize(size_t(text.length()));
    const uint16_t* from = text.units();
    for (size_t index = 0; index < units.size(); ++index)
        units[index] = String::foldedUnit(from[index]);
    return String::exact(units.data(), int(units.size()));
}

} // namespace orvel
