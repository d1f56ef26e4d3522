/*
 * Checks the functions that count, step through, decode, encode and validate UTF-8. Counting and
 * decoding are lenient: they accept the old 5-byte form, which isWellFormedUTF8 refuses. Bad input
 * gives 0 instead of an error, and encoded characters are decoded again to show that the two
 * directions agree.
 */
#include "core/UTF8.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace orvel;

namespace {

struct LengthCase {
    const char* bytes;
    size_t characters;
};

TEST(UTF8Test, LengthCountsCharactersByTheirLeadBytes)
{
    // A byte that cannot lead a character makes the whole result 0, not the count so far: "ab\xFE"
    // gives 0 and not 2. In "\xE2" "ABCD" the lead announces three bytes, so A and B are skipped
    // with it, and C and D bring the count to 3.
    const LengthCase cases[] = {
        { "", 0 },
        { "abc", 3 },
        { "caf\xC3\xA9", 4 },
        { "\xF0\x9F\x98\x80", 1 },
        { "\xF8\x88\x80\x80\x80", 1 }, // old 5-byte form
        { "\xE2\x82", 1 },             // cut short by the terminator
        { "\xE2" "ABCD", 3 },         // the bytes a lead announces are skipped unchecked
        { "\x80" "abc", 0 },          // stray continuation byte
        { "ab\xFE", 0 },
        { "\xFF", 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(UTF8Length(c.bytes), c.characters) << c.bytes;
    EXPECT_EQ(UTF8Length(nullptr), 0u);
}

TEST(UTF8Test, NextAndPrevStepOverContinuationBytes)
{
    const char* text = "a\xC3\xA9z"; // a é z
    // The a is at 0, é takes 1 and 2, and z is at 3, so the valid positions are 0, 1, 3 and the
    // end, 4.
    EXPECT_EQ(UTF8Next(text, 4, 0), 1u);
    EXPECT_EQ(UTF8Next(text, 4, 1), 3u);
    EXPECT_EQ(UTF8Next(text, 4, 3), 4u);
    EXPECT_EQ(UTF8Next(text, 4, 4), 4u);
    EXPECT_EQ(UTF8Next(text, 2, 1), 2u); // never beyond the size
    // The step passes all the continuation bytes that follow, not just the one that the lead 0xC3
    // announces.
    EXPECT_EQ(UTF8Next("\xC3\xA9\xA9\xA9", 4, 0), 4u);

    EXPECT_EQ(UTF8Prev(text, 4), 3u);
    EXPECT_EQ(UTF8Prev(text, 3), 1u);
    EXPECT_EQ(UTF8Prev(text, 1), 0u);
    EXPECT_EQ(UTF8Prev(text, 0), 0u);
    // With no lead byte to stop at, the step back ends at the start of the text.
    EXPECT_EQ(UTF8Prev("\x80\x80\x80", 3), 0u);
}

struct DecodeCase {
    const char* bytes;
    size_t size;
    uint32_t code;
};

TEST(UTF8Test, ToUCS4DecodesOneCharacterOrGivesZero)
{
    // For C3 A9 the lead gives 3 and the continuation 0x29, and 3 * 64 + 41 is 233, or 0xE9. The
    // size counts as well as the bytes: the same pair with a size of 1 gives 0.
    const DecodeCase cases[] = {
        { "A", 1, 0x41 },
        { "\xC3\xA9", 2, 0xE9 },
        { "\xE2\x82\xAC", 3, 0x20AC },
        { "\xF0\x9F\x98\x80", 4, 0x1F600 },
        { "\xF8\x88\x80\x80\x80", 5, 0x200000 },
        { "\xFD\xBF\xBF\xBF\xBF\xBF", 6, 0x7FFFFFFF },
        { "\xC0\x81", 2, 0x01 },      // overlong forms decode as they stand
        { "AB", 2, 0x41 },            // bytes beyond the form are ignored
        { "\xC3\xA9", 1, 0 },         // cut short
        { "\xC3" "A", 2, 0 },        // broken continuation
        { "\x80\x80", 2, 0 },         // no lead byte
        { "\xFF\xBF", 2, 0 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(UTF8ToUCS4(c.bytes, c.size), c.code) << c.bytes;
    EXPECT_EQ(UTF8ToUCS4(nullptr, 4), 0u);
}

struct EncodeCase {
    uint32_t code;
    std::string bytes;
};

TEST(UTF8Test, FromUCS4WritesTheShortestForm)
{
    // Several codes sit on the edges between forms: 0x7F is the last of one byte and 0x80 the
    // first of two, and the same holds for 0x7FF and 0x800, and for 0xFFFF and 0x10000.
    const EncodeCase cases[] = {
        { 0x41, "A" },
        { 0x7F, "\x7F" },
        { 0x80, "\xC2\x80" },
        { 0x7FF, "\xDF\xBF" },
        { 0x800, "\xE0\xA0\x80" },
        { 0xD83D, "\xED\xA0\xBD" }, // a surrogate unit has a form of its own
        { 0xFFFF, "\xEF\xBF\xBF" },
        { 0x10000, "\xF0\x90\x80\x80" },
        { 0x1F600, "\xF0\x9F\x98\x80" },
        { 0x200000, "\xF8\x88\x80\x80\x80" },
        { 0x7FFFFFFF, "\xFD\xBF\xBF\xBF\xBF\xBF" },
    };
    for (const auto& c : cases) {
        // Six bytes hold the longest form. The text is built from the returned length, so no
        // terminating zero is expected.
        char out[6];
        int written = UTF8FromUCS4(c.code, out);
        EXPECT_EQ(std::string(out, size_t(written)), c.bytes) << std::hex << c.code;
        EXPECT_EQ(UTF8ToUCS4(out, size_t(written)), c.code) << std::hex << c.code;
    }

    char out[6];
    // Six bytes carry 31 bits, so 0x7FFFFFFF is the largest code with a form, and larger ones
    // write nothing.
    EXPECT_EQ(UTF8FromUCS4(0x80000000u, out), 0);
    EXPECT_EQ(UTF8FromUCS4(0xFFFFFFFFu, out), 0);
    EXPECT_EQ(UTF8FromUCS4(0x41, nullptr), 0);
}

} // namespace

TEST(UTF8Test, WellFormedTextIsToldFromOtherEncodings)
{
    // Held as std::string so that the size is passed along: the zero byte inside "a\0b" is
    // ordinary text here and does not end it.
    const std::pair<std::string, bool> cases[] = {
        { "", true },
        { "K\xC3\xB6ln \xE6\x9D\xB1\xE4\xBA\xAC \xF0\x9F\x98\x80", true },
        { std::string("a\0b", 3), true },
        { "Caf\xE9", false },         // Latin-1
        { "\xC3", false },            // cut short
        { "\xC3\x28", false },        // a lead without its continuation
        { "\x80", false },            // stray continuation byte
        { "\xC0\xAF", false },        // overlong lead
        { "\xF8\x88\x80\x80\x80", false }, // old 5-byte form
    };
    for (const auto& [bytes, wellFormed] : cases)
        EXPECT_EQ(isWellFormedUTF8(bytes.data(), bytes.size()), wellFormed) << bytes;
}
