/*
 * Fills a Date from the system clock or from text, turns it back into text and compares dates.
 * assign() sends a text holding "-" to ISO8601Reader, which builds a separate Date and hands it
 * over only once the whole text has parsed; other non-empty texts are cut at spaces, dots and
 * colons. On that second path -1 marks a part that was not given, while the ISO path leaves it 0,
 * and isComplete() treats the two differently. Time differences go through asUnixStamp(), and so
 * through the system's local time rules.
 */
#include "core/Date.h"

#include "core/List.h"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <optional>
#include <string>
#include <vector>
#include <tuple>

namespace orvel {

namespace {

// The strings are copied out while the list is locked, so the result does not depend on the list,
// which is released before returning.
std::vector<String> split(const String& text, const String& separator)
{
    List* pieces = text.componentsSeparatedByString(separator);
    std::vector<String> out;
    for (Object* piece : pieces->getVectorAndLock())
        out.push_back(*static_cast<String*>(piece));
    pieces->unlock();
    pieces->release();
    return out;
}

// Padding counts the characters to_chars wrote: 7 with a minimum of 2 becomes "07", while 2008
// stays "2008". The 16 bytes hold the longest 32-bit int, 11 characters with its sign.
void appendNumber(std::string& out, int value, int minimumDigits = 1)
{
    char digits[16];
    auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    for (int padding = minimumDigits - int(end - digits); padding > 0; --padding)
        out += '0';
    out.append(digits, end);
}

// Reads ISO 8601 as XMP writes it: "yyyy[-mm[-dd[Thh:mm[:ss[.fraction]][zone]]]]", the zone
// being "Z" or "+hh:mm" / "-hh:mm". Parts left out are 0; the zone is read and ignored.
class ISO8601Reader {
public:
    explicit ISO8601Reader(std::string text)
        : m_text(std::move(text))
    {
    }

    std::optional<Date> read()
    {
        Date date;
        if (!number(date.year, 1, 0, 999999999))
            return std::nullopt;
        if (skip('-')) {
            if (!number(date.month, 2, 1, 12))
                return std::nullopt;
            if (skip('-') && !number(date.day, 2, 1, 31))
                return std::nullopt;
        }
        // Without a day the "T" is not consumed, so "2008-03T10:00" is refused by the end check
        // below.
        if (date.day != 0 && skip('T') && !readTime(date))
            return std::nullopt;
        if (m_position != m_text.size())
            return std::nullopt;
        return date;
    }

private:
    bool readTime(Date& date)
    {
        if (!number(date.hour, 2, 0, 23) || !skip(':') || !number(date.minute, 2, 0, 59))
            return false;
        if (skip(':')) {
            if (!number(date.second, 2, 0, 59))
                return false;
            if (skip('.') && !digits())
                return false;
        }
        if (skip('Z'))
            return true;
        if (skip('+') || skip('-')) {
            int zoneHour = 0, zoneMinute = 0;
            return number(zoneHour, 2, 0, 23) && skip(':') && number(zoneMinute, 2, 0, 59);
        }
        return true;
    }

    bool skip(char c)
    {
        if (m_position < m_text.size() && m_text[m_position] == c) {
            ++m_position;
            return true;
        }
        return false;
    }

    bool digits()
    {
        size_t start = m_position;
        while (m_position < m_text.size() && m_text[m_position] >= '0' && m_text[m_position] <= '9')
            ++m_position;
        return m_position > start;
    }

    // `width` digits exactly, or at least one when `width` is 1 (the year).
    bool number(int32_t& out, size_t width, int minimum, int maximum)
    {
        size_t start = m_position;
        if (!digits())
            return false;
        // The digits were taken greedily, so a width of 2 refuses "123" instead of reading 12 from
        // it. At most nine digits fit in an int, which is why the result of from_chars is not
        // checked. A refusal leaves the position moved; the callers give up then, so nothing has
        // to step back.
        size_t count = m_position - start;
        if ((width > 1 && count != width) || count > 9)
            return false;
        int value = 0;
        std::from_chars(m_text.data() + start, m_text.data() + m_position, value);
        if (value < minimum || value > maximum)
            return false;
        out = value;
        return true;
    }

    std::string m_text;
    size_t m_position { 0 };
};

} // namespace

void Date::assignCurrentDate()
{
    time_t now = time(nullptr);
    tm local {};
    localtime_r(&now, &local);
    day = local.tm_mday;
    // tm counts months from 0 and years from 1900.
    month = local.tm_mon + 1;
    year = local.tm_year + 1900;
    second = local.tm_sec;
    minute = local.tm_min;
    hour = local.tm_hour;
}

// Hour, minute and second may be 0, as midnight is a valid time, but a 0 day, month or year counts
// as missing. So "2008-03-01" reads as complete, and "1.3.2008", whose clock fields become -1,
// does not.
bool Date::isComplete() const
{
    return year > 0 && month > 0 && day > 0 && hour >= 0 && minute >= 0 && second >= 0;
}

Date Date::keptCreation(const Date& known, const Date& found)
{
    auto order = [](const Date& date) { return std::tie(date.year, date.month, date.day, date.hour, date.minute, date.second); };
    // A known 1.3.2008 10:00:00 stays against a found 2.3.2008 9:00:00, because the year, month
    // and day are compared before the clock. An incomplete known date gives way to whatever was
    // found.
    return known.isComplete() && (!found.isComplete() || order(known) < order(found)) ? known : found;
}

int Date::asUnixStamp() const
{
    tm fields {};
    fields.tm_mday = day;
    fields.tm_mon = month - 1;
    fields.tm_year = year - 1900;
    fields.tm_sec = second;
    fields.tm_min = minute;
    fields.tm_hour = hour;
    // Zero makes mktime take the fields as standard time instead of working out whether summer
    // time applied.
    fields.tm_isdst = 0;
    return int(int32_t(mktime(&fields)));
}

double Date::diffInSecs(const Date& other) const
{
    // A 32-bit difference, as time stamps of 32 bits wrap.
    return double(int32_t(uint32_t(asUnixStamp()) - uint32_t(other.asUnixStamp())));
}

void Date::assign(const String& text)
{
    if (text.isEmpty())
        return;

    if (text.find("-") != -1) {
        if (auto parsed = ISO8601Reader(text.asCString()).read())
            *this = *parsed;
        return;
    }

    auto dateAndTime = split(text, " ");
    if (dateAndTime.size() == 2) {
        auto datePieces = split(dateAndTime[0], ".");
        auto timePieces = split(dateAndTime[1], ":");
        if (datePieces.size() == 3 && timePieces.size() == 3) {
            day = datePieces[0].asInt();
            month = datePieces[1].asInt();
            year = datePieces[2].asInt();
            hour = timePieces[0].asInt();
            minute = timePieces[1].asInt();
            second = timePieces[2].asInt();
            return;
        }
    }

    // Reached also by a text with a space whose halves do not have three parts each. Presetting -1
    // leaves the parts not named as "not given": "3.2008" sets month 3 and year 2008 only.
    day = month = year = second = minute = hour = -1;
    auto pieces = split(text, ".");
    if (pieces.size() >= 3) {
        day = pieces[0].asInt();
        month = pieces[1].asInt();
        year = pieces[2].asInt();
    } else if (pieces.size() == 2) {
        month = pieces[0].asInt();
        year = pieces[1].asInt();
    } else {
        year = pieces[0].asInt();
    }
}

namespace {

std::string dateText(const Date& date, int clockDigits)
{
    std::string text;
    appendNumber(text, date.day);
    text += '.';
    appendNumber(text, date.month);
    text += '.';
    appendNumber(text, date.year);
    text += ' ';
    appendNumber(text, date.hour);
    text += ':';
    appendNumber(text, date.minute, clockDigits);
    text += ':';
    appendNumber(text, date.second, clockDigits);
    return text;
}

} // namespace

String Date::asString() const { return String(dateText(*this, 1).c_str()); }

String Date::asDisplayString() const { return String(dateText(*this, 2).c_str()); }

String Date::asStringISO8601() const
{
    // Keeps the -1 of a missing field from putting a minus sign into the text: only month 3 and
    // year 2008 given yields "2008-03-00T00:00:00".
    auto field = [](int32_t value) { return std::max(value, 0); };
    std::string text;
    appendNumber(text, field(year), 4);
    text += '-';
    appendNumber(text, field(month), 2);
    text += '-';
    appendNumber(text, field(day), 2);
    text += 'T';
    appendNumber(text, field(hour), 2);
    text += ':';
    appendNumber(text, field(minute), 2);
    text += ':';
    appendNumber(text, field(second), 2);
    return String(text.c_str());
}

} // namespace orvel
