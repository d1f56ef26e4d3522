#include "catalog/SearchFold.h"

#include <vector>

namespace orvel {

String searchFolded(const String& text)
{
    std::vector<uint16_t> units(size_t(text.length()));
    for (int index = 0; index < text.length(); ++index)
        units[size_t(index)] = String::foldedUnit(text.unitAt(index));
    return String::exact(units.data(), int(units.size()));
}

} // namespace orvel
