#pragma once

#include "core/NarrowableUnits.h"
#include "core/UnitSpan.h"

#include <cstdint>
#include <memory>

namespace orvel {

// Narrowable units as UTF-16 units, for code that reads those: wide ones as they are, narrow
// ones widened into a buffer of its own, on the stack up to a long path's length, so that a
// compare or a save of an item's path or name takes no allocation.
class WideUnits {
public:
    explicit WideUnits(NarrowableUnits text)
    {
        if (!text.narrow) {
            m_span = { static_cast<const uint16_t*>(text.data), text.length };
            return;
        }
        uint16_t* out = m_inline;
        if (text.length > inlineUnits) {
            m_heap = std::make_unique_for_overwrite<uint16_t[]>(size_t(text.length));
            out = m_heap.get();
        }
        text.copyTo(out);
        m_span = { out, text.length };
    }
    WideUnits(const WideUnits&) = delete;
    WideUnits& operator=(const WideUnits&) = delete;

    UnitSpan span() const { return m_span; }

private:
    static constexpr int inlineUnits = 512;
    uint16_t m_inline[inlineUnits];
    std::unique_ptr<uint16_t[]> m_heap;
    UnitSpan m_span;
};

} // namespace orvel
