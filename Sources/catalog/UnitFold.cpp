#include "catalog/UnitFold.h"

#include "core/NaturalOrder.h"

namespace orvel {

String unitFolded(UnitSpan text)
{
    const uint16_t* from = text.units;
    return String::filled(text.length, [&](uint16_t* out) {
        for (int index = 0; index < text.length; ++index)
            out[index] = naturalorder::fold(from[index]);
    });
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
