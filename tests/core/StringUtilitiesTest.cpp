/*
 * Checks String's scanning, splitting, trimming, canonical composition, number formatting, path
 * and file operations against literal expected results. Many tests walk a table of cases and print
 * the input when a case fails, so a new rule usually means one more row. Positions and lengths
 * count the string's units, not the bytes of the UTF-8 literals it is built from, so \xC3\xA9
 * counts as one. The file tests work in a TemporaryFolder and compare what String wrote or read
 * with the bytes on disk.
 */
#include "core/List.h"
#include "core/String.h"
#include "core/StringTestSupport.h"
#include "platform/TemporaryFolder.h"
#include "core/FileSystemPath.h"

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <vector>

using namespace orvel;
using namespace orvel::test;

namespace {

// Copies the pieces into plain strings, so that whole lists can be compared and printed as
// vectors. The objects are read through the accessor that does not retain, so nothing is released
// here and the list remains the caller's to release.
std::vector<std::string> piecesOf(List* list)
{
    std::vector<std::string> pieces;
    for (int i = 0; i < list->length(); ++i)
        pieces.push_back(list->objectAtPosNoRetain(i)->asString().asCString());
    return pieces;
}

// Scanning

TEST(StringScanningTest, FindsTheFirstUnitOfEachClassInsideTheRange)
{
    // The scan is a pointer to member, so one loop covers the three searches, which share a
    // signature and the same range rules.
    struct Case {
        const char* text;
        int (String::*scan)(int, int) const;
        int from;
        int to;
        int expected;
    };
    // The range ends before `to`, and -1 means the end of the text. In "ab cd" the space is at 2,
    // so the range 0 to 2 misses it. Bounds outside the text are pulled in, as -4 to 99 still
    // finds it, but a `to` of -2 gives an empty range. An accented letter is not alphanumeric
    // here: in "--é-7" the é at 2 is passed over and the 7 at 4 is found.
    const Case cases[] = {
        { "ab\tc", &String::findNextSpace, 0, -1, 2 },
        { "  \r\nx", &String::findNextNonSpace, 0, -1, 4 },
        { "--\xC3\xA9-7", &String::findNextAlphanumeric, 0, -1, 4 },
        // Only the four white-space units count: a form feed is not one.
        { "\f", &String::findNextNonSpace, 0, -1, 0 },
        { "ab cd", &String::findNextSpace, 3, -1, -1 },
        { "ab cd", &String::findNextSpace, 0, 2, -1 },
        { "ab cd", &String::findNextSpace, -4, 99, 2 },
        { "ab cd", &String::findNextSpace, 5, -1, -1 },
        { "ab cd", &String::findNextSpace, 0, -2, -1 },
        { "   ", &String::findNextNonSpace, 0, -1, -1 },
        { "", &String::findNextAlphanumeric, 0, -1, -1 },
    };
    for (const Case& c : cases)
        EXPECT_EQ((String(c.text).*c.scan)(c.from, c.to), c.expected) << c.text << " from " << c.from << " to " << c.to;
}

TEST(StringScanningTest, CountsUnitsAndLineFeeds)
{
    // Line feeds are counted, not lines: a text without one gives 0, and a carriage return before
    // the feed adds nothing.
    EXPECT_EQ(String("a\nb\n").countLines(), 2);
    EXPECT_EQ(String("a\r\nb").countLines(), 1);
    EXPECT_EQ(String("ab").countLines(), 0);
    EXPECT_EQ(String("banana").countChar('a'), 3);
    // 0xE9 is compared with whole units. The literal spells each é as two bytes, yet the three of
    // them are found as three units.
    EXPECT_EQ(String("caf\xC3\xA9 \xC3\xA9t\xC3\xA9").countChar(0xE9), 3);
    EXPECT_EQ(String().countChar('a'), 0);
}

TEST(StringScanningTest, FindsTaggedSpansWithBothMarkers)
{
    // `start` is the position of the opening marker and `end` is one past the closing one. In
    // "ab[cd]ef" the markers are at 2 and 5, which gives 2 and 6. Starting at 1 in "<%a%> <%b%>"
    // skips the marker at 0, so the second span is found.
    struct Case {
        const char* text;
        const char* open;
        const char* close;
        int from;
        const char* span;
        int start;
        int end;
    };
    const Case cases[] = {
        { "ab[cd]ef", "[", "]", 0, "[cd]", 2, 6 },
        { "ab[cd", "[", "]", 0, "", 2, -1 },
        { "<%a%> <%b%>", "<%", "%>", 1, "<%b%>", 6, 11 },
        // The closing search starts at the opening marker: identical markers give the marker.
        { "x||y||", "||", "||", 0, "||", 1, 3 },
        { "plain", "[", "]", 0, "", -1, 77 },
    };
    for (const Case& c : cases) {
        // 55 and 77 are values no case would produce, so they show which outputs are written.
        // Without an opening marker `start` becomes -1 and `end` keeps its 77; with an opening
        // marker but no closing one, `start` holds the position found and `end` becomes -1.
        int start = 55;
        int end = 77;
        EXPECT_EQ(String(c.text).findNextTag(c.open, c.close, start, end, c.from), c.span) << c.text;
        EXPECT_EQ(start, c.start) << c.text;
        EXPECT_EQ(end, c.end) << c.text;
    }
}

// Splitting and trimming

TEST(StringSplittingTest, AlwaysGivesAtLeastOnePiece)
{
    struct Case {
        const char* text;
        const char* separator;
        std::vector<std::string> pieces;
    };
    // Neighbouring and trailing separators give empty pieces rather than being merged. Matching
    // takes the whole separator, so "::" does not split at a single colon, and an empty separator
    // leaves the text in one piece.
    const Case cases[] = {
        { "", ",", { "" } },
        { "a,", ",", { "a", "" } },
        { "a,,b,", ",", { "a", "", "b", "" } },
        { "a::b:c", "::", { "a", "b:c" } },
        { "abc", "", { "abc" } },
        { "abc", ";", { "abc" } },
    };
    for (const Case& c : cases) {
        List* pieces = String(c.text).componentsSeparatedByString(c.separator);
        EXPECT_EQ(piecesOf(pieces), c.pieces) << c.text;
        // Retained once, for the caller.
        EXPECT_EQ(pieces->retainCount(), 1);
        pieces->release();
    }
}

TEST(StringSplittingTest, CropRemovesOnlyTheFourWhiteSpaceUnitsAtBothEnds)
{
    // White space inside the text stays, as "ab c" shows, and a form feed at either end stops the
    // cropping.
    const std::pair<const char*, const char*> cases[] = {
        { " \t\r\nab c\n ", "ab c" },
        { "ab", "ab" },
        { " \t ", "" },
        { "", "" },
        { "\fx\f", "\fx\f" },
    };
    for (auto [text, cropped] : cases) {
        String string(text);
        string.cropByRemovingEmptyChars();
        EXPECT_EQ(string, cropped) << text;
        // A text with nothing left must also give up its buffer, not just report a length of zero.
        // This covers both the text of white space and the one that was empty from the start.
        if (string.isEmpty()) {
            EXPECT_EQ(string.capacity(), 0);
        }
    }
}

// Canonical form

TEST(StringCanonicalTest, ComposesIntoNormalizationFormC)
{
    struct Case {
        Units text;
        Units composed;
    };
    // An e followed by the combining acute 0x0301 becomes the single unit 0x00E9, also in the
    // middle of a name, where the units after it move up by one. Text that is already composed
    // comes back unchanged.
    const Case cases[] = {
        { { 'e', 0x0301 }, { 0x00E9 } },
        { { 'C', 'a', 'f', 'e', 0x0301, '.', 'j', 'p', 'g' }, { 'C', 'a', 'f', 0x00E9, '.', 'j', 'p', 'g' } },
        // Hangul jamo compose into one syllable; the Angstrom sign is a canonical singleton.
        { { 0x1100, 0x1161 }, { 0xAC00 } },
        { { 0x212B }, { 0x00C5 } },
        // Composition-excluded: one unit becomes two, longer than the text it came from.
        { { 0x0958 }, { 0x0915, 0x093C } },
        // Accents in canonical order around a base: dot below (220) before dot above (230).
        { { 'q', 0x0307, 0x0323 }, { 'q', 0x0323, 0x0307 } },
        // Compatibility forms stay: this is NFC, not NFKC.
        { { 0xFB01, 0x2460 }, { 0xFB01, 0x2460 } },
        { { 0x00E9 }, { 0x00E9 } },
        { {}, {} },
    };
    for (const Case& c : cases) {
        String text = fromUnits(c.text);
        text.convertToCanonical();
        EXPECT_EQ(unitsOf(text), c.composed);
    }
}

TEST(StringCanonicalTest, LeavesNamesHoldingRawBytesAsTheyAre)
{
    // A name that is not UTF-8 keeps its bytes as escapes: composing the rest of it would
    // make a name that exists nowhere on disk.
    String name = decodeFileSystemName("\xFF" "e\xCC\x81");
    // 0xFF never occurs in UTF-8, while the e and combining acute after it would become é in an
    // ordinary name. Comparing all units shows that neither the escape nor the pair was touched.
    Units before = unitsOf(name);
    name.convertToCanonical();
    EXPECT_EQ(unitsOf(name), before);
}

// Numbers and wide characters

TEST(StringNumbersTest, FormsNumbersAsPrintfInTheCLocale)
{
    EXPECT_EQ(String().asInt(), 0);
    // Leading blanks and a sign are accepted, reading stops at the first character that is no
    // digit, and a text without leading digits gives 0. Values beyond the range stop at its ends
    // instead of wrapping round.
    const std::pair<const char*, int> integers[] = {
        { " 42abc", 42 }, { "abc", 0 }, { "-17", -17 }, { "+8", 8 }, { "99999999999", INT32_MAX },
        { "-99999999999", INT32_MIN },
    };
    for (auto [text, value] : integers)
        EXPECT_EQ(String(text).asInt(), value) << text;

    // `digits` is a minimum width filled with zeros, not a limit: 255 at 4 gives "00ff", while
    // 0x1A2B at 2 keeps its four digits. A negative value is written as its unsigned 32-bit
    // pattern, so -1 gives eight f's.
    const struct {
        int value;
        int digits;
        const char* text;
    } hexes[] = { { 255, 4, "00ff" }, { -1, 2, "ffffffff" }, { 0, 0, "0" }, { 0x1A2B, 2, "1a2b" } };
    for (auto hex : hexes) {
        // Starting from "old" shows that the number replaces the text instead of being appended to
        // it.
        String string("old");
        string.assignHexa(hex.value, hex.digits);
        EXPECT_EQ(string, hex.text) << hex.value;
    }

    // A German desktop must not turn the point into a comma.
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // The pointer from setlocale may be overwritten by the next call, so the name is copied before
    // the locale is changed.
    std::string saved = previous ? previous : "C";
    // Where this locale is not installed the call changes nothing, and the loop below then runs
    // under the previous locale with the same expectations.
    std::setlocale(LC_ALL, "de_DE.UTF-8");
    // -2.5 and 0.125 are exact in binary and lie halfway between two results, so they show that
    // ties go to the even digit: "-2" and "0.12". 1e21 must be written out in full, without an
    // exponent.
    const struct {
        double value;
        int decimals;
        const char* text;
    } doubles[] = { { 3.14159, 2, "3.14" }, { 0.5, 1, "0.5" }, { -2.5, 0, "-2" }, { 1e21, 1, "1000000000000000000000.0" },
        { 0.125, 2, "0.12" } };
    for (auto number : doubles) {
        String string;
        string.assign(number.value, number.decimals);
        EXPECT_EQ(string, number.text) << number.value;
    }
    // The locale belongs to the whole process, so tests that run later would otherwise inherit the
    // German one.
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(StringNumbersTest, WidensUnitsWithoutSignAndTerminates)
{
    // 0xF600 has its top bit set, so widening it as a signed 16-bit value would change it. The
    // closing zero is an element of the vector, which is why an empty String gives one element and
    // not none.
    EXPECT_EQ(fromUnits({ 'a', 0xE9, 0xF600 }).asWCharString(), (std::vector<wchar_t> { L'a', 0xE9, 0xF600, 0 }));
    EXPECT_EQ(String().asWCharString(), std::vector<wchar_t> { 0 });
}

// Paths

TEST(StringPathsTest, AppendsComponentsWithOneSeparator)
{
    // A separator is added only when the path is not empty and does not end in one. The component
    // itself is not examined: an empty one still leaves "/a/", and one that begins with a slash
    // gives two in a row.
    const std::tuple<const char*, const char*, const char*> cases[] = {
        { "/a", "b", "/a/b" }, { "/a/", "b", "/a/b" }, { "", "b", "b" }, { "/a", "", "/a/" }, { "/a", "/b", "/a//b" },
    };
    for (auto [path, component, joined] : cases) {
        String string(path);
        string.appendPathComponent(component);
        EXPECT_EQ(string, joined) << path << " + " << component;
    }
}

TEST(StringPathsTest, TakesComponentsAndExtensions)
{
    struct Case {
        const char* path;
        const char* last;
        const char* extension;
        const char* withoutExtension;
    };
    // A trailing slash stays with the last component, so "/a/b/" gives "b/". The extension follows
    // the last dot of that component and keeps its case. A final dot gives an empty extension yet
    // is dropped from the rest: "name." becomes "name". A leading dot counts like any other, so
    // ".profile" is all extension with nothing before it.
    const Case cases[] = {
        { "/a/b", "b", "", "/a/b" },
        { "/a/b/", "b/", "", "/a/b/" },
        { "a/", "a/", "", "a/" },
        { "/", "/", "", "/" },
        { "", "", "", "" },
        { "photo.JPG", "photo.JPG", "JPG", "photo" },
        { "/x/archive.tar.gz", "archive.tar.gz", "gz", "/x/archive.tar" },
        { "name.", "name.", "", "name" },
        { ".profile", ".profile", "profile", "" },
        // A dot in a folder's name is no extension of the file inside it.
        { "x.d/file", "file", "", "x.d/file" },
        { "/my.photos/scan", "scan", "", "/my.photos/scan" },
        { "/my.photos/scan.tif", "scan.tif", "tif", "/my.photos/scan" },
    };
    for (const Case& c : cases) {
        String path(c.path);
        EXPECT_EQ(path.lastPathComponent(), c.last) << c.path;
        EXPECT_EQ(path.pathExtension(), c.extension) << c.path;
        EXPECT_EQ(path.withoutPathExtension(), c.withoutExtension) << c.path;
    }
}

// Files

TEST(StringFilesTest, WriteReplacesTheWholeFileAndReadsBackAsUTF8)
{
    TemporaryFolder folder;
    String path(folder.path().c_str());
    path.appendPathComponent("page.html");
    // The old content is longer than the new, so writing over it without truncating would leave a
    // tail behind and fail the comparison.
    writeText(folder / "page.html", "an old and much longer text");

    std::string error;
    ASSERT_TRUE(String("caf\xC3\xA9\n").writeToFile(path, &error)) << error;
    EXPECT_EQ(contentsOf(folder / "page.html"), "caf\xC3\xA9\n");
    // Nothing but the file: the temporary one was renamed into place.
    auto entries = std::filesystem::directory_iterator(folder.path());
    // The iterator leaves out the entries for the folder itself and its parent, so one leftover
    // temporary file would make this 2.
    EXPECT_EQ(std::distance(begin(entries), end(entries)), 1);

    String text("old");
    ASSERT_TRUE(text.fillWithUTF8File(path));
    EXPECT_EQ(unitsOf(text), (Units { 'c', 'a', 'f', 0xE9, '\n' }));
}

TEST(StringFilesTest, ReadersStopOrKeepBytesAsSpecified)
{
    TemporaryFolder folder;
    // The length is given because the literal holds a zero byte and would otherwise end after five
    // bytes. The 11 are three for the byte order mark, two for "hi", the zero, four for "tail" and
    // the lone 0xE9.
    std::string bytes("\xEF\xBB\xBFhi\0tail\xE9", 11);
    writeText(folder / "mixed", bytes);
    String path((folder / "mixed").c_str());

    String utf8;
    ASSERT_TRUE(utf8.fillWithUTF8File(path));
    // The byte order mark stays; the text ends at the zero byte.
    EXPECT_EQ(unitsOf(utf8), (Units { 0xFEFF, 'h', 'i' }));

    // This reader makes one unit of each byte and does not stop at zero, so the length is the
    // file's size and the mark's first byte appears as 0xEF.
    String ascii;
    ASSERT_TRUE(ascii.fillWithAsciiFile(path));
    ASSERT_EQ(ascii.length(), 11);
    EXPECT_EQ(ascii.unitAt(0), 0xEF);
    EXPECT_EQ(ascii.unitAt(5), 0);
    EXPECT_EQ(ascii.unitAt(10), 0xE9);

    writeText(folder / "empty", "");
    // An empty file is read successfully and clears the old text, unlike a missing file, which
    // leaves it alone.
    String emptied("x");
    ASSERT_TRUE(emptied.fillWithAsciiFile((folder / "empty").c_str()));
    EXPECT_TRUE(emptied.isEmpty());
}

TEST(StringFilesTest, FailuresAreReportedAndChangeNothing)
{
    TemporaryFolder folder;
    // The same text goes through the three failing reads, so finding "kept" afterwards shows that
    // none of them cleared it before failing.
    String text("kept");
    EXPECT_FALSE(text.fillWithUTF8File((folder / "missing").c_str()));
    EXPECT_FALSE(text.fillWithAsciiFile((folder / "missing").c_str()));
    // A folder opens but cannot be read.
    EXPECT_FALSE(text.fillWithUTF8File(folder.path().c_str()));
    EXPECT_EQ(text, "kept");

    std::string error;
    EXPECT_FALSE(text.writeToFile((folder / "no/such/folder/file").c_str(), &error));
    EXPECT_FALSE(error.empty());
    // A folder in the way is not replaced.
    std::filesystem::create_directory(folder / "sub");
    EXPECT_FALSE(text.writeToFile((folder / "sub").c_str()));
    EXPECT_TRUE(std::filesystem::is_directory(folder / "sub"));

    writeText(folder / "x", "before");
    // With 0500 the owner can list and enter the folder, but cannot create, rename or remove
    // entries in it.
    ASSERT_EQ(chmod(folder.path().c_str(), 0500), 0);
    // Root is not bound by these permission bits, so the refusal is expected only where access
    // confirms that it applies.
    if (access(folder.path().c_str(), W_OK) != 0) {
        // A folder that refuses new files leaves the old one untouched.
        EXPECT_FALSE(text.writeToFile((folder / "x").c_str()));
        EXPECT_EQ(contentsOf(folder / "x"), "before");
    }
    // Write permission has to come back, since nothing inside the folder could be removed without
    // it.
    chmod(folder.path().c_str(), 0700);
}

TEST(StringFilesTest, FindsDecomposedAndRawByteNamesOnDisk)
{
    TemporaryFolder folder;
    // Decomposed on disk, composed in the program.
    writeText(folder / "Cafe\xCC\x81.txt", "nfd");
    // This path spells é as one character while the entry on disk has e and a combining acute. On
    // a file system that compares names byte by byte, opening the path as it stands finds nothing,
    // so the reader has to match the other spelling.
    String composed((folder / "Caf\xC3\xA9.txt").c_str());
    String text;
    ASSERT_TRUE(text.fillWithUTF8File(composed));
    EXPECT_EQ(text, "nfd");

    // A name that is not UTF-8 is written and read back under its own bytes.
    std::string rawName = folder / "old\xE9name.txt";
    // The 0xE9 byte survives in the String as an escape, and the file calls must turn it back into
    // the same byte. Checking through `rawName` proves that the write reached that very name and
    // not a re-encoded one.
    String rawPath = decodeFileSystemName(rawName);
    ASSERT_TRUE(String("raw").writeToFile(rawPath));
    EXPECT_EQ(contentsOf(rawName), "raw");
    ASSERT_TRUE(text.fillWithUTF8File(rawPath));
    EXPECT_EQ(text, "raw");
}

} // namespace
