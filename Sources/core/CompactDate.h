#pragma once

#include "core/Date.h"

#include <cstdint>

namespace orvel {

// A Date held in one word, for the many objects that keep two or three of them. A date whose
// fields fit (a year of 16 bits, the others in a signed byte: every date a clock or a file gives)
// is packed into the word; any other, as a damaged record may declare, is kept whole in a block
// of its own, so that nothing read is lost. Reads as a Date.
class CompactDate {
public:
    CompactDate() = default;
    CompactDate(const Date& date) { assign(date); }
    CompactDate(const CompactDate& other) { assign(other.date()); }
    CompactDate(CompactDate&& other) noexcept
        : m_bits(other.m_bits)
    {
        other.m_bits = zeroDate;
    }
    CompactDate& operator=(const CompactDate& other)
    {
        if (this != &other)
            assign(other.date());
        return *this;
    }
    CompactDate& operator=(CompactDate&& other) noexcept
    {
        if (this != &other) {
            dropWide();
            m_bits = other.m_bits;
            other.m_bits = zeroDate;
        }
        return *this;
    }
    CompactDate& operator=(const Date& date)
    {
        assign(date);
        return *this;
    }
    ~CompactDate() { dropWide(); }

    Date date() const;
    // As Date::assign: a text that does not parse changes nothing.
    void assign(const String& text)
    {
        Date parsed = date();
        parsed.assign(text);
        assign(parsed);
    }
    operator Date() const { return date(); }
    bool operator==(const CompactDate& other) const { return date() == other.date(); }
    bool operator==(const Date& other) const { return date() == other; }

    // Whether the date is kept in a block of its own.
    bool isWide() const { return (m_bits & packedMark) == 0; }

private:
    // Packed words have the low bit set; a block's address, aligned, never has.
    static constexpr uint64_t packedMark = 1;
    // The all-zero Date, packed.
    static constexpr uint64_t zeroDate = packedMark;

    void assign(const Date& date);
    void dropWide();

    uint64_t m_bits { zeroDate };
};

static_assert(sizeof(CompactDate) == 8);

} // namespace orvel
