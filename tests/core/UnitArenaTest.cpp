#include "core/UnitArena.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace orvel;

TEST(UnitArenaTest, CopiesStayWhereTheyAreAndHoldTheirUnitsAcrossBlocks)
{
    UnitArena arena;
    EXPECT_EQ(arena.copy({}).length, 0);
    std::vector<String> texts;
    std::vector<UnitSpan> copies;
    // Short texts fill several blocks; a text longer than any block gets one of its own, and
    // the texts after it go on.
    for (int index = 0; index < 200000; ++index) {
        std::string text = index == 1000 ? std::string(3 << 20, 'L') : "/photos/" + std::to_string(index);
        texts.push_back(String(text.c_str()));
        copies.push_back(arena.copy(UnitSpan::of(texts.back())));
        ASSERT_NE(copies.back().units, texts.back().units());
    }
    for (size_t index = 0; index < texts.size(); ++index)
        ASSERT_TRUE(copies[index] == UnitSpan::of(texts[index])) << index;
    EXPECT_EQ(copies[1000].length, 3 << 20);
    EXPECT_EQ(copies[1001].units, copies[1002].units - copies[1001].length) << "side by side after the long one";
}
