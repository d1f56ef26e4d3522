/*
 * Holds FlatMap to the behaviour of std::map. The first test applies one random sequence of calls
 * to both and compares each answer, then the final entries. The others aim at single operations:
 * building from a list, erasing by a predicate, inserting a range and placing by hint. Entries are
 * compared as vectors of pairs made by entriesOf(), so their order counts as well as their
 * content.
 */
#include "core/FlatMap.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <stdexcept>
#include <vector>

using namespace orvel;

namespace {

using Map = FlatMap<int, int>;

std::vector<std::pair<int, int>> entriesOf(const Map& map) { return { map.begin(), map.end() }; }
// std::map's entries have a const key; copying them into plain pairs gives both maps one
// comparable type.
std::vector<std::pair<int, int>> entriesOf(const std::map<int, int>& map) { return { map.begin(), map.end() }; }

} // namespace

// The same random mix of operations on a FlatMap and a std::map leaves the same entries, in
// the same order, and every call answers as std::map's does.
TEST(FlatMap, AgreesWithStdMapThroughARandomMixOfOperations)
{
    std::mt19937 random(7);
    Map flat;
    std::map<int, int> tree;
    for (int step = 0; step < 5000; ++step) {
        // Keys run from -50 to 149, few enough for 5000 steps to meet held and absent keys alike.
        int key = int(random() % 200) - 50;
        int value = int(random() % 1000);
        switch (random() % 6) {
        case 0: {
            // For a key already held, both maps must report false and point at the old entry with
            // its old value.
            auto [flatPlace, flatAdded] = flat.emplace(key, value);
            auto [treePlace, treeAdded] = tree.emplace(key, value);
            ASSERT_EQ(flatAdded, treeAdded);
            ASSERT_EQ(flatPlace->first, treePlace->first);
            ASSERT_EQ(flatPlace->second, treePlace->second);
            break;
        }
        case 1:
            flat[key] = value;
            tree[key] = value;
            break;
        case 2:
            ASSERT_EQ(flat.erase(key), tree.erase(key));
            break;
        case 3: {
            auto found = flat.find(key);
            ASSERT_EQ(found != flat.end(), tree.count(key) == 1);
            if (found != flat.end()) {
                ASSERT_EQ(found->second, tree.at(key));
                ASSERT_EQ(flat.at(key), tree.at(key));
            }
            break;
        }
        case 4: {
            auto flatNext = flat.lower_bound(key);
            auto treeNext = tree.lower_bound(key);
            ASSERT_EQ(flatNext == flat.end(), treeNext == tree.end());
            // Erasing at end() is not allowed, so this step is skipped when the key lies past the
            // last entry. After the erasure the old iterators are not used again; the returned
            // ones are compared.
            if (flatNext != flat.end()) {
                // Erasing through the iterator returns the next entry, as std::map's does.
                auto flatAfter = flat.erase(flatNext);
                auto treeAfter = tree.erase(treeNext);
                ASSERT_EQ(flatAfter == flat.end(), treeAfter == tree.end());
                if (flatAfter != flat.end()) {
                    ASSERT_EQ(flatAfter->first, treeAfter->first);
                }
            }
            break;
        }
        default:
            ASSERT_EQ(flat.count(key), tree.count(key));
            break;
        }
        // Sizes are compared after each step, so a lost or doubled entry shows close to the call
        // that caused it, not just in the final comparison.
        ASSERT_EQ(flat.size(), tree.size());
    }
    EXPECT_EQ(entriesOf(flat), entriesOf(tree));
    EXPECT_THROW(flat.at(10000), std::out_of_range);
}

TEST(FlatMap, AListKeepsTheFirstOfEqualKeysInKeyOrder)
{
    // Key 5 is given twice, and its first value, 1, stays.
    Map map { { 5, 1 }, { 2, 2 }, { 5, 3 }, { -1, 4 } };
    EXPECT_EQ(entriesOf(map), (std::vector<std::pair<int, int>> { { -1, 4 }, { 2, 2 }, { 5, 1 } }));
    // Equality ignores the order in which the lists were written, but not the values: 9 instead of
    // 1 under key 5 makes the maps differ.
    EXPECT_EQ(map, (Map { { 2, 2 }, { -1, 4 }, { 5, 1 } }));
    EXPECT_FALSE(map == (Map { { 2, 2 }, { -1, 4 }, { 5, 9 } }));
}

// A large map loses the chosen entries in one pass and keeps the others in order.
TEST(FlatMap, EraseIfTakesEveryChosenEntryAndKeepsTheOrderOfTheRest)
{
    Map map;
    std::map<int, int> tree;
    for (int key = 0; key < 200000; ++key) {
        map.emplace(key, key * 2);
        tree.emplace(key, key * 2);
    }
    // Multiples of 3 up to 150000 survive: 50001 entries stay and 149999 go. The chosen entries
    // come in short runs first and then as one long tail.
    auto doomed = [](const std::pair<const int, int>& entry) { return entry.first % 3 != 0 || entry.first > 150000; };
    size_t expected = std::erase_if(tree, doomed);
    // The lambda rebuilds each entry as the const-keyed pair that doomed() takes, so a single
    // predicate decides for both maps.
    EXPECT_EQ(map.eraseIf([&](const std::pair<int, int>& entry) { return doomed({ entry.first, entry.second }); }),
        expected);
    EXPECT_EQ(entriesOf(map), entriesOf(tree));
    EXPECT_EQ(map.eraseIf([](const auto&) { return true; }), tree.size());
    EXPECT_TRUE(map.empty());
}

// Many entries merged at once answer as std::map's range insert: the entries already there
// stay, of equal keys offered the first goes in, and the order is the keys'.
TEST(FlatMap, ARangeInsertKeepsWhatIsThereAndTheFirstOfEqualKeysOffered)
{
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> present;
        std::vector<std::pair<int, int>> offered;
    };
    // In the interleaved case the present keys are 2, 6 and 10. Of the offers, 8 goes between
    // them, 1 goes in front with its first value, 2, and 6 keeps the value 0 it had. The result is
    // 1, 2, 6, 8, 10.
    const Case cases[] = {
        { "into an empty map", {}, { { 4, 1 }, { 2, 2 }, { 4, 3 }, { 9, 4 } } },
        { "all past the end, in order", { { 1, 0 }, { 3, 0 } }, { { 5, 1 }, { 7, 2 }, { 7, 3 } } },
        { "interleaved and unordered", { { 2, 0 }, { 6, 0 }, { 10, 0 } }, { { 8, 1 }, { 1, 2 }, { 6, 3 }, { 1, 4 } } },
        { "only keys held already", { { 2, 0 }, { 6, 0 } }, { { 6, 1 }, { 2, 2 } } },
        { "nothing offered", { { 2, 0 } }, {} },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        Map flat;
        std::map<int, int> tree;
        for (auto& entry : test.present) {
            flat.insert(entry);
            tree.insert(entry);
        }
        flat.insert(test.offered.begin(), test.offered.end());
        tree.insert(test.offered.begin(), test.offered.end());
        EXPECT_EQ(entriesOf(flat), entriesOf(tree));
    }
}

// A hint is taken where the key belongs there and ignored elsewhere; a key held stays.
TEST(FlatMap, EmplaceHintPlacesEveryKeyWhereItBelongs)
{
    Map map { { 10, 0 }, { 20, 0 } };
    // The hint for 30 is right. The hints for 25 and 5 are wrong, and the keys must still land in
    // order.
    EXPECT_EQ(map.emplace_hint(map.end(), 30, 1)->first, 30);
    EXPECT_EQ(map.emplace_hint(map.begin(), 25, 2)->first, 25);
    EXPECT_EQ(map.emplace_hint(map.end(), 5, 3)->first, 5);
    // For a held key the returned iterator points at the existing entry, and the offered value 4
    // is dropped.
    auto held = map.emplace_hint(map.begin(), 20, 4);
    EXPECT_EQ(held->second, 0);
    EXPECT_EQ(entriesOf(map), (std::vector<std::pair<int, int>> { { 5, 3 }, { 10, 0 }, { 20, 0 }, { 25, 2 }, { 30, 1 } }));
    EXPECT_EQ(map.rbegin()->first, 30);
}
