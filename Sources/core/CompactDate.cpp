/*
 * Packs a date's six fields into one 64-bit word above a mark bit, or stores the address of a heap
 * Date when a field is out of range; assign chooses the form and date undoes it.
 */
#include "core/CompactDate.h"

namespace orvel {

namespace {

bool fitsByte(int32_t value) { return value >= INT8_MIN && value <= INT8_MAX; }

// Narrowing to eight bits first keeps a negative value's sign bits out of the fields above: -1
// gives 0xFF, which byteFrom turns back into -1.
uint64_t byteAt(int32_t value, int shift) { return uint64_t(uint8_t(int8_t(value))) << shift; }

int32_t byteFrom(uint64_t bits, int shift) { return int8_t(uint8_t(bits >> shift)); }

} // namespace

void CompactDate::assign(const Date& date)
{
    bool fits = date.year >= INT16_MIN && date.year <= INT16_MAX && fitsByte(date.month) && fitsByte(date.day)
        && fitsByte(date.hour) && fitsByte(date.minute) && fitsByte(date.second);
    if (!fits) {
        if (isWide())
            *reinterpret_cast<Date*>(m_bits) = date;
        else
            m_bits = reinterpret_cast<uintptr_t>(new Date(date));
        return;
    }
    // The old block must go before the word holding its address is overwritten.
    dropWide();
    m_bits = packedMark | (uint64_t(uint16_t(int16_t(date.year))) << 8) | byteAt(date.month, 24)
        | byteAt(date.day, 32) | byteAt(date.hour, 40) | byteAt(date.minute, 48) | byteAt(date.second, 56);
}

Date CompactDate::date() const
{
    if (isWide())
        return *reinterpret_cast<const Date*>(m_bits);
    Date date;
    date.year = int16_t(uint16_t(m_bits >> 8));
    date.month = byteFrom(m_bits, 24);
    date.day = byteFrom(m_bits, 32);
    date.hour = byteFrom(m_bits, 40);
    date.minute = byteFrom(m_bits, 48);
    date.second = byteFrom(m_bits, 56);
    return date;
}

void CompactDate::dropWide()
{
    if (!isWide())
        return;
    delete reinterpret_cast<Date*>(m_bits);
    m_bits = zeroDate;
}

} // namespace orvel
