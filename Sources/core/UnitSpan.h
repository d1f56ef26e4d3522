/*
 * A borrowed run of 16-bit code units, compared by content; what `units` points at has to outlive
 * the span.
 */
#pragma once

#include "core/String.h"

#include <cstdint>
#include <cstring>

namespace orvel {

// Code units held elsewhere.
struct UnitSpan {
    const uint16_t* units { nullptr };
    int length { 0 };

    static UnitSpan of(const String& text) { return { text.units(), text.length() }; }
    bool operator==(const UnitSpan& other) const
    {
        // Empty spans match whatever their pointers, null included.
        return length == other.length
            && (length == 0 || std::memcmp(units, other.units, size_t(length) * sizeof(uint16_t)) == 0);
    }
};

} // namespace orvel
