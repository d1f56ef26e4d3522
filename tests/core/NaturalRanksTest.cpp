/*
 * Checks a table that ranks owners once by the natural order of their texts and later sorts any
 * part of them by rank. A sort must give what sortNaturally() gives, ties included, or report a
 * miss and leave the items alone, after which a caller can sort by the texts instead. Items are
 * found either by owner and current text or, in sortByKeys(), by an integer key given at ranking.
 * Random names compare the two sorts, and small tables of cases cover the misses.
 */
#include "core/NaturalRanks.h"
#include "core/NaturalSort.h"
#include "core/UnitArena.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

using namespace orvel;

namespace {

struct Owner {
    String name;
    int id;
};

// Turns an order of owners into ids, so that two orders can be compared and printed, ties between
// equal names included.
std::vector<int> idsOf(const std::vector<Owner*>& owners)
{
    std::vector<int> ids;
    for (const Owner* owner : owners)
        ids.push_back(owner->id);
    return ids;
}

// Returns a reference to the owner's current name, so a rename after ranking shows at the next
// sort.
const String& nameOf(const Owner* owner) { return owner->name; }

TEST(NaturalRanksTest, SortsAnyPartOfTheRankedOwnersAsTheirTextsSort)
{
    // Few distinct units, so that names tie (also under case folding) and share digit runs.
    const uint16_t alphabet[] = { '0', '1', '9', 'a', 'A', 'b', '_', '.', 0xE9 };
    // The fixed seed gives the same names at every run, so a failure can be repeated.
    std::mt19937 random(7);
    std::vector<Owner> owners(2000);
    for (size_t index = 0; index < owners.size(); ++index) {
        std::vector<uint16_t> units(random() % 6);
        for (auto& unit : units)
            unit = alphabet[random() % std::size(alphabet)];
        owners[index] = { String(units.data(), int(units.size())), int(index) };
    }
    std::vector<Owner*> all;
    for (Owner& owner : owners)
        all.push_back(&owner);
    NaturalRanks ranks;
    // The ids double as keys: each is the owner's index, so keys are distinct and run from 0 to
    // 1999.
    ranks.rank(all, nameOf, idsOf(all));
    EXPECT_EQ(ranks.count(), all.size());
    // All, every third and a reversed part: each must come out as a stable sort of its texts.
    std::vector<std::vector<Owner*>> parts = { all, {}, {} };
    for (size_t index = 0; index < all.size(); index += 3)
        parts[1].push_back(all[index]);
    // Holds ids 1999 down to 1500. Equal names must keep this reversed order, so a sort that
    // settled ties by the order of ranking would fail here.
    parts[2].assign(all.rbegin(), all.rbegin() + 500);
    for (const auto& part : parts) {
        for (bool descending : { false, true }) {
            std::vector<Owner*> expected = part;
            sortNaturally(expected, nameOf, descending);
            std::vector<Owner*> actual = part;
            ASSERT_TRUE(ranks.sort(actual, nameOf, descending));
            EXPECT_EQ(idsOf(actual), idsOf(expected)) << (descending ? "descending" : "ascending");
            std::vector<Owner*> byKeys = part;
            std::vector<int> keys = idsOf(part);
            // The keys are sorted along with the items, so each part needs a fresh copy of both.
            ASSERT_TRUE(ranks.sortByKeys(byKeys, keys, descending));
            EXPECT_EQ(idsOf(byKeys), idsOf(expected)) << (descending ? "descending" : "ascending") << ", by keys";
            EXPECT_EQ(keys, idsOf(expected)) << "the keys follow their items";
        }
    }
}

TEST(NaturalRanksTest, AnOwnerNotRankedWithItsTextIsAMiss)
{
    // Natural order reads the digits as numbers, so img2 comes before img10, though plain text
    // order would put it after.
    Owner first { "img2", 1 }, second { "img10", 2 }, later { "img1", 3 };
    std::vector<Owner*> owners = { &second, &first };
    NaturalRanks ranks;
    ranks.rank(owners, nameOf);
    ASSERT_TRUE(ranks.sort(owners, nameOf, false));
    EXPECT_EQ(idsOf(owners), (std::vector<int> { 1, 2 }));

    struct Case {
        const char* what;
        String firstName;
        bool withLater;
    };
    const Case cases[] = {
        { "renamed, same length", "img3", false },
        { "renamed, longer", "img20", false },
        { "renamed to empty", "", false },
        { "an owner never ranked", "img2", true },
    };
    for (const Case& test : cases) {
        // The owner's address is still in the table, but its text is no longer the ranked one.
        // Trusting the old rank would sort it by a name it has lost.
        first.name = test.firstName;
        std::vector<Owner*> items = { &second, &first };
        if (test.withLater)
            items.push_back(&later);
        // Starts with img10 before img2, so a sort that went ahead in spite of the miss would show
        // as a changed order.
        const std::vector<Owner*> before = items;
        EXPECT_FALSE(ranks.sort(items, nameOf, false)) << test.what;
        EXPECT_EQ(idsOf(items), idsOf(before)) << test.what << ": a miss leaves the order";
    }
    // Its ranked text again: a hit.
    first.name = "img2";
    std::vector<Owner*> again = { &second, &first };
    ASSERT_TRUE(ranks.sort(again, nameOf, true));
    EXPECT_EQ(idsOf(again), (std::vector<int> { 2, 1 }));
    ranks.clear();
    std::vector<Owner*> items = { &second, &first };
    EXPECT_FALSE(ranks.sort(items, nameOf, false));
    // After clear() even an owner with its ranked text has no rank, which rankOf() reports as -1.
    EXPECT_EQ(ranks.rankOf(&first, first.name), -1);
}

// A key leads only to the owner ranked under it: another owner, a key shared by two owners, a
// key never given and one past the table are misses that leave the order.
TEST(NaturalRanksTest, AnItemNotRankedUnderItsKeyIsAMiss)
{
    // The stranger has the same id as a but was never ranked, so only its address tells the two
    // apart.
    Owner a { "img2", 0 }, b { "img10", 1 }, c { "img1", 2 }, d { "img5", 3 }, stranger { "img0", 0 };
    std::vector<Owner*> owners = { &a, &b, &c, &d };
    NaturalRanks ranks;
    // Gives a key 0, b key 1, and both c and d key 3. Key 2 belongs to nobody, and 7 lies past the
    // largest key given.
    ranks.rank(owners, nameOf, { 0, 1, 3, 3 });
    struct Case {
        const char* what;
        std::vector<Owner*> items;
        std::vector<int> keys;
        bool hit;
    };
    const Case cases[] = {
        { "each under its key", { &b, &a }, { 1, 0 }, true },
        { "another owner under a key", { &b, &stranger }, { 1, 0 }, false },
        { "an owner under another's key", { &a, &b }, { 1, 0 }, false },
        { "a key two owners share", { &c }, { 3 }, false },
        { "a key never given", { &a }, { 2 }, false },
        { "no key", { &a }, { -1 }, false },
        { "a key past the table", { &a }, { 7 }, false },
        { "fewer keys than items", { &a, &b }, { 0 }, false },
    };
    for (const Case& test : cases) {
        // Both lists are copied because a hit reorders them, while the case keeps the originals to
        // compare with.
        std::vector<Owner*> items = test.items;
        std::vector<int> keys = test.keys;
        EXPECT_EQ(ranks.sortByKeys(items, keys, false), test.hit) << test.what;
        if (test.hit) {
            EXPECT_EQ(items, (std::vector<Owner*> { &a, &b })) << test.what;
            EXPECT_EQ(keys, (std::vector<int> { 0, 1 })) << test.what;
        } else {
            EXPECT_EQ(items, test.items) << test.what << ": a miss leaves the order";
        }
    }
    // Ranking without keys must drop the earlier ones: key 0 led to a before this call.
    ranks.rank(owners, nameOf);
    std::vector<Owner*> items = { &a };
    std::vector<int> keys = { 0 };
    EXPECT_FALSE(ranks.sortByKeys(items, keys, false)) << "ranked again without keys";
}

// Texts held a byte a unit where they can (as items hold their paths) rank, sort and miss as the
// same texts in UTF-16 units do.
TEST(NaturalRanksTest, NarrowTextsRankAsTheirUnitsDo)
{
    const uint16_t alphabet[] = { '0', '1', '9', 'a', 'A', '_', 0xE9, 0x3A9 };
    std::mt19937 random(11);
    UnitArena arena;
    std::vector<Owner> owners(1500);
    std::vector<const void*> kept(owners.size());
    for (size_t index = 0; index < owners.size(); ++index) {
        std::vector<uint16_t> units(random() % 7);
        // Odd entries leave out the last unit, 0x3A9, and so fit in bytes. Even ones may contain
        // it, which puts narrow and wide texts in the same ranking.
        for (auto& unit : units)
            unit = alphabet[random() % (index % 2 ? std::size(alphabet) - 1 : std::size(alphabet))];
        owners[index] = { String(units.data(), int(units.size())), int(index) };
        kept[index] = arena.copyCounted(UnitSpan::of(owners[index].name));
    }
    std::vector<Owner*> all;
    for (Owner& owner : owners)
        all.push_back(&owner);
    // The id is the index into the kept texts, so the ranks read the arena's copy and not the
    // owner's name.
    auto keptOf = [&](const Owner* owner) { return UnitArena::countedAt(kept[size_t(owner->id)]); };
    NaturalRanks ranks;
    ranks.rank(all, keptOf);
    for (bool descending : { false, true }) {
        std::vector<Owner*> expected = all;
        sortNaturally(expected, nameOf, descending);
        std::vector<Owner*> actual = all;
        ASSERT_TRUE(ranks.sort(actual, keptOf, descending));
        EXPECT_EQ(idsOf(actual), idsOf(expected));
        std::vector<Owner*> byNarrowKeys = all;
        sortNaturally(byNarrowKeys, keptOf, descending);
        EXPECT_EQ(idsOf(byNarrowKeys), idsOf(expected));
    }
    // A text that changed, a byte a unit, is a miss; the same text is not.
    const void* renamed = arena.copyCounted(UnitSpan::of(String("renamed")));
    // The random names have at most 6 units and "renamed" has 7, so the second lookup cannot match
    // by chance.
    EXPECT_GE(ranks.rankOf(all[3], keptOf(all[3])), 0);
    EXPECT_EQ(ranks.rankOf(all[3], UnitArena::countedAt(renamed)), -1);
}

} // namespace
