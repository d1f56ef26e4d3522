#pragma once

#include "core/String.h"

#include <vector>

namespace orvel {

// Joins many pieces into one String in linear time; appending to a String directly copies
// its units again whenever its capacity grows.
class StringBuilder {
public:
    void append(const String& text) { m_units.insert(m_units.end(), text.units(), text.units() + text.length()); }
    // ASCII punctuation only: each byte becomes one unit.
    void appendASCII(const char* text)
    {
        while (*text)
            m_units.push_back(uint16_t(uint8_t(*text++)));
    }

    void appendASCII(char c) { m_units.push_back(uint16_t(uint8_t(c))); }
    void reserve(size_t units) { m_units.reserve(units); }

    String toString() const { return String(m_units.data(), int(m_units.size())); }

private:
    std::vector<uint16_t> m_units;
};

} // namespace orvel
