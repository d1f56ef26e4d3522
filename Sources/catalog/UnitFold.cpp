#include "catalog/UnitFold.h"

#include "core/NaturalOrder.h"

namespace orvel {

String unitFolded(UnitSpan text)
{
    return String::filled(text.length, [&](uint16_t* out) { unitFoldInto(text, out); });
}

void unitFoldInto(UnitSpan text, uint16_t* folded)
{
    for (int index = 0; index < text.length; ++index)
        folded[index] = naturalorder::fold(text.units[index]);
}

bool isUnitFolded(UnitSpan text)
{
    const uint16_t* units = text.units;
    for (int index = 0; index < text.length; ++index)
        if (naturalorder::fold(units[index]) != units[index])
            return false;
    return true;
}

} // namespace orvel
