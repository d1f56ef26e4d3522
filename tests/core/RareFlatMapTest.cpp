#include "core/RareFlatMap.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

using namespace orvel;

namespace {

using Map = RareFlatMap<int, int>;

std::vector<std::pair<int, int>> entriesOf(const Map& map) { return { map.begin(), map.end() }; }
std::vector<std::pair<int, int>> entriesOf(const std::map<int, int>& map) { return { map.begin(), map.end() }; }

} // namespace

// A random mix over few keys, so that the map empties and fills again many times, answers as a
// std::map does; a copy taken at any step equals it, and an emptied map equals a new one.
TEST(RareFlatMap, AgreesWithStdMapAsItEmptiesAndFillsAgain)
{
    std::mt19937 random(11);
    Map rare;
    std::map<int, int> tree;
    for (int step = 0; step < 4000; ++step) {
        int key = int(random() % 6);
        int value = int(random() % 100);
        switch (random() % 5) {
        case 0:
            ASSERT_EQ(rare.emplace(key, value).second, tree.emplace(key, value).second);
            break;
        case 1:
            rare[key] = value;
            tree[key] = value;
            break;
        case 2:
            ASSERT_EQ(rare.erase(key), tree.erase(key));
            break;
        case 3:
            ASSERT_EQ(rare.eraseIf([&](const auto& entry) { return entry.first <= key; }),
                std::erase_if(tree, [&](const auto& entry) { return entry.first <= key; }));
            break;
        default: {
            Map copy = rare;
            ASSERT_TRUE(copy == rare);
            break;
        }
        }
        ASSERT_EQ(entriesOf(rare), entriesOf(tree));
        ASSERT_EQ(rare.size(), tree.size());
        ASSERT_EQ(rare.empty(), tree.empty());
        ASSERT_EQ(rare.count(key), tree.count(key));
        ASSERT_EQ(rare.find(key) == rare.end(), !tree.count(key));
        ASSERT_EQ(rare == Map(), tree.empty());
    }
}

// Reads of an empty map find nothing and leave it empty; room reserved holds no entry.
TEST(RareFlatMap, ReadsOfAnEmptyMapLeaveItEmpty)
{
    Map map;
    const Map& constant = map;
    EXPECT_EQ(map.find(3), map.end());
    EXPECT_EQ(constant.find(3), constant.end());
    EXPECT_EQ(map.count(3), 0u);
    EXPECT_EQ(map.begin(), map.end());
    map.reserve(0);
    EXPECT_EQ(map.erase(3), 0u);
    EXPECT_EQ(map.eraseIf([](const auto&) { return true; }), 0u);
    EXPECT_TRUE(map.empty());
    map.reserve(2);
    EXPECT_TRUE(map.empty());
    EXPECT_EQ(map.size(), 0u);
    EXPECT_TRUE(map == Map());
    map[4] = 1;
    EXPECT_EQ(entriesOf(map), (std::vector<std::pair<int, int>> { { 4, 1 } }));
}
