/*
 * Checks the String class: buffer growth, hashing, conversion between UTF-8 and UTF-16, escaping,
 * ordering, search, editing and its place in the object system. Many of the tests walk a table of
 * cases and print the failing input. Text goes in as UTF-8 literals or, through fromUnits, as raw
 * units, and unitsOf reads it back, so that lone surrogates and zero units can be compared one by
 * one. The natural order is also checked on random texts against naturallySmaller, a second and
 * simpler implementation. The tests share no state and can run in any order.
 */
#include "core/String.h"
#include "core/StringTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace orvel;
using namespace orvel::test;

namespace {

// Decodes through String's own constructor, so tables built with it rely on the decoding that the
// conversion tests check. It lets plain text stand beside raw unit lists in one table.
Units u(const char* utf8)
{
    return unitsOf(String(utf8));
}

// Builds the text by appending one piece at a time, so the buffer grows along the way. The
// capacity can therefore differ from that of a String constructed from the whole text at once.
String repeated(const char* text, int times)
{
    String result;
    for (int i = 0; i < times; ++i)
        result += text;
    return result;
}

// Capacity

TEST(StringCapacityTest, GrowsToTheMultipleOf128StrictlyAbove)
{
    // The expected capacity is (length / 128 + 1) * 128 in whole numbers: 127 gives 128, while 128
    // gives 256 because an exact multiple moves on to the next one.
    const std::pair<int, int> cases[] = { { 1, 128 }, { 127, 128 }, { 128, 256 }, { 129, 256 }, { 256, 384 } };
    for (auto [length, capacity] : cases) {
        String string;
        string.setLength(length);
        EXPECT_EQ(string.length(), length);
        EXPECT_EQ(string.capacity(), capacity) << length;
    }
    // Here the constructor knows the full length in advance and sizes the buffer from it, as
    // setLength does on an empty string.
    EXPECT_EQ(String(std::string(128, 'x').c_str()).capacity(), 256);
    // Grown one unit at a time, 128 units still fit the first buffer.
    EXPECT_EQ(repeated("x", 128).capacity(), 128);
}

TEST(StringCapacityTest, KeepsItsBufferUntilItMustGrowAndFreesItOnlyAtZero)
{
    String string("abc");
    ASSERT_EQ(string.capacity(), 128);
    // Kept only to compare addresses and never read through, since growing the string below may
    // free this buffer.
    const uint16_t* buffer = string.units();

    // Exactly 128 units fit the buffer that is already there, so nothing is reallocated. An empty
    // string set to the same length would take 256.
    string.setLength(128);
    EXPECT_EQ(string.units(), buffer);
    EXPECT_EQ(string.capacity(), 128);

    // One unit more than the buffer holds forces a new one, and the old units must be carried over
    // into it.
    string.setLength(129);
    EXPECT_EQ(string.capacity(), 256);
    EXPECT_EQ(string.subString(0, 3), "abc");

    // Shrinking to a length other than zero keeps the larger buffer, so the capacity depends on a
    // string's past and not just on its length.
    string.setLength(5);
    EXPECT_EQ(string.capacity(), 256);

    // A negative length is ignored: it neither clears the string nor counts as zero.
    string.setLength(-1);
    EXPECT_EQ(string.length(), 5);

    string.setLength(0);
    EXPECT_EQ(string.capacity(), 0);
    EXPECT_EQ(string.units(), nullptr);
}

TEST(StringCapacityTest, CopiesTakeTheCapacityOfTheirLength)
{
    // Growing to 300 units takes the capacity to 384, and cutting the length to 5 leaves it there.
    // The copy is sized from the 5 units alone, which gives 128.
    String big = repeated("x", 300);
    big.setLength(5);
    String copy(big);
    EXPECT_EQ(copy.capacity(), 128);
    EXPECT_EQ(copy, big);

    String emptied("abc");
    // Removing the whole text ends in the same state as setLength(0): no buffer and null units,
    // not a buffer of 128 with nothing in it.
    emptied.removeRange(0, 3);
    EXPECT_EQ(emptied.capacity(), 0);
    EXPECT_EQ(emptied.units(), nullptr);
}

TEST(StringCapacityTest, ACompactTextHoldsItsLengthAndGrowsAsAnyOther)
{
    String text("abcdef");
    // Compacting gives up the spare room, so the capacity drops from 128 to 6. The next append no
    // longer fits and goes back to the usual multiples of 128.
    text.compact();
    EXPECT_EQ(text.capacity(), 6);
    EXPECT_EQ(text, "abcdef");
    text += "g";
    EXPECT_EQ(text.capacity(), 128);
    EXPECT_EQ(text, "abcdefg");
    // Compacting a string without a buffer must leave it without one.
    text.setLength(0);
    text.compact();
    EXPECT_EQ(text.capacity(), 0);
    EXPECT_EQ(text.units(), nullptr);

    // The temporary source is gone after this statement, so the checks below hold only if exact
    // has made its own copy of the three units.
    String exact = String::exact(String("xyz").units(), 3);
    EXPECT_EQ(exact.capacity(), 3);
    EXPECT_EQ(exact, "xyz");
    // A null source gives an empty string whatever the count, so the 4 is not used to read or to
    // allocate.
    EXPECT_EQ(String::exact(nullptr, 4).capacity(), 0);
    EXPECT_EQ(String::exact(exact.units(), 0).length(), 0);

    // The callback receives the new buffer and has to write all 4 units itself. Indexes 0 to 3
    // give 'w', 'x', 'y' and 'z', and the capacity is exactly the count.
    String filled = String::filled(4, [](uint16_t* units) {
        for (int index = 0; index < 4; ++index)
            units[index] = uint16_t('w' + index);
    });
    EXPECT_EQ(filled.capacity(), 4);
    EXPECT_EQ(filled, "wxyz");
    // With a count of 0 there is no buffer to hand over, so the callback must not run at all.
    bool called = false;
    EXPECT_EQ(String::filled(0, [&](uint16_t*) { called = true; }).units(), nullptr);
    EXPECT_FALSE(called) << "nothing to write in an empty text";
}

TEST(StringHashTest, EqualTextsHashAlikeWhateverTheirBuffers)
{
    const char* texts[] = { "", "a", "abc", "abcd", "abcde", "/Volumes/Disk/Photos/IMG_0001.JPG", "été", "\xF0\x9F\x8C\x8A" };
    for (const char* utf8 : texts) {
        String plain(utf8);
        String grown = repeated(utf8, 1);
        // Growing by 300 units and shrinking back leaves the same text in a larger buffer, with
        // unused units behind its end. A hash that read beyond the length, or took in the
        // capacity, would differ from that of plain. For "" the second call frees the buffer
        // again.
        grown.setLength(grown.length() + 300);
        grown.setLength(plain.length());
        EXPECT_EQ(plain.hash(), grown.hash()) << utf8;
        EXPECT_EQ(plain.hash(), String::exact(plain.units(), plain.length()).hash()) << utf8;
    }
    // Texts that differ in one unit, anywhere, or only in length, hash apart.
    std::set<uint64_t> hashes;
    // The first texts differ in one unit at the start, middle or end, or have one unit more or
    // less. The runs of "a" differ in length alone, from 1 to 5.
    const char* variants[] = { "/photos/a.jpg", "/photos/b.jpg", "/photos/a.jpG", "Photos/a.jpg", "/photos/a.jpg ",
        "/photos/a.jp", "", "a", "aa", "aaa", "aaaa", "aaaaa" };
    for (const char* utf8 : variants)
        hashes.insert(String(utf8).hash());
    // The set drops duplicates, so a single collision among the variants makes it smaller than the
    // table.
    EXPECT_EQ(hashes.size(), std::size(variants));
}

// Conversions

struct DecodeCase {
    // May be malformed on purpose. It is read as a C string, so it ends at its first zero byte.
    const char* utf8;
    Units units;
};

TEST(StringConversionTest, DecodesUTF8IntoUTF16Units)
{
    // Some literals are split, as in "\x80" "abc", because a hexadecimal escape takes in all the
    // hexadecimal digits that follow it. A pair is worked out from the value less 0x10000: for
    // U+1F600 that is 0xF600, whose upper ten bits 0x3D give 0xD83D and whose lower ten bits 0x200
    // give 0xDE00.
    const DecodeCase cases[] = {
        { "caf\xC3\xA9", { 'c', 'a', 'f', 0xE9 } },
        { "", {} },
        { "\x80" "abc", {} }, // stray continuation byte at a lead position
        { "\xC3" "A", { 0 } }, // a broken sequence that passes the count
        { "ab\xC3", { 'a', 'b', 0 } }, // a byte for each character, and yet not ASCII
        // Above U+FFFF: a surrogate pair, not the low 16 bits.
        { "\xF0\x9F\x98\x80", { 0xD83D, 0xDE00 } },
        { "a\xF0\x9F\x98\x80z", { 'a', 0xD83D, 0xDE00, 'z' } },
        { "\xF4\x8F\xBF\xBF", { 0xDBFF, 0xDFFF } },
        // Surrogates written one by one read back as they were.
        { "\xED\xA0\xBD", { 0xD83D } },
        { "\xED\xA0\xBD\xED\xB8\x80", { 0xD83D, 0xDE00 } },
        // The old 5-byte form lies beyond Unicode.
        { "\xF8\x88\x80\x80\x80", { 0xFFFD } },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(unitsOf(String(c.utf8)), c.units) << c.utf8;
        // Appending has to count the same units as constructing does. The "<" makes the target
        // non-empty, so a character of two units must bring the length to 3.
        String appended("<");
        appended += c.utf8;
        EXPECT_EQ(appended.length(), 1 + int(c.units.size())) << c.utf8;
    }
    EXPECT_TRUE(String(nullptr).isEmpty());
}

TEST(StringConversionTest, CountsTwoUnitsForEachCharacterAboveU_FFFF)
{
    // Each character takes two units, so 100 of them make 200 and the buffer grows once, from 128
    // to 256. Counting characters instead would leave it too small.
    String emoji = repeated("\xF0\x9F\x8E\x89", 100);
    EXPECT_EQ(emoji.length(), 200);
    EXPECT_EQ(emoji.capacity(), 256);
    EXPECT_EQ(String(emoji.asCString().c_str()), emoji);
}

struct EncodeCase {
    Units units;
    std::string utf8;
};

TEST(StringConversionTest, EncodesUnitsAndJoinsValidSurrogatePairs)
{
    // Only a high surrogate directly followed by a low one is joined into four bytes. Any other
    // surrogate is written alone in three bytes, which the decoder reads back unchanged. In
    // 0xD83D, 0xD83D, 0xDE00 the first unit has no partner and the last two form the pair.
    const EncodeCase cases[] = {
        { {}, "" },
        { { 'A', 0xE9, 0x20AC }, "A\xC3\xA9\xE2\x82\xAC" },
        { { 0xD83D, 0xDE00 }, "\xF0\x9F\x98\x80" },
        { { 0xD83D }, "\xED\xA0\xBD" },
        { { 0xDE00 }, "\xED\xB8\x80" },
        { { 0xD83D, 'a' }, "\xED\xA0\xBD" "a" },
        { { 0xDE00, 0xD83D }, "\xED\xB8\x80\xED\xA0\xBD" },
        { { 0xD83D, 0xD83D, 0xDE00 }, "\xED\xA0\xBD\xF0\x9F\x98\x80" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(fromUnits(c.units).asCString(), c.utf8);
}

TEST(StringConversionTest, FileNamesRoundTripThroughUTF8)
{
    const char* names[] = {
        "IMG_1234.JPG",
        "/home/anna/Photos/\xC3\x89t\xC3\xA9 \xC3\xA0 Paris/plage 2.png",
        "party \xF0\x9F\x8E\x89 2024/\xF0\x9F\x98\x80\xF0\x9F\x98\x80.jpg",
        "\xE4\xB8\x8A\xE6\xB5\xB7.heic",
    };
    // The bytes must come back identical, since a file name that changed on the way would no
    // longer lead to the same file.
    for (const char* name : names)
        EXPECT_EQ(String(name).asCString(), name);
}

TEST(StringConversionTest, AssignmentsAndConstructorsCopyTheText)
{
    String first("ab");
    String second("c\xC3\xA9");
    EXPECT_EQ(String(first, second), "abc\xC3\xA9");
    // The left side has no buffer, so joining has to cope with null units of length 0.
    EXPECT_EQ(String(String(), first), "ab");

    String assigned;
    assigned = std::string("x\xC3\xA9");
    EXPECT_EQ(unitsOf(assigned), (Units { 'x', 0xE9 }));
    assigned = first;
    EXPECT_EQ(assigned, "ab");

    // The source is read after the move on purpose: String promises that it is left empty, without
    // a buffer, and ready to be assigned again.
    String moved(std::move(assigned));
    EXPECT_EQ(moved, "ab");
    EXPECT_TRUE(assigned.isEmpty());
    EXPECT_EQ(assigned.capacity(), 0);
    assigned = String("zz");
    EXPECT_EQ(assigned, "zz");

    // A null pointer gives an empty text even when the count says 3.
    EXPECT_EQ(String(nullptr, 3), "");
    EXPECT_EQ(moved.unitAt(1), 'b');
    // Both the index just past the end and a negative one give 0 instead of reading outside the
    // buffer. A result of 0 can therefore also be a stored zero unit.
    EXPECT_EQ(moved.unitAt(2), 0);
    EXPECT_EQ(moved.unitAt(-1), 0);
}

// Escapes

struct EscapeCase {
    const char* text;
    // False escapes spaces, slashes and the bytes of accented letters too; true leaves the text
    // readable and escapes only "<", ">", "/" and "%".
    bool markupOnly;
    const char* escaped;
};

TEST(StringEscapeTest, EscapesEverythingOrOnlyMarkupAndPercent)
{
    // Escaping works on the UTF-8 bytes, so é becomes the two escapes %c3%a9. The "%" is escaped
    // in both modes: if "%3c" were left as it is, reading it back would give "<".
    const EscapeCase cases[] = {
        { "a b/\xC3\xA9", false, "a%20b%2f%c3%a9" },
        { "100%", false, "100%25" },
        { "<a href=x/>", true, "%3ca href=x%2f%3e" },
        { "caf\xC3\xA9 & co", true, "caf\xC3\xA9 & co" },
        { "100%", true, "100%25" },
        { "%3c", true, "%253c" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(String(c.text).asCStringEscape(c.markupOnly), c.escaped) << c.text;
}

TEST(StringEscapeTest, EveryTextRoundTripsInBothModes)
{
    // These include texts that already look like escapes, whole or cut short, because they are the
    // ones that break when a "%" is written without being escaped.
    const char* texts[] = { "", "plain", "100%", "%3c not markup", "50%off", "x%4", "<b>a/b</b>",
        "\xC3\x89t\xC3\xA9 \xF0\x9F\x98\x80", "%", "%%" };
    for (const char* text : texts) {
        for (bool markupOnly : { false, true }) {
            String read;
            read.assignCStringUnescape(String(text).asCStringEscape(markupOnly));
            EXPECT_EQ(read, text) << text << (markupOnly ? " (markup)" : "");
        }
    }
}

struct UnescapeCase {
    const char* text;
    Units units;
};

TEST(StringEscapeTest, UnescapesHexPairsAndKeepsAnyOtherPercent)
{
    // Escapes become bytes first and the result is then decoded as UTF-8, which is why %c3%a9
    // gives the single unit 0xE9. A "%" followed by at least two bytes and a hexadecimal digit
    // uses up both bytes even if the second is no digit: "%3z!" gives 3 and "!", and the "z" is
    // lost.
    const UnescapeCase cases[] = {
        { "%3cb%3e", { '<', 'b', '>' } },
        { "%c3%a9", { 0xE9 } },
        { "%C3%A9", { 0xE9 } },
        { "x%4", { 'x', '%', '4' } },  // a "%" among the last two bytes
        { "100%", { '1', '0', '0', '%' } },
        { "%3z!", { 3, '!' } },       // as far as the hexadecimal digits go
        { "50%off", { '5', '0', '%', 'o', 'f', 'f' } }, // no digit after "%": a literal "%"
        { "%-1", { '%', '-', '1' } },
        { "a%00b", { 'a' } },         // a zero byte ends the text
    };
    for (const auto& c : cases) {
        String string;
        string.assignCStringUnescape(c.text);
        EXPECT_EQ(unitsOf(string), c.units) << c.text;
    }
}

// Comparison

TEST(StringComparisonTest, EqualityWithCStringsDecodesThemFirst)
{
    EXPECT_TRUE(String("caf\xC3\xA9") == "caf\xC3\xA9");
    EXPECT_TRUE(String("abc") != "abd");
    EXPECT_TRUE(String("ab") != "abc");
    EXPECT_TRUE(String() == "\x80" "abc");
    // The stray byte decodes to an empty text, so this compares "a" with "".
    EXPECT_FALSE(String("a") == "\x80");
    EXPECT_TRUE(fromUnits({ 0xD83D, 0xDE00 }) == "\xF0\x9F\x98\x80");
}

struct OrderCase {
    Units a;
    Units b;
    // Both directions are stored because two texts can tie, and a tie shows as false in both.
    bool aBeforeB;
    bool bBeforeA;
};

TEST(StringComparisonTest, IsSmallerIsCodeUnitOrder)
{
    const OrderCase cases[] = {
        { u("ABC"), u("abc"), true, false },
        { u("ab"), u("abc"), true, false },
        { u("abc"), u("abc"), false, false },
        { u(""), u("a"), true, false },
        { u(""), u(""), false, false },
        { u("z"), { 0xE9 }, true, false },
        { { 0xE9 }, { 0xD83D }, true, false }, // unsigned, not signed, units
    };
    for (const auto& c : cases) {
        EXPECT_EQ(fromUnits(c.a).isSmaller(fromUnits(c.b)), c.aBeforeB) << fromUnits(c.a).asCString();
        EXPECT_EQ(fromUnits(c.b).isSmaller(fromUnits(c.a)), c.bBeforeA) << fromUnits(c.b).asCString();
    }
}

// StringLess has to treat equal texts as one key whatever their buffers: the two "abc" entries
// meet in one element with the count 2.
TEST(StringComparisonTest, StringLessOrdersMapsByCodeUnits)
{
    std::map<String, int, StringLess> map;
    for (const char* key : { "abc", "ab", "ABC", "abc" })
        map[key] += 1;
    std::vector<std::string> keys;
    for (const auto& [key, count] : map)
        keys.push_back(key.asCString());
    EXPECT_EQ(keys, (std::vector<std::string> { "ABC", "ab", "abc" }));
    EXPECT_EQ(map[String("abc")], 2);
}

TEST(StringComparisonTest, FoldsOnlyAsciiAndLowerCaseLatin1Letters)
{
    // The cases sit on both sides of each folded range: 0xE5 folds to 'A' but 0xE6 stays, and 0xF6
    // folds to 'O' but 0xF7 and 0xF8 stay. Capital accented letters such as 0xC9 are not folded,
    // so here é equals E while É does not.
    const std::pair<uint16_t, uint16_t> cases[] = {
        { 'a', 'A' }, { 'z', 'Z' }, { 'A', 'A' }, { '`', '`' }, { '{', '{' }, { '7', '7' },
        { 0xE0, 'A' }, { 0xE5, 'A' }, { 0xE6, 0xE6 }, { 0xE7, 'C' }, { 0xE8, 'E' }, { 0xEB, 'E' },
        { 0xEC, 'I' }, { 0xEF, 'I' }, { 0xF0, 'O' }, { 0xF1, 'N' }, { 0xF2, 'O' }, { 0xF6, 'O' },
        { 0xF7, 0xF7 }, { 0xF8, 0xF8 }, { 0xF9, 'U' }, { 0xFC, 'U' }, { 0xFD, 'Y' }, { 0xFE, 0xFE },
        { 0xFF, 'Y' }, { 0xC0, 0xC0 }, { 0xC9, 0xC9 }, { 0xDF, 0xDF }, { 0x100, 0x100 }, { 0xD83D, 0xD83D },
    };
    for (auto [unit, folded] : cases)
        EXPECT_EQ(String::foldedUnit(unit), folded) << std::hex << unit;
}

TEST(StringComparisonTest, IsSmallerAlphaNumericIsNaturalOrder)
{
    // A run of digits counts as one number and any other unit as its folded value. The long cases
    // matter when identical starts are skipped: "ab129" and "ab1205" share "ab12", and comparing
    // the rest alone would set 9 against 05 and give the wrong order. The whole runs, 129 and
    // 1205, have to be compared.
    const OrderCase cases[] = {
        { u("img2"), u("img10"), true, false },
        { u("img2"), u("Img10"), true, false },
        { u("file2"), u("File10"), true, false },
        { u("IMG_0009.JPG"), u("IMG_0010.JPG"), true, false },
        { u("\xC3\xA9"), u("E"), false, false },  // é folds to E
        { u("\xC3\xA9"), u("e"), false, false },
        { u("Z"), u("\xC3\x89"), true, false },   // É does not fold
        { u("a1"), u("a01"), true, false },       // equal values, then the shorter text
        { u("aB"), u("a70"), true, false },       // the run 70 against the letter B (66)
        { u("a7"), u("aB"), true, false },
        { u("photo"), u("photo1"), true, false },
        { u(""), u("a"), true, false },
        { u(""), u(""), false, false },
        { u("abc"), u("ABC"), false, false },
        // Runs of digits are 32-bit: 2^32 wraps to 0, and 2^31 is negative.
        { u("4294967296"), u("1"), true, false },
        { u("2147483648"), u("1"), true, false },
        { u("x"), { 0xD83D, 0xDE00 }, true, false },
        // Long identical starts, with digit runs that begin inside them.
        { u("IMG_1234.JPG"), u("IMG_1240.JPG"), true, false },
        { u("ab129"), u("ab1205"), true, false },
        { u("abcdefgh7"), u("abcdefgh10"), true, false },
        { u("holiday 19"), u("holiday 190"), true, false },
        { u("Screenshot 1"), u("Screenshot 0001"), true, false },
        { u("abcdefgh"), u("abcdefghi"), true, false },
        { u("abcdefgh"), u("abcdefgh"), false, false },
        { u("ABCDEFGH2"), u("abcdefgh10"), true, false },
    };
    for (const auto& c : cases) {
        String a = fromUnits(c.a);
        String b = fromUnits(c.b);
        EXPECT_EQ(a.isSmallerAlphaNumeric(b), c.aBeforeB) << a.asCString() << " < " << b.asCString();
        EXPECT_EQ(b.isSmallerAlphaNumeric(a), c.bBeforeA) << b.asCString() << " < " << a.asCString();
    }
}

// The natural order exactly as defined, key by key, to check the fast comparison against.
bool naturallySmaller(const Units& a, const Units& b)
{
    // The key function reads a unit before it checks the length, so empty texts are settled here.
    // An empty text comes before any other, and two empty ones tie.
    if (a.empty() || b.empty())
        return a.size() < b.size();
    // Takes one key from the text and moves index past it: a whole run of digits or a single unit.
    // The index must be inside the text on entry. Letters and numbers share one scale, so 'B',
    // which is 66, sorts before the run 70.
    auto key = [](const Units& text, size_t& index) -> int32_t {
        auto isDigit = [](uint16_t unit) { return unit >= '0' && unit <= '9'; };
        if (!isDigit(text[index]))
            return String::foldedUnit(text[index++]);
        // Unsigned, so that a long run wraps instead of overflowing a signed value: 4294967296
        // becomes 0. The cast on return then turns 2147483648 into a negative number.
        uint32_t value = 0;
        while (index < text.size() && isDigit(text[index]))
            value = value * 10 + uint32_t(text[index++] - '0');
        return int32_t(value);
    };
    // The two positions move separately, because equal keys can differ in length: "01" takes two
    // units and "1" takes one.
    size_t i = 0;
    size_t j = 0;
    while (true) {
        int32_t keyA = key(a, i);
        int32_t keyB = key(b, j);
        if (keyA != keyB)
            return keyA < keyB;
        bool aEnded = i >= a.size();
        bool bEnded = j >= b.size();
        // With equal keys so far, the text that runs out first is smaller, even if it has as many
        // units as the other. "a01" thus comes before "a1x".
        if (aEnded != bEnded)
            return aEnded;
        // All keys are equal, so the number of units decides: "a1" comes before "a01". Texts of
        // equal length, such as "abc" and "ABC", tie.
        if (aEnded)
            return a.size() < b.size();
    }
}

TEST(StringComparisonTest, IsSmallerAlphaNumericAgreesWithItsDefinition)
{
    // Few distinct units, so that random texts share long starts and digit runs.
    const uint16_t alphabet[] = { 'a', 'A', 'b', '0', '1', '9', ' ', 0xE9, 'E' };
    // The fixed seed gives the same texts on each run, so a failure can be repeated.
    std::mt19937 random(7);
    auto randomText = [&] {
        Units text(random() % 14);
        for (auto& unit : text)
            unit = alphabet[random() % std::size(alphabet)];
        return text;
    };
    for (int round = 0; round < 20000; ++round) {
        Units a = randomText();
        // Independent random texts mostly differ near the start. Half of the time b begins as a
        // copy of a, and below it may get one changed unit, which moves the first difference deep
        // into the text.
        Units b = random() % 2 ? a : randomText();
        // The check for an empty text also keeps the modulo below from dividing by zero.
        if (!b.empty() && random() % 2)
            b[random() % b.size()] = alphabet[random() % std::size(alphabet)];
        EXPECT_EQ(fromUnits(a).isSmallerAlphaNumeric(fromUnits(b)), naturallySmaller(a, b))
            << fromUnits(a).asCString() << " < " << fromUnits(b).asCString();
    }
}

TEST(StringComparisonTest, IsSmallerAlphaNumericIsAStrictWeakOrder)
{
    // "a01" has the keys of "a1" and ends first: it sorts before both longer names, so that
    // ties stay transitive and std::sort keeps to its range.
    EXPECT_TRUE(String("a01").isSmallerAlphaNumeric("a1x"));
    // Were the lengths compared as soon as one text ended, "a01" would tie with both "a1x" and
    // "a1y", as all three have 3 units, and yet "a1x" comes before "a1y".
    EXPECT_TRUE(String("a01").isSmallerAlphaNumeric("a1y"));
    EXPECT_TRUE(String("a1x").isSmallerAlphaNumeric("a1y"));

    const uint16_t alphabet[] = { 'a', 'A', '0', '1', 'x', 0xE9, 'E' };
    std::mt19937 random(11);
    std::vector<String> texts;
    // Texts of at most 4 units from a small alphabet make ties and duplicates likely, which is
    // where an order tends to fail. All triples are tried, 60 * 60 * 60 = 216000 of them.
    for (int n = 0; n < 60; ++n) {
        Units text(random() % 5);
        for (auto& unit : text)
            unit = alphabet[random() % std::size(alphabet)];
        texts.push_back(fromUnits(text));
    }
    auto tie = [](const String& a, const String& b) {
        return !a.isSmallerAlphaNumeric(b) && !b.isSmallerAlphaNumeric(a);
    };
    for (const String& a : texts) {
        EXPECT_FALSE(a.isSmallerAlphaNumeric(a));
        for (const String& b : texts)
            for (const String& c : texts) {
                if (a.isSmallerAlphaNumeric(b) && b.isSmallerAlphaNumeric(c)) {
                    EXPECT_TRUE(a.isSmallerAlphaNumeric(c));
                }
                // Ties must carry over as well, or std::sort would be given an order that breaks
                // its requirements and its behaviour would be undefined.
                if (tie(a, b) && tie(b, c)) {
                    EXPECT_TRUE(tie(a, c)) << a.asCString() << " " << b.asCString() << " " << c.asCString();
                }
            }
    }
    std::sort(texts.begin(), texts.end(), [](const String& a, const String& b) { return a.isSmallerAlphaNumeric(b); });
    EXPECT_TRUE(std::is_sorted(texts.begin(), texts.end(),
        [](const String& a, const String& b) { return a.isSmallerAlphaNumeric(b); }));
}

// Search

struct FindCase {
    const char* text;
    const char* needle;
    int from;
    // The end is exclusive, and -1 stands for the end of the text. A match has to lie wholly
    // before it.
    int to;
    int found;
};

TEST(StringSearchTest, FindHonoursItsRange)
{
    const FindCase cases[] = {
        { "banana", "a", 0, -1, 1 },
        { "banana", "na", 3, 5, -1 }, // the match at 4 would end beyond the end
        { "banana", "na", 3, 6, 4 },
        { "banana", "na", 3, 99, 4 }, // an end beyond the length is the length
        { "banana", "a", 0, -2, -1 }, // other negative ends find nothing
        { "banana", "a", 2, 2, -1 },
        { "banana", "", 0, -1, -1 },
        { "banana", "a", 6, -1, -1 },
        { "banana", "a", 9, -1, -1 },
        { "banana", "a", -3, -1, 1 }, // a negative start counts as 0
        { "banana", "banana", 0, 6, 0 },
        { "banana", "bananas", 0, -1, -1 },
        { "", "a", 0, -1, -1 },
        { "banana", "A", 0, -1, -1 },
    };
    for (const auto& c : cases) {
        String text(c.text);
        String needle(c.needle);
        EXPECT_EQ(text.find(needle, c.from, c.to), c.found) << c.text << " / " << c.needle << " " << c.from;
        // findRef has to give the same answer as find for the same arguments, on hits and misses
        // alike.
        EXPECT_EQ(text.findRef(needle, c.from, c.to), c.found) << c.text << " / " << c.needle;
    }
}

TEST(StringSearchTest, CaseInsensitiveFindFoldsBothSides)
{
    // This search folds more than String::foldedUnit does: É and é match here, although foldedUnit
    // leaves 0xC9 as it is. The two cannot simply replace each other.
    const FindCase cases[] = {
        { "caf\xC3\xA9", "CAFE", 0, -1, 0 },
        { "x caf\xC3\xA9", "Caf\xC3\xA8", 0, -1, 2 },
        { "E", "\xC3\xA9", 0, -1, 0 },
        { "e", "\xC3\xA9", 0, -1, 0 },
        { "\xC3\xA9", "\xC3\xA9", 0, -1, 0 },
        { "\xC3\xA8", "\xC3\xA9", 0, -1, 0 },
        { "\xC3\x89", "\xC3\xA9", 0, -1, 0 }, // capital accented letters fold as well
        { "\xC3\xA9", "\xC3\x89", 0, -1, 0 },
        { "BANANA", "na", 3, 5, -1 },
        { "BANANA", "na", 3, -1, 4 },
        { "BANANA", "", 0, -1, -1 },
    };
    for (const auto& c : cases) {
        String text(c.text);
        String needle(c.needle);
        EXPECT_EQ(text.findCaseInsensitive(needle, c.from, c.to), c.found) << c.text << " / " << c.needle;
        EXPECT_EQ(text.findCaseInsensitiveRef(needle, c.from, c.to), c.found) << c.text << " / " << c.needle;
    }
}

TEST(StringSearchTest, BeginsAndEndsWithCompareUnitsExactly)
{
    String name("photo.jpg");
    EXPECT_TRUE(name.beginsWith("photo"));
    // An empty text begins and ends every name, whereas find reports an empty needle as not found.
    EXPECT_TRUE(name.beginsWith(""));
    EXPECT_TRUE(name.beginsWith(name));
    EXPECT_FALSE(name.beginsWith("Photo"));
    // A prefix longer than the text is simply no match.
    EXPECT_FALSE(String("ab").beginsWith("abc"));
    EXPECT_TRUE(name.endsWith(".jpg"));
    EXPECT_TRUE(name.endsWith(""));
    EXPECT_FALSE(name.endsWith(".JPG"));
    EXPECT_FALSE(String("bc").endsWith("abc"));
}

// Editing

struct SubStringCase {
    int from;
    int to;
    const char* result;
};

TEST(StringEditingTest, SubStringClampsItsRange)
{
    // A negative start counts as 0, an end past the text as its length, and a start at or after
    // the end gives an empty text. As in find, an end of -1 means the end of the text.
    const SubStringCase cases[] = {
        { 2, -1, "nana" }, { 4, 2, "" }, { -3, 2, "ba" }, { 0, 99, "banana" }, { 6, -1, "" }, { 1, 3, "an" },
        { 3, 3, "" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(String("banana").subString(c.from, c.to), c.result) << c.from << ".." << c.to;
}

struct InsertCase {
    const char* text;
    const char* inserted;
    int at;
    const char* result;
};

TEST(StringEditingTest, InsertClampsItsPosition)
{
    const InsertCase cases[] = {
        { "ab", "x", 99, "abx" }, { "ab", "x", -5, "xab" }, { "ab", "xy", 1, "axyb" }, { "ab", "", 1, "ab" },
        { "", "x", 0, "x" },
    };
    for (const auto& c : cases) {
        String string(c.text);
        string.insert(c.inserted, c.at);
        EXPECT_EQ(string, c.result) << c.text << " + " << c.inserted << " at " << c.at;
    }

    String twice("ab");
    // The inserted text is the string being changed, so its units must be read as they were before
    // the insertion: "a", then "ab", then "b".
    twice.insert(twice, 1);
    EXPECT_EQ(twice, "aabb");

    // The 127 units sit in a buffer of 128, so two more force it to grow while the whole old text
    // moves up by two.
    String grown = repeated("x", 127);
    grown.insert("yz", 0);
    EXPECT_EQ(grown.length(), 129);
    EXPECT_EQ(grown.capacity(), 256);
    EXPECT_TRUE(grown.beginsWith("yzxxx"));
    EXPECT_TRUE(grown.endsWith("xxx"));
}

struct RemoveCase {
    int start;
    int count;
    const char* result;
};

TEST(StringEditingTest, RemoveRangeChangesNothingOutsideTheText)
{
    // Unlike subString and insert, a range that does not fit is refused and not clamped: start 1
    // with count 5 leaves "abc" whole instead of cutting it to "a".
    const RemoveCase cases[] = {
        { 1, 1, "ac" }, { 0, 3, "" }, { 1, 5, "abc" }, { -1, 1, "abc" }, { 3, 0, "abc" }, { 1, -1, "abc" },
        { 4, 0, "abc" }, { 2, 1, "ab" },
    };
    for (const auto& c : cases) {
        String string("abc");
        string.removeRange(c.start, c.count);
        EXPECT_EQ(string, c.result) << c.start << ", " << c.count;
    }
}

struct ReplaceCase {
    const char* text;
    const char* old;
    const char* replacement;
    int from;
    int to;
    int count;
    const char* result;
};

TEST(StringEditingTest, ReplaceSearchesOnlyTheTextAfterEachReplacement)
{
    // The search goes on after the inserted text, so replacing "a" with "aa" ends after 3 rounds.
    // The end stays a fixed index: in "abab" up to 3, the first replacement pushes the second "a"
    // to index 3, out of range. In "aaaa" each removal pulls the next "a" to index 0, so all 4 go.
    const ReplaceCase cases[] = {
        { "aaa", "a", "aa", 0, -1, 3, "aaaaaa" },
        { "banana", "a", "o", 0, -1, 3, "bonono" },
        { "banana", "a", "o", 2, -1, 2, "banono" },
        { "banana", "", "x", 0, -1, 0, "banana" },
        { "banana", "na", "NA", 0, 4, 1, "baNAna" },
        { "banana", "an", "", 0, -1, 2, "ba" },
        // The end is not shifted as the text grows or shrinks.
        { "abab", "a", "xx", 0, 3, 1, "xxbab" },
        { "aaaa", "a", "", 0, 3, 4, "" },
    };
    for (const auto& c : cases) {
        String string(c.text);
        EXPECT_EQ(string.replace(c.old, c.replacement, c.from, c.to), c.count) << c.text;
        EXPECT_EQ(string, c.result) << c.text;
    }

    // The text serves as its own search text, so the replacement must still work out when the
    // needle changes along with it.
    String self("abc");
    EXPECT_EQ(self.replace(self, "x"), 1);
    EXPECT_EQ(self, "x");
}

// Object model

TEST(StringObjectTest, ActsAsARegisteredObject)
{
    String text("caf\xC3\xA9");
    // The clone belongs to the caller, and the unique_ptr deletes it. The pointer from the cast
    // below only borrows it.
    std::unique_ptr<Object> copy(text.clone());
    auto* cloned = dynamic_cast<String*>(copy.get());
    // An assertion that ends the test, because the next lines dereference the pointer.
    ASSERT_NE(cloned, nullptr);
    EXPECT_EQ(*cloned, text);
    EXPECT_TRUE(cloned->isFloating());
    EXPECT_EQ(text.asString(), text);
    EXPECT_TRUE(text.stringRepresentationForDisplay());
    EXPECT_EQ(text.typeAsString(), "string");
    EXPECT_EQ(String::classTypeAsString(), "string");
    EXPECT_EQ(text.typeAsID(), 0x53545249u);
    EXPECT_EQ(String::classTypeAsID(), 0x53545249u);
}

TEST(StringObjectTest, FactoryMakesEmptyStringsByNameAndCode)
{
    for (Object* made : { Object::newByType(String("string")), Object::newByType(fourCC("STRI")) }) {
        // Takes ownership before the assertion below, which may leave the test early.
        std::unique_ptr<Object> owner(made);
        auto* string = dynamic_cast<String*>(made);
        ASSERT_NE(string, nullptr);
        EXPECT_TRUE(string->isEmpty());
        EXPECT_TRUE(string->isFloating());
    }
    // Type names are case-sensitive, and a name that is not registered gives null.
    EXPECT_EQ(Object::newByType(String("String")), nullptr);
}

} // namespace
