#include "core/String.h"

#include "core/HashedTextIndex.h"
#include "core/HexDigit.h"
#include "core/NaturalOrder.h"
#include "core/SearchFold.h"
#include "core/UTF8.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace orvel {

namespace {

using namespace naturalorder;

constexpr uint16_t firstSurrogate = 0xD800;
constexpr uint16_t firstLowSurrogate = 0xDC00;
constexpr uint32_t firstSupplementary = 0x10000;
constexpr uint32_t lastCodePoint = 0x10FFFF;
constexpr uint16_t replacementCharacter = 0xFFFD;

bool isHighSurrogate(uint16_t unit) { return (unit & 0xFC00) == firstSurrogate; }
bool isLowSurrogate(uint16_t unit) { return (unit & 0xFC00) == firstLowSurrogate; }

bool isAsciiAlphanumeric(unsigned char byte)
{
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9');
}

// Decodes the first `characters` characters of `utf8` (`size` bytes) and returns the number of
// code units they make; writes them to `out` unless it is null. A character above U+FFFF becomes
// a surrogate pair, so that names with such characters keep their identity.
size_t decodeUTF8(const char* utf8, size_t size, size_t characters, uint16_t* out)
{
    // Most names and keys are plain ASCII: a unit for each byte.
    auto bytes = reinterpret_cast<const unsigned char*>(utf8);
    if (size == characters && std::all_of(bytes, bytes + size, [](unsigned char byte) { return byte < 0x80; })) {
        if (out)
            std::copy_n(bytes, size, out);
        return size;
    }
    size_t units = 0;
    size_t start = 0;
    for (size_t character = 0; character < characters; ++character) {
        size_t next = UTF8Next(utf8, size, start);
        uint32_t code = UTF8ToUCS4(utf8 + start, next - start);
        start = next;
        if (code >= firstSupplementary && code <= lastCodePoint) {
            if (out) {
                code -= firstSupplementary;
                out[units] = uint16_t(firstSurrogate + (code >> 10));
                out[units + 1] = uint16_t(firstLowSurrogate + (code & 0x3FF));
            }
            units += 2;
            continue;
        }
        // The old 5- and 6-byte forms go beyond Unicode: no unit can stand for them.
        if (code > lastCodePoint)
            code = replacementCharacter;
        if (out)
            out[units] = uint16_t(code);
        ++units;
    }
    return units;
}

struct UTF8Measure {
    size_t size { 0 };
    size_t characters { 0 };
    size_t units { 0 };
};

UTF8Measure measureUTF8(const char* utf8)
{
    UTF8Measure measure;
    measure.characters = UTF8Length(utf8);
    if (measure.characters == 0)
        return measure;
    measure.size = std::strlen(utf8);
    // One byte per character leaves no room for a character that needs two units.
    measure.units = measure.size == measure.characters
        ? measure.characters
        : decodeUTF8(utf8, measure.size, measure.characters, nullptr);
    if (measure.units > size_t(INT32_MAX))
        throw std::length_error("orvel::String: text too long");
    return measure;
}

// Length of the identical start of both texts, taken four units at a time up to `limit`, cut
// back to the start of a digit run so that the run is still compared by its whole value. Names in
// one folder share long starts ("IMG_", "Screenshot 2023-").
inline int commonPrefixOutsideDigitRuns(const uint16_t* a, const uint16_t* b, int limit)
{
    int common = 0;
    while (common + 4 <= limit) {
        uint64_t wordA;
        uint64_t wordB;
        std::memcpy(&wordA, a + common, sizeof wordA);
        std::memcpy(&wordB, b + common, sizeof wordB);
        if (wordA != wordB)
            break;
        common += 4;
    }
    while (common > 0 && isDigit(a[common - 1]))
        --common;
    return common;
}

template<typename Equal>
int findUnits(const uint16_t* text, int from, int end, const uint16_t* needle, int needleLength, Equal equal)
{
    for (int i = from; i <= end - needleLength; ++i) {
        int matched = 0;
        while (matched < needleLength && equal(text[i + matched], needle[matched]))
            ++matched;
        if (matched == needleLength)
            return i;
    }
    return -1;
}

class StringFactory final : public ObjectTypeFactory {
public:
    using ObjectTypeFactory::ObjectTypeFactory;
    Object* newObject() override { return new String; }
};

StringFactory stringFactory { "string", String::classTypeAsID() };

} // namespace

String::String(const char* utf8)
{
    assign(utf8);
}

String::String(const uint16_t* units, int count)
{
    if (units && count > 0)
        copyUnits(units, count);
}

String::String(const String& other)
    : Object()
{
    copyUnits(other.units(), other.m_length);
}

String::String(const String& first, const String& second)
{
    int64_t length = int64_t(first.m_length) + second.m_length;
    if (length > INT32_MAX)
        throw std::length_error("orvel::String: text too long");
    setLength(int(length));
    std::copy_n(first.units(), first.m_length, m_units.get());
    std::copy_n(second.units(), second.m_length, m_units.get() + first.m_length);
}

String& String::operator=(const String& other)
{
    if (this != &other)
        copyUnits(other.units(), other.m_length);
    return *this;
}

String& String::operator=(const char* utf8)
{
    assign(utf8);
    return *this;
}

String& String::operator=(const std::string& utf8)
{
    assign(utf8.c_str());
    return *this;
}

String& String::operator+=(const char* utf8)
{
    appendUTF8(utf8);
    return *this;
}

void String::assign(const char* utf8)
{
    UTF8Measure measure = measureUTF8(utf8);
    // The old text is not kept, so a buffer that is too small need not be copied.
    if (measure.units == 0 || int(measure.units) > m_capacity)
        setLength(0);
    setLength(int(measure.units));
    if (measure.units > 0)
        decodeUTF8(utf8, measure.size, measure.characters, m_units.get());
}

void String::appendUTF8(const char* utf8)
{
    UTF8Measure measure = measureUTF8(utf8);
    if (measure.units == 0)
        return;
    if (int64_t(m_length) + int64_t(measure.units) > INT32_MAX)
        throw std::length_error("orvel::String: text too long");
    int oldLength = m_length;
    setLength(oldLength + int(measure.units));
    decodeUTF8(utf8, measure.size, measure.characters, m_units.get() + oldLength);
}

void String::copyUnits(const uint16_t* units, int count)
{
    if (count > m_capacity)
        setLength(0);
    setLength(count);
    if (count > 0)
        std::copy_n(units, count, m_units.get());
}

void String::setLength(int length)
{
    if (length < 0)
        return;
    if (length == 0) {
        m_units.reset();
        m_length = 0;
        m_capacity = 0;
        return;
    }
    if (length > m_capacity) {
        // Strictly above: 128 units get a capacity of 256, so that appending stays cheap.
        int64_t capacity = int64_t(length) - length % 128 + 128;
        if (capacity > INT32_MAX)
            throw std::length_error("orvel::String: text too long");
        auto units = std::make_unique<uint16_t[]>(size_t(capacity));
        std::copy_n(m_units.get(), m_length, units.get());
        m_units = std::move(units);
        m_capacity = int32_t(capacity);
    }
    m_length = length;
}

void String::compact()
{
    if (m_capacity == m_length)
        return;
    if (m_length == 0) {
        setLength(0);
        return;
    }
    auto units = std::make_unique<uint16_t[]>(size_t(m_length));
    std::copy_n(m_units.get(), m_length, units.get());
    m_units = std::move(units);
    m_capacity = m_length;
}

String String::exact(const uint16_t* units, int count)
{
    String text;
    if (!units || count <= 0)
        return text;
    text.m_units = std::make_unique<uint16_t[]>(size_t(count));
    std::copy_n(units, count, text.m_units.get());
    text.m_length = text.m_capacity = count;
    return text;
}

String String::unfilled(int count)
{
    String text;
    if (count <= 0)
        return text;
    text.m_units = std::make_unique_for_overwrite<uint16_t[]>(size_t(count));
    text.m_length = text.m_capacity = count;
    return text;
}

std::string String::asCString() const
{
    // A unit never needs more than 3 bytes; a surrogate pair needs 4 for its 2 units.
    std::string utf8(size_t(m_length) * 3, '\0');
    utf8.resize(size_t(copyUTF8(utf8.data())));
    return utf8;
}

int String::copyUTF8(char* start) const
{
    char* out = start;
    for (int i = 0; i < m_length; ++i) {
        uint32_t code = m_units[i];
        if (code < 0x80) {
            *out++ = char(code);
            continue;
        }
        if (isHighSurrogate(uint16_t(code)) && i + 1 < m_length && isLowSurrogate(m_units[i + 1])) {
            code = firstSupplementary + ((code - firstSurrogate) << 10) + (m_units[i + 1] - firstLowSurrogate);
            ++i;
        }
        out += UTF8FromUCS4(code, out);
    }
    return int(out - start);
}

std::string String::asCStringEscape(bool markupOnly) const
{
    std::string utf8 = asCString();
    std::string escaped;
    escaped.reserve(utf8.size());
    for (char c : utf8) {
        auto byte = static_cast<unsigned char>(c);
        // "%" is escaped in markup mode too, or a text holding "%3c" would not read back as written.
        bool isMarkup = byte == '<' || byte == '>' || byte == '/' || byte == '%';
        if (isAsciiAlphanumeric(byte) || (markupOnly && !isMarkup)) {
            escaped += c;
            continue;
        }
        escaped += '%';
        escaped += hexDigitCharacter(byte >> 4);
        escaped += hexDigitCharacter(byte);
    }
    return escaped;
}

void String::assignCStringUnescape(const std::string& text)
{
    std::string bytes;
    bytes.reserve(text.size());
    size_t size = text.size();
    for (size_t i = 0; i < size;) {
        if (text[i] != '%' || i + 2 >= size) {
            bytes += text[i++];
            continue;
        }
        int high = hexDigitValue(static_cast<unsigned char>(text[i + 1]));
        if (high < 0) {
            // Our writers never produce this: a "%" without a hexadecimal digit after it is a
            // literal "%", as in older texts written without escaping it, so it and the text
            // after it read back unchanged.
            bytes += text[i++];
            continue;
        }
        int low = hexDigitValue(static_cast<unsigned char>(text[i + 2]));
        bytes += char(low < 0 ? high : high * 16 + low);
        i += 3;
    }
    assign(bytes.c_str());
}

bool String::operator==(const String& other) const
{
    return m_length == other.m_length && std::equal(units(), units() + m_length, other.units());
}

bool String::operator==(const char* utf8) const
{
    return *this == String(utf8);
}

bool String::isSmaller(const String& other) const
{
    return std::lexicographical_compare(units(), units() + m_length, other.units(), other.units() + other.m_length);
}

uint64_t hashUnits(const uint16_t* units, int count)
{
    // Four units at a time, each word mixed in by a multiply and a fold (as in the
    // multiply-xorshift hashes), the tail unit by unit.
    constexpr uint64_t multiplier = 0x9E3779B97F4A7C15ull;
    uint64_t hash = uint64_t(count) * multiplier;
    auto mix = [&](uint64_t word) {
        hash = (hash ^ word) * multiplier;
        hash ^= hash >> 29;
    };
    int index = 0;
    for (; index + 4 <= count; index += 4) {
        uint64_t word;
        std::memcpy(&word, units + index, sizeof word);
        mix(word);
    }
    for (; index < count; ++index)
        mix(units[index]);
    hash ^= hash >> 32;
    return hash * multiplier;
}

uint64_t String::hash() const { return hashUnits(units(), m_length); }

bool String::isSmallerAlphaNumeric(const String& other) const
{
    return isSmallerAlphaNumeric(units(), m_length, other.units(), other.m_length);
}

bool String::isSmallerAlphaNumeric(const uint16_t* mine, int myLength, const uint16_t* theirs, int theirLength)
{
    if (myLength == 0 || theirLength == 0)
        return myLength < theirLength;

    // The identical start gives equal keys; one unit of each text is left for the loop, which
    // decides the ties at the end.
    int i = commonPrefixOutsideDigitRuns(mine, theirs, std::min(myLength, theirLength) - 1);
    int j = i;
    while (true) {
        if (mine[i] == theirs[j] && !isDigit(mine[i])) {
            ++i;
            ++j;
        } else {
            int32_t myKey = naturalKey(mine, myLength, i);
            int32_t theirKey = naturalKey(theirs, theirLength, j);
            if (myKey != theirKey)
                return myKey < theirKey;
        }
        bool mineEnded = i >= myLength;
        bool theirsEnded = j >= theirLength;
        if (mineEnded || theirsEnded) {
            // The text whose keys ran out first is smaller; with the same keys, the shorter
            // text. Deciding by the keys first keeps this a strict weak order ("a01" ties with
            // both "a1x" and "a1y" otherwise), so std::sort stays inside its range.
            if (mineEnded != theirsEnded)
                return mineEnded;
            return myLength < theirLength;
        }
    }
}

uint16_t String::foldedUnit(uint16_t unit)
{
    return fold(unit);
}

int String::searchEnd(int to) const
{
    if (to == -1 || to > m_length)
        return m_length;
    return to < 0 ? -1 : to;
}

int String::find(const String& needle, int from, int to) const
{
    // A negative start would read before the text: it counts as 0.
    from = std::max(from, 0);
    int end = searchEnd(to);
    if (needle.isEmpty() || from >= m_length || end <= from)
        return -1;
    return findUnits(units(), from, end, needle.units(), needle.m_length,
        [](uint16_t a, uint16_t b) { return a == b; });
}

int String::findCaseInsensitive(const String& needle, int from, int to) const
{
    from = std::max(from, 0);
    int end = searchEnd(to);
    if (needle.isEmpty() || from >= m_length || end <= from)
        return -1;
    return findSearchFolded(units(), from, end, needle.units(), needle.m_length);
}

int String::findRef(String& needle, int from, int to) const
{
    return find(needle, from, to);
}

int String::findCaseInsensitiveRef(const String& needle, int from, int to) const
{
    return findCaseInsensitive(needle, from, to);
}

int String::replace(const String& old, const String& replacement, int from, int to)
{
    // Either argument may be this very String, which the loop below changes.
    if (&old == this || &replacement == this) {
        String oldCopy(old);
        String replacementCopy(replacement);
        return replace(oldCopy, replacementCopy, from, to);
    }
    int count = 0;
    int position = from;
    for (int found = find(old, position, to); found >= 0; found = find(old, position, to)) {
        ++count;
        removeRange(found, old.m_length);
        insert(replacement, found);
        // The replacement itself is not searched again.
        position = found + replacement.m_length;
    }
    return count;
}

String String::subString(int from, int to) const
{
    from = std::max(from, 0);
    int end = to < 0 || to > m_length ? m_length : to;
    if (from >= m_length || from >= end)
        return String();
    return String(units() + from, end - from);
}

bool String::beginsWith(const String& prefix) const
{
    return prefix.m_length <= m_length && std::equal(prefix.units(), prefix.units() + prefix.m_length, units());
}

bool String::endsWith(const String& suffix) const
{
    return suffix.m_length <= m_length
        && std::equal(suffix.units(), suffix.units() + suffix.m_length, units() + (m_length - suffix.m_length));
}

void String::insert(const String& text, int at)
{
    if (text.isEmpty())
        return;
    if (&text == this) {
        String copy(text);
        insert(copy, at);
        return;
    }
    if (int64_t(m_length) + text.m_length > INT32_MAX)
        throw std::length_error("orvel::String: text too long");
    at = std::clamp(at, 0, m_length);
    int oldLength = m_length;
    setLength(oldLength + text.m_length);
    uint16_t* buffer = m_units.get();
    std::copy_backward(buffer + at, buffer + oldLength, buffer + m_length);
    std::copy_n(text.units(), text.m_length, buffer + at);
}

void String::removeRange(int start, int count)
{
    if (start < 0 || count <= 0 || count > m_length - start)
        return;
    uint16_t* buffer = m_units.get();
    std::copy(buffer + start + count, buffer + m_length, buffer + start);
    setLength(m_length - count);
}

Object* String::clone() const
{
    return new String(*this);
}

String String::asString() const
{
    return *this;
}

bool String::stringRepresentationForDisplay() const
{
    return true;
}

String String::typeAsString() const
{
    return classTypeAsString();
}

ObjectTypeID String::typeAsID() const
{
    return classTypeAsID();
}

String String::classTypeAsString()
{
    return String("string");
}

} // namespace orvel
