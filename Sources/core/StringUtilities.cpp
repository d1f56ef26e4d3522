/*
 * Scans, splits and trims text by code unit. The find-next methods share one forward loop and
 * differ in the test they hand it, while the tag search and the splitting build on `find` and
 * `subString`. Only the trimming changes the text.
 */
#include "core/List.h"
#include "core/String.h"

#include <algorithm>

namespace orvel {

namespace {

bool isWhiteSpace(uint16_t unit)
{
    return unit == '\t' || unit == '\n' || unit == '\r' || unit == ' ';
}

bool isAlphanumeric(uint16_t unit)
{
    return (unit >= 'a' && unit <= 'z') || (unit >= 'A' && unit <= 'Z') || (unit >= '0' && unit <= '9');
}

template<typename Predicate>
int findFirstUnit(const uint16_t* units, int from, int end, Predicate matches)
{
    for (int i = from; i < end; ++i) {
        if (matches(units[i]))
            return i;
    }
    return -1;
}

} // namespace

int String::findNextNonSpace(int from, int to) const
{
    // The loop checks only the upper bound, so a negative start would read before the buffer.
    from = std::max(from, 0);
    return findFirstUnit(units(), from, searchEnd(to), [](uint16_t unit) { return !isWhiteSpace(unit); });
}

int String::findNextSpace(int from, int to) const
{
    from = std::max(from, 0);
    return findFirstUnit(units(), from, searchEnd(to), isWhiteSpace);
}

int String::findNextAlphanumeric(int from, int to) const
{
    from = std::max(from, 0);
    return findFirstUnit(units(), from, searchEnd(to), isAlphanumeric);
}

int String::countLines() const
{
    return countChar('\n');
}

int String::countChar(uint16_t unit) const
{
    return int(std::count(units(), units() + m_length, unit));
}

// Without an opening marker `end` keeps its old value; without a closing one `start` stays set and
// `end` is negative. In "x<b>y</b>", "<b>" and "</b>" give 1 and 9.
String String::findNextTag(const String& open, const String& close, int& start, int& end, int from, int to) const
{
    start = find(open, from, to);
    if (start < 0)
        return String();
    end = find(close, start, to);
    if (end < 0)
        return String();
    end += close.length();
    return subString(start, end);
}

List* String::componentsSeparatedByString(const String& separator) const
{
    auto* pieces = new List;
    pieces->retain();
    int position = 0;
    for (int found = find(separator, 0); found >= 0; found = find(separator, position)) {
        // Adjacent separators leave an empty piece: "a,,b" splits at 1 and 2 into "a", "" and "b".
        pieces->add(new String(subString(position, found)));
        position = found + separator.length();
    }
    pieces->add(new String(subString(position)));
    return pieces;
}

void String::cropByRemovingEmptyChars()
{
    // One move for the whole leading run: the texts trimmed here may be whole files.
    int first = findNextNonSpace(0);
    if (first < 0) {
        setLength(0);
        return;
    }
    int last = m_length - 1;
    // Needs no lower bound: the unit at `first` is not white space and stops it.
    while (isWhiteSpace(m_units[last]))
        --last;
    // The tail goes first, because removing the head would shift the units that `last` counts.
    removeRange(last + 1, m_length - last - 1);
    removeRange(0, first);
}

std::vector<wchar_t> String::asWCharString() const
{
    std::vector<wchar_t> wide(units(), units() + m_length);
    wide.push_back(0);
    return wide;
}

} // namespace orvel
