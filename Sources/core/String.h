#pragma once

#include "core/Object.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace orvel {

class List;

// The text type of the whole framework: UTF-16 code units, converted from and to UTF-8 at
// every C string, file and stream. Usually held by value (floating), also stored pooled in
// containers.
//
// Positions are indices in code units; -1 means "none". A search or edit range is a start and
// an exclusive end, where an end of -1 means the length.
class String : public Object {
public:
    String() = default;
    String(const char* utf8);
    String(const uint16_t* units, int count);
    String(const String&);
    String(String&& other) noexcept
        : Object()
        , m_length(std::exchange(other.m_length, 0))
        , m_capacity(std::exchange(other.m_capacity, 0))
        , m_units(std::move(other.m_units))
    {
    }
    String(const String& first, const String& second);
    ~String() override = default;

    String& operator=(const String&);
    String& operator=(String&& other) noexcept
    {
        if (this != &other) {
            m_length = std::exchange(other.m_length, 0);
            m_capacity = std::exchange(other.m_capacity, 0);
            m_units = std::move(other.m_units);
        }
        return *this;
    }
    String& operator=(const char* utf8);
    String& operator=(const std::string& utf8);
    String& operator+=(const char* utf8);

    void assign(const char* utf8);

    int length() const { return m_length; }
    int capacity() const { return m_capacity; }
    bool isEmpty() const { return m_length == 0; }
    const uint16_t* units() const { return m_units.get(); }
    // 0 outside the text.
    uint16_t unitAt(int index) const { return index >= 0 && index < m_length ? m_units[index] : 0; }

    // The single growth primitive: capacity grows to the multiple of 128 strictly above the new
    // length and never shrinks, except that length 0 frees the buffer. A negative length is
    // ignored.
    void setLength(int length);
    // Gives back the room beyond the length, for a text that is kept rather than grown: its
    // capacity becomes its length (growing again rounds up as always).
    void compact();
    // A text whose buffer holds exactly its units.
    static String exact(const uint16_t* units, int count);
    // A text of `count` units in a buffer of exactly that size, which `fill(uint16_t*)` writes
    // whole: a text built from pieces or a transformed one is written once, in place.
    template<typename Fill>
    static String filled(int count, Fill&& fill)
    {
        String text = unfilled(count);
        if (text.m_length > 0)
            fill(text.m_units.get());
        return text;
    }

    // UTF-8, the form written to every file and stream.
    std::string asCString() const;
    // The same into `out`, which has room for 3 bytes a unit; gives the bytes written.
    int copyUTF8(char* out) const;
    // UTF-8 with every byte but letters and digits written as "%xx"; with `markupOnly` only
    // "<", ">", "/" and "%".
    std::string asCStringEscape(bool markupOnly) const;
    void assignCStringUnescape(const std::string& text);

    bool operator==(const String& other) const;
    bool operator!=(const String& other) const { return !(*this == other); }
    bool operator==(const char* utf8) const;
    bool operator!=(const char* utf8) const { return !(*this == utf8); }

    // Code-unit order: a strict weak order, the order of every String-keyed map.
    bool isSmaller(const String& other) const;
    // A hash of the code units: equal texts (operator==) hash alike.
    uint64_t hash() const;
    // Natural order of file names: letters compared without case and lower-case Latin-1
    // accents, runs of digits compared by value.
    bool isSmallerAlphaNumeric(const String& other) const;
    // The same for units held elsewhere.
    static bool isSmallerAlphaNumeric(const uint16_t* mine, int myLength, const uint16_t* theirs, int theirLength);

    // Case and accent fold of the natural order, one unit for one: lower-case ASCII and
    // lower-case Latin-1 letters become their plain capitals, every other unit stays.
    static uint16_t foldedUnit(uint16_t unit);

    virtual int find(const String& needle, int from = 0, int to = -1) const;
    // Both texts compared in their search form (SearchFold.h): without case and accents, composed
    // and decomposed alike. The position is that of the character where the match starts.
    virtual int findCaseInsensitive(const String& needle, int from = 0, int to = -1) const;
    virtual int findRef(String& needle, int from = 0, int to = -1) const;
    virtual int findCaseInsensitiveRef(const String& needle, int from = 0, int to = -1) const;
    // Replaces each occurrence of `old` found before `to` (the end is not shifted as the text
    // changes) and returns the number of replacements.
    virtual int replace(const String& old, const String& replacement, int from = 0, int to = -1);
    virtual String subString(int from, int to = -1) const;
    virtual bool beginsWith(const String& prefix) const;
    virtual bool endsWith(const String& suffix) const;
    virtual void insert(const String& text, int at);
    virtual void removeRange(int start, int count);

    // Scanning. White space is exactly TAB, LF, CR and SPACE; alphanumeric is ASCII only.
    // The first index in [from, end) of such a unit, or -1.
    virtual int findNextNonSpace(int from = 0, int to = -1) const;
    virtual int findNextSpace(int from = 0, int to = -1) const;
    virtual int findNextAlphanumeric(int from = 0, int to = -1) const;
    // The number of LF units, not the number of lines.
    virtual int countLines() const;
    virtual int countChar(uint16_t unit) const;
    // The next span from `open` to `close`, both included, with `start` and the exclusive
    // `end`; empty when there is none. The closing marker is searched from the opening one's
    // own position, so with identical markers the span is the marker alone.
    virtual String findNextTag(const String& open, const String& close, int& start, int& end, int from = 0,
        int to = -1) const;

    // Splitting and trimming. The pieces are new Strings in a new list that is retained for the
    // caller; there is always at least one piece.
    virtual List* componentsSeparatedByString(const String& separator) const;
    // Removes white space from both ends.
    virtual void cropByRemovingEmptyChars();

    // Files, named by paths as the framework holds them (see FileSystemPath.h). Reading
    // answers false and leaves the text unchanged when the file cannot be opened or read.
    // The UTF-8 reader stops at the first zero byte; the ASCII one makes each byte one unit
    // (Latin-1).
    virtual bool fillWithAsciiFile(const String& path);
    virtual bool fillWithUTF8File(const String& path);
    // Replaces the whole file with the UTF-8 text, through a synced temporary file in the same
    // folder: a failure leaves the old file as it was and answers false, with the reason in
    // `error` when one is given.
    virtual bool writeToFile(const String& path, std::string* error = nullptr) const;

    // Composes the text into Unicode Normalization Form C, so that names that arrive
    // decomposed compare equal to typed or stored text. A name used only to reopen the file
    // it was read from must not go through this: its bytes on disk may be decomposed.
    virtual void convertToCanonical();

    // Each unit widened without sign, then a terminating 0.
    virtual std::vector<wchar_t> asWCharString() const;

    // Number forms, independent of the locale.
    // strtol in base 10, saturating to the 32-bit range; 0 when there are no digits.
    int asInt() const;
    // Lower-case hexadecimal of the 32-bit value, zero-padded to at least `digits` digits.
    void assignHexa(int value, int digits);
    // Fixed notation with `decimals` digits after the point, as printf's "%.*f".
    void assign(double value, int decimals);

    // Paths, separated by "/".
    // Appends a separator unless the text is empty or already ends with one, then `component`.
    void appendPathComponent(const String& component);
    // What follows the last separator; a trailing separator stays on the result ("/a/b/"
    // gives "b/").
    String lastPathComponent() const;
    // The units after the last "." of the last component; empty when it has none.
    String pathExtension() const;
    // The text before the last "." of the last component; the whole text when it has none.
    String withoutPathExtension() const;

    Object* clone() const override;
    // Binary: the UTF-8 byte count, then the bytes. XML: one "string" element.
    void serialize(Stream&) const override;
    void deserialize(Stream&) override;
    String asString() const override;
    bool stringRepresentationForDisplay() const override;
    String typeAsString() const override;
    ObjectTypeID typeAsID() const override;

    static String classTypeAsString();
    static ObjectTypeID classTypeAsID() { return fourCC("STRI"); }

private:
    // `count` units not yet written, at exactly that capacity; empty for 0 or less.
    static String unfilled(int count);
    // End of a search range: -1 or beyond the length is the length; other negatives find nothing.
    int searchEnd(int to) const;
    void appendUTF8(const char* utf8);
    void copyUnits(const uint16_t* units, int count);

    int32_t m_length { 0 };
    int32_t m_capacity { 0 };
    std::unique_ptr<uint16_t[]> m_units;
};

// Orders String-keyed maps and sets by `isSmaller`.
struct StringLess {
    bool operator()(const String& a, const String& b) const { return a.isSmaller(b); }
};

// Hashes String-keyed unordered maps and sets, whose equality is operator==.
struct StringHash {
    size_t operator()(const String& text) const { return size_t(text.hash()); }
};

} // namespace orvel
