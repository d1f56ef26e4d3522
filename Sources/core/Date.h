#pragma once

#include "core/String.h"

#include <cstdint>

namespace orvel {

// A calendar date and time in local time, without a time zone. A field of -1 means "not
// given": texts such as "3.2008" name only part of a date.
struct Date {
    int32_t day { 0 };
    int32_t month { 0 };
    int32_t year { 0 };
    int32_t second { 0 };
    int32_t minute { 0 };
    int32_t hour { 0 };

    void assignCurrentDate();

    // Seconds since 1970 of the fields taken as local standard time; out-of-range fields are
    // normalised the way mktime does.
    int asUnixStamp() const;
    double diffInSecs(const Date& other) const;

    // Accepts an ISO 8601 date-time (any text with a "-"), the "d.m.yyyy h:m:s" form of
    // asString(), or "d.m.yyyy", "m.yyyy" and "yyyy". An empty text or an ISO text that does
    // not parse changes nothing.
    void assign(const String& text);

    // "d.m.yyyy h:m:s" without leading zeros: the stored and searched form.
    String asString() const;
    // "d.m.yyyy h:mm:ss", as the panes show a date: minutes and seconds in two digits, so that
    // 11:20:01 never reads as 11:20:1.
    String asDisplayString() const;
    // "yyyy-mm-ddThh:mm:ss", no time zone; negative fields count as 0.
    String asStringISO8601() const;

    bool operator==(const Date&) const = default;

    // Every field given, with a year.
    bool isComplete() const;
    // The creation date an item keeps when its file is found with the creation `found`: a file
    // replaced whole (every write of metadata into it) is born anew to the system, so a complete
    // earlier date stays.
    static Date keptCreation(const Date& known, const Date& found);
    // Equal in every field that both dates give: a -1 on either side matches anything.
    bool matchesGivenFields(const Date& other) const
    {
        auto same = [](int32_t a, int32_t b) { return a == b || a == -1 || b == -1; };
        return same(day, other.day) && same(month, other.month) && same(year, other.year)
            && same(second, other.second) && same(minute, other.minute) && same(hour, other.hour);
    }
};

} // namespace orvel
