/*
 * Runs text through the tab-indented and comma-separated forms of the thesaurus and compares the
 * resulting trees with the one-line notation of outline(), where siblings are parted by bars and
 * children stand in parentheses. Small helpers import into a given thesaurus or export it to
 * bytes, so that tables of cases and round trips stay short. Further tests pin the built-in list,
 * the depth limit, and how words that differ only in case are kept apart.
 */
#include "thesaurus/ThesaurusTestSupport.h"

#include "resources/DefaultThesaurus.h"

#include <cstring>
#include <functional>
#include <map>
#include <gtest/gtest.h>

using namespace orvel;

namespace {

// Takes rootAtEnd before merge, while commaDeserializeFromStream takes merge first; keep this in
// mind when passing both flags.
std::string commaImport(const std::string& text, MBThesaurus& thesaurus, bool rootAtEnd = false, bool merge = false)
{
    TextData data(text);
    thesaurus.commaDeserializeFromStream(data, merge, rootAtEnd);
    return outline(thesaurus.root());
}

std::string exported(MBThesaurus& thesaurus, const std::function<void(Data&)>& write)
{
    Data data;
    write(data);
    return bytesOf(data);
}

// Counts the entries below the given one, not the entry itself. deepest is only ever raised, so
// the caller sets its start value; a start depth of -1 for the root puts top-level entries at 0.
int countEntries(const MBThesaurusEntry* entry, int depth, int& deepest)
{
    deepest = std::max(deepest, depth);
    int count = 0;
    for (const MBThesaurusEntry* child : entry->children())
        count += 1 + countEntries(child, depth + 1, deepest);
    return count;
}

TEST(MBThesaurusTabForm, ReadsLevelsMarkersAndMalformedLines)
{
    struct Case {
        const char* what;
        // A std::string with an explicit length can hold the zero byte of the last case. The FF
        // case is split into two literals because b is a hex digit and would be read as part of
        // the escape.
        std::string text;
        const char* tree;
    };
    // TABs count relative to the line before. After a, three TABs lead just one level down, so b
    // is a's child, and a second line with three TABs is its sibling. Going from three TABs to one
    // means two levels up: from b that passes the root, so reading ends and d is lost as well. A
    // plain word met again takes the new children into its old entry, whereas a marked one becomes
    // a new entry with a number.
    const Case cases[] = {
        { "nesting", "a\n\tb\n\t\tc\nd\n", "a(b(c)) | d" },
        { "an indented first line", "\tx\n", "Untitled(x)" },
        { "markers", "[Places]\n\tParis\n{Big Apple}\n", "[Places](Paris) | {Big Apple}" },
        { "CR LF and an empty line", "a\r\n\r\n\tb\r\nc\r\n", "a(b) | c" },
        { "TABs of an empty line add to the next", "a\n\t\n\tb\n", "a(b)" },
        { "a jump of several TABs", "a\n\t\t\tb\n\t\t\tc\n", "a(b | c)" },
        { "a TAB inside the text", "a\tb\n", "a\tb" },
        { "siblings sorted as their level ends", "top\n\tz\n\ta\n\t{s}\n\tb\nend\n", "end | top(a | b | z | {s})" },
        { "the same plain word merges", "a\n\tx\na\n\ty\n", "a(x | y)" },
        { "a marked line is always new", "[c]\n[c]\n", "[c] | [c - 2]" },
        { "path separators in a word", "a/b;c\n", "a\\b,c" },
        { "a last line without LF", "a\n\tb", "a(b)" },
        { "a byte FF before a line ends the reading", "a\n\xff" "b\n", "a" },
        { "a line leading above the root ends the reading", "a\n\t\t\tb\n\tc\nd\n", "a(b)" },
        { "non-ASCII words", "Été\n\tGenève\n\t東京\n", "Été(Genève | 東京)" },
        { "nothing at all", "", "" },
        { "only TABs and line ends", "\t\t\n\r\n", "" },
        { "a zero byte cuts the word", std::string("ab\0cd\n", 6), "ab" },
    };
    for (const Case& test : cases) {
        MBThesaurus thesaurus;
        EXPECT_EQ(tabImport(test.text, thesaurus), test.tree) << test.what;
    }
}

TEST(MBThesaurusTabForm, WritesDepthAndMarkersAndMergingItBackDuplicatesOnlyTheMarkedEntries)
{
    MBThesaurus thesaurus;
    tabImport("[Places]\n\tZürich\n\t{Big Apple}\nzebra\n", thesaurus);
    std::string text = exported(thesaurus, [&](Data& data) { thesaurus.tabSerializeToStream(data); });
    // The writer puts the markers back, which lets the text rebuild the kinds of entries as well
    // as the levels.
    EXPECT_EQ(text, "[Places]\n\tZürich\n\t{Big Apple}\nzebra\n");

    MBThesaurus copy;
    EXPECT_EQ(tabImport(text, copy), outline(thesaurus.root()));

    // The second category gets a number because its name is taken among its siblings. Its children
    // keep their names, since they stand under a new parent, and zebra merges with the entry
    // already there.
    EXPECT_EQ(tabImport(text, thesaurus, true), "[Places](Zürich | {Big Apple}) | [Places - 2](Zürich | {Big Apple}) | zebra");
}

TEST(MBThesaurusCommaForm, ReadsLinesFromEitherEnd)
{
    struct Case {
        const char* what;
        std::string text;
        bool rootAtEnd;
        const char* tree;
    };
    // With the root at the end, the pieces of a line are taken from last to first. Lines that
    // share leading words meet in the same entries, so r is made once and gathers four children.
    // The zero byte ends the whole text, which is why c on the following line does not appear.
    const Case cases[] = {
        { "root first", "World,Europe,France\n", false, "World(Europe(France))" },
        { "root at the end", "France,Europe,World\n", true, "World(Europe(France))" },
        { "empty pieces are skipped", "a,,b,\n,c\n\n", false, "a(b) | c" },
        { "spaces belong to the word", " a\na\n", false, " a | a" },
        { "CR removed everywhere", "a\r,b\r\n", false, "a(b)" },
        { "markers in a piece are read", "[Places],{Big}\n", false, "[Places]({Big})" },
        { "siblings sorted as they come", "r,z\nr,a\nr,{s}\nr,b\n", false, "r(a | b | z | {s})" },
        { "a last line without LF", "a,b", false, "a(b)" },
        { "non-ASCII words", "Été,Genève\nÉté,Zürich\n", false, "Été(Genève | Zürich)" },
        { "a zero byte ends the text", std::string("a,b\0\nc\n", 7), false, "a(b)" },
        { "nothing at all", "", false, "" },
    };
    for (const Case& test : cases) {
        MBThesaurus thesaurus;
        EXPECT_EQ(commaImport(test.text, thesaurus, test.rootAtEnd), test.tree) << test.what;
    }
}

TEST(MBThesaurusCommaForm, WritesEveryEntryWithItsAncestorsAndDropsTheKinds)
{
    MBThesaurus thesaurus;
    tabImport("[Places]\n\tEurope\n\t\tFrance\n\t{Big Apple}\n", thesaurus);
    std::string first = exported(thesaurus, [&](Data& data) { thesaurus.commaSerializeToStream(data, false); });
    std::string last = exported(thesaurus, [&](Data& data) { thesaurus.commaSerializeToStream(data, true); });
    // Parents come before their children and have lines of their own, so an entry without children
    // is not lost.
    EXPECT_EQ(first, "Places\nPlaces,Europe\nPlaces,Europe,France\nPlaces,Big Apple\n");
    EXPECT_EQ(last, "Places\nEurope,Places\nFrance,Europe,Places\nBig Apple,Places\n");

    MBThesaurus fromFirst;
    MBThesaurus fromLast;
    // Read back, Big Apple is a plain word and sorts before Europe; as a marked entry it stood
    // after the plain words.
    EXPECT_EQ(commaImport(first, fromFirst), "Places(Big Apple | Europe(France))");
    EXPECT_EQ(commaImport(last, fromLast, true), "Places(Big Apple | Europe(France))");
}

TEST(MBThesaurusCommaForm, TheBuiltInListIsTheGeographicTree)
{
    MBThesaurus thesaurus;
    Data text(defaultThesaurusText, (long long)strlen(defaultThesaurusText), true);
    // This size and the counts below pin the built-in text, so an edit to that list has to be
    // matched here.
    EXPECT_EQ(text.size(), 7004);
    thesaurus.commaDeserializeFromStream(text, false, false);

    // Top-level entries lie at depth 0.
    int deepest = 0;
    EXPECT_EQ(countEntries(thesaurus.root(), -1, deepest), 231);
    EXPECT_EQ(deepest, 3);
    MBThesaurusEntry* world = childNamed(thesaurus.root(), "World");
    ASSERT_NE(world, nullptr);
    EXPECT_EQ(world->children().size(), 6u);
    MBThesaurusEntry* eastAfrica = childNamed(childNamed(world, "Africa"), "East Africa");
    ASSERT_NE(eastAfrica, nullptr);
    // The comma form does not trim, so the trailing space in the list is part of the word.
    EXPECT_NE(childNamed(eastAfrica, "Uganda "), nullptr);
    EXPECT_EQ(childNamed(eastAfrica, "Uganda"), nullptr);

    // Merging a line the tree holds changes nothing; a new last word adds one entry.
    std::string before = outline(thesaurus.root());
    EXPECT_EQ(commaImport("World,Europe,Spain\n", thesaurus, false, true), before);
    commaImport("World,Europe,Andorra la Vella\n", thesaurus, false, true);
    MBThesaurusEntry* europe = childNamed(world, "Europe");
    // The list itself holds 44 entries under Europe. The new one is sorted in right behind Andorra
    // rather than appended, hence positions 1 and 2.
    EXPECT_EQ(europe->children().size(), 45u);
    EXPECT_EQ(europe->children()[1]->word().asCString(), std::string("Andorra"));
    EXPECT_EQ(europe->children()[2]->word().asCString(), std::string("Andorra la Vella"));
    EXPECT_EQ(countEntries(thesaurus.root(), 0, deepest), 232);
}

TEST(MBThesaurusTextForms, ImportsWithoutMergeReplaceTheTree)
{
    MBThesaurus thesaurus;
    commaImport("old,tree\n", thesaurus);
    // Neither import asks for merging, so the tree left by the call before is gone.
    EXPECT_EQ(tabImport("new\n", thesaurus), "new");
    EXPECT_EQ(commaImport("newer\n", thesaurus), "newer");
}

TEST(MBThesaurusTextForms, NestingDeeperThanTheTreeKeepsStopsTheImport)
{
    std::string tabText;
    std::string commaText;
    // Both texts describe a single chain, ten levels deeper than allowed: one line per level in
    // the tab form, one long line in the comma form.
    for (int depth = 0; depth < MBThesaurusEntry::maxDepth + 10; ++depth) {
        tabText += std::string(size_t(depth), '\t') + "w\n";
        commaText += depth ? ",w" : "w";
    }
    for (bool tab : { true, false }) {
        MBThesaurus thesaurus;
        TextData data(tab ? tabText : commaText);
        if (tab)
            thesaurus.tabDeserializeFromStream(data, false);
        else
            thesaurus.commaDeserializeFromStream(data, false, false);
        int deepest = 0;
        // A chain has one entry per level, so the count is also the depth reached. What was read
        // before the limit stays in the tree.
        EXPECT_EQ(countEntries(thesaurus.root(), 0, deepest), MBThesaurusEntry::maxDepth) << tab;
    }
}

// "Paris" and "paris" sort as equals, so the tree is read through the words.
TEST(MBThesaurusTextForms, AWordTakenAgainMergesWithTheEntryOfItsOwnSpelling)
{
    for (bool tab : { true, false }) {
        MBThesaurus thesaurus;
        // The third line has to find the lower-case entry. A search that stopped at the first word
        // sorting as equal could hang x under Paris instead.
        TextData data(tab ? "Paris\nparis\nparis\n\tx\n" : "Paris\nparis\nparis,x\n");
        if (tab)
            thesaurus.tabDeserializeFromStream(data, false);
        else
            thesaurus.commaDeserializeFromStream(data, false, false);
        // A map keyed by spelling makes the check independent of which of the two equal words
        // stands first.
        std::map<std::string, std::string> children;
        for (const MBThesaurusEntry* entry : thesaurus.root()->children())
            children[entry->word().asCString()] = outline(entry);
        EXPECT_EQ(children, (std::map<std::string, std::string> { { "Paris", "" }, { "paris", "x" } })) << tab;
    }
}

} // namespace
