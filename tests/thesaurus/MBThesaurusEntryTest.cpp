/*
 * Builds small trees of entries in memory and checks how they read their text, link, number
 * repeated words, search, sort, match keys and copy themselves. Constructing an entry with a
 * parent links it at once, so the tests put a tree together with plain add calls. A parent keeps a
 * list of children, a set of their keys and a second set without the synonyms. The three have to
 * agree after whatever changes a child, which many checks here look at. The last tests cover
 * reference counts and creation by type code.
 */
#include "thesaurus/ThesaurusTestSupport.h"

#include "core/List.h"

#include <gtest/gtest.h>

using namespace orvel;

namespace {

using Entry = MBThesaurusEntry;

// A tree under its own root, released with it.
class MBThesaurusEntryTest : public testing::Test {
protected:
    ~MBThesaurusEntryTest() override { root->release(); }

    // Without a parent the entry goes under the root. The tree takes over the reference made by
    // new, so callers have nothing to release, and the word may come out numbered if it was taken.
    Entry* add(const char* text, Entry* parent = nullptr) { return new Entry(text, parent ? parent : root); }

    Entry* root = new Entry;
};

TEST_F(MBThesaurusEntryTest, PreparedWordsReadTheirMarkersAndLoseThePathSeparators)
{
    struct Case {
        const char* text;
        const char* word;
        int flags;
    };
    // Brackets come off before braces and the last marker read decides the kind: "[{x}]" ends as
    // the synonym x, while "{[x]}" loses just its braces and keeps "[x]" as the word. A marker
    // without its partner is part of the word. A slash becomes a backslash and a semicolon a
    // comma.
    const Case cases[] = {
        { "Paris", "Paris", Entry::plainKeyword },
        { "[Places]", "Places", Entry::category },
        { "{Big}", "Big", Entry::synonym },
        { "[{x}]", "x", Entry::synonym },
        { "a/b;c", "a\\b,c", Entry::plainKeyword },
        { "[", "[", Entry::plainKeyword },
        { "{", "{", Entry::plainKeyword },
        { "[]", "", Entry::category },
        { "{}", "", Entry::synonym },
        { "[x", "[x", Entry::plainKeyword },
        { "{[x]}", "[x]", Entry::synonym },
        { "[été/hiver]", "été\\hiver", Entry::category },
    };
    for (const Case& test : cases) {
        // On the heap: an entry joins the object pool as it is made.
        Entry* entry = new Entry(test.text, nullptr);
        EXPECT_EQ(entry->word().asCString(), test.word) << test.text;
        EXPECT_EQ(entry->flags(), test.flags) << test.text;
        // The key is computed from the prepared word, not from the text given.
        EXPECT_EQ(entry->key(), MBThesaurus::stringToKey(test.word)) << test.text;
        EXPECT_EQ(entry->parent(), nullptr);
        entry->release();
    }
}

TEST_F(MBThesaurusEntryTest, LinkingNumbersATakenWordFromItsOwnWordAndKeepsTheKeySetsRight)
{
    add("Paris");
    add("Paris - 2");
    // "Paris" and "Paris - 2" are both taken, so the count goes on to 3.
    Entry* third = add("Paris");
    // Differs in case from the others, so it counts as a free word.
    Entry* lower = add("paris");
    // Synonyms and plain words share one numbering, so this one becomes 4.
    Entry* synonym = add("{Paris}");

    EXPECT_EQ(third->word().asCString(), std::string("Paris - 3"));
    EXPECT_EQ(third->key(), MBThesaurus::stringToKey("Paris - 3"));
    EXPECT_EQ(lower->word().asCString(), std::string("paris"));
    EXPECT_EQ(synonym->word().asCString(), std::string("Paris - 4"));
    EXPECT_EQ(outline(root), "Paris | Paris - 2 | Paris - 3 | paris | {Paris - 4}");
    EXPECT_EQ(root->childKeys().size(), 5u);
    EXPECT_EQ(root->nonSynonymChildKeys().size(), 4u);
    EXPECT_FALSE(root->nonSynonymChildKeys().count(synonym->key()));

    // Moving into the parent it already has keeps the word: it is taken out before the test.
    third->linkTo(root);
    EXPECT_EQ(third->word().asCString(), std::string("Paris - 3"));
    // Linking puts the entry at the end of the list, even under the parent it had.
    EXPECT_EQ(outline(root), "Paris | Paris - 2 | paris | {Paris - 4} | Paris - 3");

    // An unlinked entry remembers where it was until it is linked again, while its key leaves the
    // parent's set at once.
    synonym->unlink();
    EXPECT_EQ(synonym->formerParent(), root);
    EXPECT_FALSE(root->childKeys().count(synonym->key()));
    EXPECT_TRUE(synonym->linkTo(root));
    EXPECT_EQ(synonym->formerParent(), nullptr);
    EXPECT_TRUE(root->childKeys().count(synonym->key()));
}

TEST_F(MBThesaurusEntryTest, ARepeatedWordTakesTheLowestFreeNumberEvenAfterAChildLeaves)
{
    add("Rome");
    std::vector<Entry*> repeats;
    // Makes numbers 2 to 300, so repeats[i] holds "Rome - (i + 2)": index 5 is number 7 and index
    // 9 is number 11.
    for (int n = 2; n <= 300; ++n)
        repeats.push_back(add("Rome"));
    EXPECT_EQ(repeats.front()->word().asCString(), std::string("Rome - 2"));
    EXPECT_EQ(repeats.back()->word().asCString(), std::string("Rome - 300"));
    EXPECT_EQ(root->childKeys().size(), 300u);

    // A number freed by a child that leaves, or by a rename, is the next one given.
    repeats[5]->unlink();
    EXPECT_EQ(add("Rome")->word().asCString(), std::string("Rome - 7"));
    repeats[9]->setWord("Milan", false);
    EXPECT_EQ(add("Rome")->word().asCString(), std::string("Rome - 11"));
    // With 7 and 11 given out again, 2 to 300 are in use.
    EXPECT_EQ(add("Rome")->word().asCString(), std::string("Rome - 301"));
    // A word given with a number of its own is taken into account.
    add("Rome - 302");
    // 301 was given above and 302 was typed in, so 303 is the lowest one free.
    EXPECT_EQ(add("Rome")->word().asCString(), std::string("Rome - 303"));
    // It still carries "Rome - 7", which a newer entry has taken meanwhile. The number is added to
    // that whole word instead of replacing its ending.
    repeats[5]->linkTo(root);
    EXPECT_EQ(repeats[5]->word().asCString(), std::string("Rome - 7 - 2"));
}

TEST_F(MBThesaurusEntryTest, AnEntryIsNeverLinkedUnderItselfOrItsOwnSubtree)
{
    Entry* europe = add("Europe");
    Entry* france = add("France", europe);
    Entry* paris = add("Paris", france);

    EXPECT_FALSE(europe->linkTo(europe));
    // Paris lies two levels down, so looking at the direct children would not be enough to refuse
    // this.
    EXPECT_FALSE(europe->linkTo(paris));
    EXPECT_EQ(outline(root), "Europe(France(Paris))");
    EXPECT_EQ(europe->parent(), root);

    // Moving up is allowed, since Europe is not inside the subtree of Paris.
    EXPECT_TRUE(paris->linkTo(europe));
    EXPECT_EQ(outline(root), "Europe(France | Paris)");
}

TEST_F(MBThesaurusEntryTest, SetWordRelinksAndKeepsTheKindWhenAsked)
{
    Entry* places = add("[Places]");
    Entry* lyon = add("Lyon", places);
    Entry* big = add("{Big}", places);
    Entry* paris = add("Paris", places);

    // True keeps the entry's present kind; false takes the kind from the markers in the text.
    paris->setWord("Lyon", true);
    EXPECT_EQ(paris->word().asCString(), std::string("Lyon - 2"));
    EXPECT_EQ(paris->key(), MBThesaurus::stringToKey("Lyon - 2"));
    // A key left behind would let the parent match a word it no longer has.
    EXPECT_FALSE(places->childKeys().count(MBThesaurus::stringToKey("Paris")));

    big->setWord("x", true);
    EXPECT_TRUE(big->isSynonym());
    std::set<int> keys { big->key() };
    EXPECT_TRUE(places->testKeywordList(keys, true, Entry::singleLevelAndSynonyms));
    EXPECT_FALSE(places->nonSynonymChildKeys().count(big->key()));

    // The braces are stripped although the kind is kept, so the plain entry gets the bare word.
    // The same text with false, below, turns it into a synonym and takes its key out of the second
    // set.
    lyon->setWord("{Lugdunum}", true);
    EXPECT_EQ(lyon->word().asCString(), std::string("Lugdunum"));
    EXPECT_EQ(lyon->flags(), Entry::plainKeyword);
    lyon->setWord("{Lugdunum}", false);
    EXPECT_TRUE(lyon->isSynonym());
    EXPECT_FALSE(places->nonSynonymChildKeys().count(lyon->key()));
    // As many keys as children means that none of the renames left an old key behind.
    EXPECT_EQ(places->childKeys().size(), places->children().size());
}

TEST_F(MBThesaurusEntryTest, FoldedSearchFoldsCaseAndLowerCaseAccentsOnly)
{
    add("Paris");
    add("été");
    struct Case {
        const char* text;
        int index;
    };
    // Capital É is not folded, so "ÉTÉ" misses, while "ETE" is lowered to "ete" and matches. The
    // whole word has to match: "Pari" finds nothing, nor does an empty text.
    const Case cases[] = {
        { "ete", 1 }, { "ETE", 1 }, { "été", 1 }, { "ÉTÉ", -1 }, { "paris", 0 }, { "PARIS", 0 }, { "Pari", -1 }, { "", -1 },
    };
    for (const Case& test : cases) {
        EXPECT_EQ(root->findSubEntryIndexByString(test.text), test.index) << test.text;
        Entry* found = root->findSubEntryByString(test.text);
        EXPECT_EQ(found, test.index < 0 ? nullptr : root->children()[size_t(test.index)]) << test.text;
    }
}

TEST_F(MBThesaurusEntryTest, SortingPutsSynonymsLastAndNumbersInNaturalOrder)
{
    add("{aaa}");
    add("item 10");
    add("[Item 2]");
    add("Zebra");
    // Markers are not part of the word, so the category sorts among the plain keywords. 2 comes
    // before 10 because digits compare as a number, and the synonym goes last although its letters
    // would put it first.
    root->sort();
    EXPECT_EQ(outline(root), "[Item 2] | item 10 | Zebra | {aaa}");
}

TEST_F(MBThesaurusEntryTest, KeywordTestsFollowTheMatchModes)
{
    // Places > France > the synonym Gaul (Lutetia below it) and Lyon.
    Entry* places = add("Places");
    Entry* france = add("France", places);
    Entry* gaul = add("{Gaul}", france);
    Entry* lutetia = add("Lutetia", gaul);
    Entry* lyon = add("Lyon", france);

    // The order of the modes is that of the columns in expected below. Mode 0 gives the same
    // results as hierarchyAndSynonyms in these cases.
    const int modes[] = { 0, Entry::hierarchyAndSynonyms, Entry::hierarchy, Entry::singleLevelAndSynonyms, Entry::singleLevel };
    struct Case {
        const char* what;
        const Entry* entry;
        std::set<int> keys;
        bool expected[5];
    };
    // The hierarchy modes look at the whole subtree, the single level ones at the entry and its
    // synonym children. Modes without synonyms ignore a synonym's own key but still look below it:
    // Lutetia matches for France under hierarchy, while Gaul does not.
    const Case cases[] = {
        { "no keys at all", france, {}, { false, false, false, false, false } },
        { "the entry itself", france, { france->key() }, { true, true, true, true, true } },
        { "a synonym's own key", gaul, { gaul->key() }, { true, true, false, true, false } },
        { "a synonym child", france, { gaul->key() }, { true, true, false, true, false } },
        { "a plain child", france, { lyon->key() }, { true, true, true, false, false } },
        { "below a synonym child", france, { lutetia->key() }, { true, true, true, false, false } },
        { "two levels down", places, { lyon->key() }, { true, true, true, false, false } },
        { "an unrelated key", places, { MBThesaurus::stringToKey("Rome") }, { false, false, false, false, false } },
    };
    for (const Case& test : cases) {
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(test.entry->testKeywordList(test.keys, true, modes[i]), test.expected[i]) << test.what << ", mode " << modes[i];
    }
}

TEST_F(MBThesaurusEntryTest, ACloneCopiesTheSubtreeUnlinkedWithItsKindsAndOrder)
{
    Entry* places = add("[Places]");
    add("Rome", places);
    add("{Big Apple}", places);
    // The inner call makes Norway under Places and returns it as the parent for Oslo.
    add("Oslo", add("Norway", places));

    Entry* copy = places->clone();
    EXPECT_EQ(copy->parent(), nullptr);
    EXPECT_TRUE(copy->isCategory());
    EXPECT_EQ(copy->key(), places->key());
    EXPECT_EQ(outline(copy), "Rome | {Big Apple} | Norway(Oslo)");
    EXPECT_EQ(copy->nonSynonymChildKeys(), places->nonSynonymChildKeys());
    // The children are new entries, so a change in the copy does not reach the original.
    EXPECT_NE(copy->children()[0], places->children()[0]);

    // The copy keeps the word until it meets the original under the same parent; the number is
    // given on linking.
    copy->linkTo(root);
    EXPECT_EQ(copy->word().asCString(), std::string("Places - 2"));
    // Drops the reference that clone gave the test. The outline read afterwards shows that the
    // tree holds the copy by itself.
    copy->release();
    EXPECT_EQ(outline(root), "[Places](Rome | {Big Apple} | Norway(Oslo)) | [Places - 2](Rome | {Big Apple} | Norway(Oslo))");
}

TEST_F(MBThesaurusEntryTest, LinkedEntriesOutliveOtherHoldersAndRemoveAllEmptiesTheKeySets)
{
    Entry* rome = add("Rome");
    auto* list = new List;
    list->add(rome);
    // One reference is the tree's, the other the list's.
    EXPECT_EQ(rome->retainCount(), 2);
    list->removeAll();
    list->release();
    EXPECT_EQ(rome->retainCount(), 1);
    EXPECT_EQ(root->children().front(), rome);

    // Taken out, the tree's reference passes to whoever unlinked it.
    rome->retain();
    root->removeAll();
    EXPECT_EQ(rome->parent(), nullptr);
    EXPECT_TRUE(root->children().empty());
    EXPECT_TRUE(root->childKeys().empty());
    EXPECT_TRUE(root->nonSynonymChildKeys().empty());
    EXPECT_EQ(rome->retainCount(), 1);
    rome->release();
}

TEST(MBThesaurusEntryType, IsRegisteredAndNamesItself)
{
    // Creation by code works for registered types, so a null here means that the entry's type is
    // not registered.
    Object* made = Object::newByType(fourCC("THET"));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->typeAsString().asCString(), std::string("thesaurusEntry"));
    EXPECT_EQ(made->typeAsID(), fourCC("THET"));
    auto* entry = dynamic_cast<Entry*>(made);
    ASSERT_NE(entry, nullptr);
    // An entry made without a text has key 0 until it gets a word.
    EXPECT_EQ(entry->key(), 0);
    entry->setWord("Oslo", false);
    EXPECT_EQ(entry->asString().asCString(), std::string("Oslo"));
    entry->release();
}

} // namespace
