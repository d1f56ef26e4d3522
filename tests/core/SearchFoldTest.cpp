#include "core/SearchFold.h"
#include "core/String.h"

#include <gtest/gtest.h>

#include <string>

using namespace orvel;

namespace {

std::string utf8(const String& text) { return text.asCString(); }

struct Pair {
    const char* name;
    const char* a;
    const char* b;
};

} // namespace

// Texts a reader takes for the same word search alike, whatever their case and whether their
// letters are composed or decomposed.
TEST(SearchFoldTest, CaseAndFormOfEachLetterFold)
{
    const Pair cases[] = {
        { "ASCII", "IMG_0042", "img_0042" },
        { "Latin-1 capital and small", "\xC3\x85NGSTR\xC3\x96M", "\xC3\xA5ngstr\xC3\xB6m" },
        { "decomposed and composed", "A\xCC\x8Angstro\xCC\x88m", "\xC3\x85ngstr\xC3\xB6m" },
        { "accents dropped", "\xC3\xA5ngstr\xC3\xB6m", "angstrom" },
        { "Latin Extended", "\xC5\x81\xC3\x93" "D\xC5\xB9", "\xC5\x82odz" }, // ŁÓDŹ, łodz
        { "Greek with tonos", "\xCE\x86\xCE\xA3\xCE\xA0\xCE\xA1\xCE\x9F", "\xCE\xB1\xCF\x83\xCF\x80\xCF\x81\xCE\xBF" },
        { "Greek final sigma", "\xCE\x9F\xCE\x94\xCE\x9F\xCE\xA3", "\xCE\xBF\xCE\xB4\xCE\xBF\xCF\x82" },
        { "Cyrillic", "\xD0\x81\xD0\x9B\xD0\x9A\xD0\x90", "\xD0\xB5\xD0\xBB\xD0\xBA\xD0\xB0" }, // ЁЛКА, елка
        { "Cyrillic decomposed", "\xD0\x95\xCC\x88\xD0\xB6", "\xD1\x91\xD0\xB6" },
        { "capital sharp s", "STRA\xE1\xBA\x9E" "E", "stra\xC3\x9F" "e" },
        { "Turkish dotted capital I", "\xC4\xB0stanbul", "istanbul" },
        { "kana with a voiced mark", "\xE3\x81\x8B\xE3\x82\x99", "\xE3\x81\x8C" }, // か + ◌゙, が
        { "Hangul jamo and syllable", "\xE1\x84\x80\xE1\x85\xA1\xE1\x86\xA8", "\xEA\xB0\x81" }, // ᄀ ᅡ ᆨ, 각
        { "micro sign", "\xC2\xB5m", "\xCE\xBCm" },
        { "a supplementary letter", "\xF0\x90\x90\x80", "\xF0\x90\x90\xA8" }, // Deseret 𐐀, 𐐨
    };
    for (const Pair& c : cases) {
        String a = searchFolded(String(c.a));
        String b = searchFolded(String(c.b));
        EXPECT_EQ(utf8(a), utf8(b)) << c.name;
        EXPECT_EQ(utf8(searchFolded(a)), utf8(a)) << c.name << ": folded twice";
        EXPECT_EQ(String(c.a).findCaseInsensitive(String(c.b)), 0) << c.name;
        EXPECT_EQ(String(c.b).findCaseInsensitive(String(c.a)), 0) << c.name;
    }
}

// Letters that only look alike, and the letters simple folding keeps apart, stay apart.
TEST(SearchFoldTest, DistinctLettersStayDistinct)
{
    const Pair cases[] = {
        { "Latin and Cyrillic a", "a", "\xD0\xB0" },
        { "o and o with stroke", "o", "\xC3\xB8" },
        { "dotless i", "\xC4\xB1", "i" },
        { "kana without and with its voiced mark", "\xE3\x81\x8B", "\xE3\x81\x8C" },
        { "syllables", "\xEA\xB0\x80", "\xEA\xB0\x81" }, // 가, 각
    };
    for (const Pair& c : cases) {
        EXPECT_NE(utf8(searchFolded(String(c.a))), utf8(searchFolded(String(c.b)))) << c.name;
        EXPECT_EQ(String(c.a).findCaseInsensitive(String(c.b)), -1) << c.name;
    }
}

// A match is placed at the character where it starts in the text as it stands, decomposed
// letters and letters beyond the first plane included.
TEST(SearchFoldTest, FindAnswersPositionsInTheTextAsGiven)
{
    struct Case {
        const char* text;
        const char* needle;
        int from;
        int to;
        int found;
    } cases[] = {
        { "A\xCC\x8Angstro\xCC\x88m.jpg", "\xC3\xA5ngstr\xC3\xB6m", 0, -1, 0 },
        { "x A\xCC\x8Angstro\xCC\x88m", "ngstr\xC3\xB6m", 0, -1, 4 },
        { "e\xCC\x81" "e\xCC\x81" "e", "\xC3\x89" "E", 0, -1, 0 },
        { "e\xCC\x81" "e\xCC\x81" "e", "EE", 1, -1, 2 },
        { "\xF0\x90\x90\x80x\xC3\xA9", "\xC3\x89", 0, -1, 3 },
        { "caf\xC3\xA9 CAF\xC3\x89", "cafe", 1, -1, 5 },
        { "caf\xC3\xA9", "\xC3\xA9", 0, 3, -1 },
        { "caf\xC3\xA9", "\xCC\x81", 0, -1, -1 }, // a mark alone folds to nothing
        { "abc", "", 0, -1, -1 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(String(c.text).findCaseInsensitive(String(c.needle), c.from, c.to), c.found) << c.text << " / "
                                                                                             << c.needle;
}
