#include "core/NaturalSort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>
#include <string>
#include <vector>

using namespace orvel;

namespace {

using Units = std::vector<uint16_t>;

String text(const Units& units) { return String(units.data(), int(units.size())); }

// What the keys must reproduce exactly: a stable sort with the comparison itself.
std::vector<int> stableOrder(const std::vector<String>& texts, bool descending)
{
    std::vector<int> order(texts.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return descending ? texts[b].isSmallerAlphaNumeric(texts[a]) : texts[a].isSmallerAlphaNumeric(texts[b]);
    });
    return order;
}

std::vector<int> keyOrder(const std::vector<String>& texts, bool descending)
{
    std::vector<int> order(texts.size());
    std::iota(order.begin(), order.end(), 0);
    sortNaturally(order, [&](int index) -> const String& { return texts[index]; }, descending);
    return order;
}

std::string describe(const std::vector<String>& texts, const std::vector<int>& order)
{
    std::string out;
    for (int index : order)
        out += "[" + texts[index].asCString() + "] ";
    return out;
}

void expectSameOrder(const std::vector<String>& texts)
{
    for (bool descending : { false, true }) {
        auto expected = stableOrder(texts, descending);
        auto actual = keyOrder(texts, descending);
        EXPECT_EQ(actual, expected) << (descending ? "descending\n" : "ascending\n") << "keys:     "
                                    << describe(texts, actual) << "\nexpected: " << describe(texts, expected);
    }
}

TEST(NaturalSortTest, KeysOrderPairsAsTheComparisonDoes)
{
    // Each pair in both orders, with ties kept as they came.
    const std::vector<std::vector<Units>> groups = {
        // Leading zeros: equal values, then the shorter text.
        { { 'a', '0', '1' }, { 'a', '1' }, { 'a', '0', '0', '1' }, { 'a', '1', 'x' }, { 'a', '0', '1', 'y' } },
        // Long runs: past one byte, two bytes, 2^31 (negative) and 2^32 (wraps to 0).
        { { '2', '3', '9' }, { '2', '4', '0' }, { '2', '4', '0', 'a' }, { '2', '4', '1' }, { 0xF7, 'a' }, { '6', '5', '5', '3', '5' }, { '6', '5', '5', '3', '6' },
            { '2', '1', '4', '7', '4', '8', '3', '6', '4', '7' }, { '2', '1', '4', '7', '4', '8', '3', '6', '4', '8' },
            { '4', '2', '9', '4', '9', '6', '7', '2', '9', '6' }, { '0' }, { '1', '2', '3', '4', '5', '6', '7', '8',
            '9', '0', '1', '2', '3', '4', '5', '6', '7', '8', '9', '0' } },
        // A run against letters whose code is its value: 66 is 'B'.
        { { 'a', '6', '6' }, { 'a', 'B' }, { 'a', 'b' }, { 'a', '7', '0' }, { 'a', '6', '5', 'z' } },
        // Case and accents: a-z and lower-case Latin-1 fold, capitals with accents and the rest do not.
        { { 'a', 'b', 'c' }, { 'A', 'B', 'C' }, { 0xE9 }, { 'E' }, { 'e' }, { 0xC9 }, { 'Z' }, { 0xF0 }, { 0xF7 },
            { 0xFF }, { 0x100 }, { 0xFFFF }, { 0xD83D, 0xDE00 }, { 'x', 0xD83D, 0xDE00 }, { 'x' } },
        // Empty texts first; prefixes before longer texts; long identical starts.
        { {}, { 'a' }, {}, { 'I', 'M', 'G', '_', '0', '0', '0', '9', '.', 'J', 'P', 'G' },
            { 'I', 'M', 'G', '_', '0', '0', '1', '0', '.', 'J', 'P', 'G' },
            { 'I', 'M', 'G', '_', '0', '0', '1', '0', '.', 'j', 'p', 'g' },
            { 'I', 'M', 'G', '_', '1', '0', '.', 'J', 'P', 'G' }, { 'I', 'M', 'G', '_' }, { 'I', 'M', 'G' } },
    };
    for (const auto& group : groups) {
        std::vector<String> texts;
        for (const Units& units : group)
            texts.push_back(text(units));
        expectSameOrder(texts);
    }
}

TEST(NaturalSortTest, KeysSortRandomNamesAsTheComparisonDoes)
{
    // Few distinct units, so that names share starts, runs and ties; digits often, so that runs
    // grow long and wrap.
    const uint16_t alphabet[] = { '0', '0', '1', '9', '5', 'a', 'A', 'z', 'Z', '_', ' ', '.', 0xE9, 0xC9, 'E', 0xFF,
        0x100, 0x3042, 0xD83D, 0xDE00 };
    std::mt19937 random(23);
    std::vector<String> texts;
    for (int n = 0; n < 3000; ++n) {
        Units units(random() % 24);
        for (auto& unit : units)
            unit = alphabet[random() % std::size(alphabet)];
        texts.push_back(text(units));
    }
    expectSameOrder(texts);
}

TEST(NaturalSortTest, SortsItemsThroughTheirTexts)
{
    struct Item {
        String name;
        int id;
    };
    std::vector<Item> items = { { "img10", 1 }, { "IMG2", 2 }, { "img2", 3 }, { "", 4 } };
    sortNaturally(items, [](const Item& item) -> const String& { return item.name; });
    std::vector<int> ids;
    for (const Item& item : items)
        ids.push_back(item.id);
    EXPECT_EQ(ids, (std::vector<int> { 4, 2, 3, 1 }));
}

} // namespace
