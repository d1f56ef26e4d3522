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

TEST(UnitArenaTest, CountedCopiesNarrowAndWideLieSideBySideAndKeepTheirText)
{
    UnitArena arena;
    std::vector<String> texts;
    std::vector<NarrowableUnits> copies;
    // Odd and even lengths, narrow and wide ones and empty ones mixed, across several blocks, and
    // one longer than a block.
    for (int index = 0; index < 100000; ++index) {
        std::string text = index % 1000 == 7 ? std::string()
            : index == 500 ? std::string(3 << 20, 'L')
            : "/p/" + std::to_string(index) + (index % 3 == 0 ? "/\xE5\x86\x99" : "/\xC3\xA9") + std::string(size_t(index % 2), 'x');
        texts.push_back(String(text.c_str()));
        UnitSpan units = UnitSpan::of(texts.back());
        const void* copy = arena.copyCounted(units);
        ASSERT_NE(copy, nullptr) << index;
        copies.push_back(UnitArena::countedAt(copy));
        ASSERT_EQ(copies.back().narrow, index % 3 != 0 || text.empty() || index == 500) << index;
        if (!copies.back().narrow)
            ASSERT_EQ(reinterpret_cast<uintptr_t>(copies.back().data) % alignof(uint16_t), 0u) << index;
    }
    for (size_t index = 0; index < texts.size(); ++index) {
        ASSERT_TRUE(copies[index] == UnitSpan::of(texts[index])) << index;
        ASSERT_EQ(copies[index].text(), texts[index]) << index;
    }
}
