#pragma once

#include "core/String.h"
#include "core/UnitSpan.h"

#include <algorithm>
#include <cstdint>

namespace orvel {

// Code units kept elsewhere either as they are or, where every unit is below 256 (as in most
// paths), one byte each: half the memory for the same text. Compares with units as the text
// they stand for.
struct NarrowableUnits {
    const void* data { nullptr };
    int32_t length { 0 };
    bool narrow { false };

    // Whether every unit fits in a byte.
    static bool fitsNarrow(UnitSpan units)
    {
        for (int index = 0; index < units.length; ++index)
            if (units.units[index] > 0xFF)
                return false;
        return true;
    }
    static NarrowableUnits of(UnitSpan units) { return { units.units, units.length, false }; }

    // The `count` units from `start`, which lie inside.
    NarrowableUnits part(int start, int count) const
    {
        const auto* bytes = static_cast<const uint8_t*>(data);
        return { bytes + size_t(start) * (narrow ? 1 : sizeof(uint16_t)), count, narrow };
    }
    uint16_t at(int index) const
    {
        return narrow ? static_cast<const uint8_t*>(data)[index] : static_cast<const uint16_t*>(data)[index];
    }
    // Every unit, widened, into `out` (room for `length`).
    void copyTo(uint16_t* out) const
    {
        if (!narrow) {
            std::copy_n(static_cast<const uint16_t*>(data), length, out);
            return;
        }
        const auto* bytes = static_cast<const uint8_t*>(data);
        for (int index = 0; index < length; ++index)
            out[index] = bytes[index];
    }

    bool operator==(UnitSpan other) const
    {
        if (!narrow)
            return UnitSpan { static_cast<const uint16_t*>(data), length } == other;
        if (length != other.length)
            return false;
        // Whole, without an early way out: texts with the same hash mostly are the same, and
        // the loop vectorises.
        const auto* bytes = static_cast<const uint8_t*>(data);
        unsigned differences = 0;
        for (int index = 0; index < length; ++index)
            differences |= unsigned(bytes[index] ^ other.units[index]);
        return differences == 0;
    }
    String text() const
    {
        return String::filled(length, [&](uint16_t* out) { copyTo(out); });
    }
};

} // namespace orvel
