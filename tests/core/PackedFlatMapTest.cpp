#include "core/PackedFlatMap.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <stdexcept>
#include <vector>

using namespace orvel;

namespace {

using Map = PackedFlatMap<int, long long>;
using Entries = std::vector<std::pair<int, long long>>;

Entries entriesOf(const Map& map)
{
    Entries entries;
    for (auto [key, value] : map)
        entries.emplace_back(key, value);
    return entries;
}
Entries entriesOf(const std::map<int, long long>& map) { return { map.begin(), map.end() }; }

} // namespace

// A random mix of single and range insertions (sorted, unsorted, with keys repeated among
// themselves and with the map's) answers as a std::map does, across the sizes where the block's
// room grows one entry at a time and where it doubles; a copy equals it, and keeps its values
// when the original changes.
TEST(PackedFlatMap, AgreesWithStdMapThroughEveryKindOfInsertion)
{
    for (int keyRange : { 4, 12, 40, 300 }) {
        SCOPED_TRACE(keyRange);
        std::mt19937 random { unsigned(keyRange) };
        Map packed;
        std::map<int, long long> tree;
        for (int step = 0; step < 1500; ++step) {
            int key = int(random() % unsigned(keyRange)) - keyRange / 4;
            long long value = (long long)(random()) << 20;
            switch (random() % 7) {
            case 0:
                ASSERT_EQ(packed.emplace(key, value).second, tree.emplace(key, value).second);
                break;
            case 1:
                packed[key] = value;
                tree[key] = value;
                break;
            case 2:
            case 3: {
                Entries offered;
                for (unsigned count = random() % 6; count > 0; --count)
                    offered.emplace_back(int(random() % unsigned(keyRange)) - keyRange / 4, (long long)(random()));
                if (random() % 2)
                    std::sort(offered.begin(), offered.end(), [](auto& a, auto& b) { return a.first < b.first; });
                packed.insert(offered.begin(), offered.end());
                for (auto& [offeredKey, offeredValue] : offered)
                    tree.emplace(offeredKey, offeredValue);
                break;
            }
            case 4: {
                Map copy = packed;
                ASSERT_TRUE(copy == packed);
                Entries before = entriesOf(copy);
                packed[key] += 1;
                tree[key] += 1;
                ASSERT_EQ(entriesOf(copy), before);
                ASSERT_FALSE(copy == packed);
                break;
            }
            case 5:
                if (random() % 8 == 0) {
                    packed.clear();
                    tree.clear();
                }
                break;
            default: {
                auto found = packed.find(key);
                ASSERT_EQ(found == packed.end(), !tree.count(key));
                if (found != packed.end()) {
                    ASSERT_EQ(found->second, tree[key]);
                    found->second = value;
                    tree[key] = value;
                    ASSERT_EQ(packed.at(key), value);
                }
                break;
            }
            }
            ASSERT_EQ(entriesOf(packed), entriesOf(tree));
            ASSERT_EQ(packed.size(), tree.size());
            ASSERT_EQ(packed.empty(), tree.empty());
            ASSERT_EQ(packed.count(key), tree.count(key));
            ASSERT_EQ(packed.storage() == nullptr, tree.empty());
        }
    }
}

// Thousands of values offered out of order, as a damaged catalogue record may carry, go in in
// one merge and keep the first of each key.
TEST(PackedFlatMap, ManyUnsortedValuesMergeKeepingTheFirstOfEachKey)
{
    Map packed;
    packed[7] = -1;
    Entries offered;
    std::map<int, long long> tree { { 7, -1 } };
    for (int index = 0; index < 20000; ++index) {
        int key = (index * 7919) % 5003;
        offered.emplace_back(key, index);
        tree.emplace(key, index);
    }
    packed.insert(offered.begin(), offered.end());
    EXPECT_EQ(entriesOf(packed), entriesOf(tree));
    packed[5003] = 1;
    tree[5003] = 1;
    EXPECT_EQ(entriesOf(packed), entriesOf(tree));
}

// An empty map finds nothing, answers at() with the error FlatMap gives, and is left empty;
// swapping and moving take the entries along.
TEST(PackedFlatMap, EmptyMapsAndMovesAnswerAsFlatMapDoes)
{
    Map empty;
    const Map& constant = empty;
    EXPECT_TRUE(empty.find(3) == empty.end());
    EXPECT_TRUE(constant.find(3) == constant.end());
    EXPECT_TRUE(empty.begin() == empty.end());
    EXPECT_THROW((void)constant.at(3), std::out_of_range);
    EXPECT_TRUE(empty == Map());
    Map filled;
    filled[2] = 20;
    filled[1] = 10;
    filled.swap(empty);
    EXPECT_TRUE(filled.empty());
    EXPECT_EQ(entriesOf(empty), (Entries { { 1, 10 }, { 2, 20 } }));
    Map moved = std::move(empty);
    EXPECT_EQ(entriesOf(moved), (Entries { { 1, 10 }, { 2, 20 } }));
    filled = moved;
    EXPECT_TRUE(filled == moved);
    EXPECT_EQ(filled.try_emplace(1, 99).second, false);
    EXPECT_EQ(filled.at(1), 10);
}
