/*
 * Checks that TextPool numbers distinct texts from 0 in order of first use and keeps those numbers
 * while it grows. indexOf adds a text it does not know, while find answers -1 for one.
 */
#include "core/TextPool.h"

#include <gtest/gtest.h>

#include <string>

using namespace orvel;

TEST(TextPoolTest, DistinctTextsAreNumberedInOrderOfFirstUseAndKeptOnce)
{
    TextPool pool;
    // Texts match only when their units do: case and a trailing slash matter, and the composed and
    // decomposed é at the end get separate numbers, 5 and 6.
    const char* texts[] = { "/b", "/a", "", "/b", "/A", "/a", "/a/", "", "caf\xC3\xA9", "cafe\xCC\x81" };
    const int numbers[] = { 0, 1, 2, 0, 3, 1, 4, 2, 5, 6 };
    for (size_t index = 0; index < std::size(texts); ++index)
        EXPECT_EQ(pool.indexOf(String(texts[index])), numbers[index]) << texts[index];
    ASSERT_EQ(pool.texts().size(), 7u);
    EXPECT_EQ(pool.texts()[3], String("/A"));
    EXPECT_EQ(pool.texts()[0].capacity(), 2) << "kept at its own length";
    EXPECT_EQ(pool.find(String("/a/")), 4);
    EXPECT_EQ(pool.find(String("/c")), -1);

    // Enough texts to grow the index many times; each keeps its number.
    for (int index = 0; index < 20000; ++index)
        pool.indexOf(String(("/folder/" + std::to_string(index)).c_str()));
    // Seven texts came before these, so "/folder/997" must have the number 1004.
    for (int index = 0; index < 20000; index += 997)
        EXPECT_EQ(pool.find(String(("/folder/" + std::to_string(index)).c_str())), 7 + index);
    EXPECT_EQ(pool.indexOf(String("/b")), 0);
}

TEST(TextPoolTest, ReservedRoomKeepsTextsAndNumbersAcrossLaterGrowth)
{
    TextPool pool;
    pool.indexOf(String("first"));
    pool.reserve(3000);
    for (int index = 0; index < 5000; ++index)
        ASSERT_EQ(pool.indexOf(String(("name " + std::to_string(index)).c_str())), 1 + index);
    EXPECT_EQ(pool.find(String("first")), 0);
    EXPECT_EQ(pool.find(String("name 2999")), 3000);
    // This text lies well beyond the reserved room, so it was numbered after further growth.
    EXPECT_EQ(pool.find(String("name 4999")), 5000);
    EXPECT_EQ(pool.texts()[3000], String("name 2999"));
}
