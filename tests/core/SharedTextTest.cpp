#include "core/SharedText.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

using namespace orvel;

// Equal texts share one copy; copies, moves and reassignments keep each holder's text, also a
// holder assigned its own text.
TEST(SharedText, HoldersOfEqualTextsShareOneCopyAndKeepTheirOwnValue)
{
    SharedText a(String("H.264 shared test"));
    SharedText b = String("H.264 shared test");
    EXPECT_EQ(&a.text(), &b.text());
    EXPECT_EQ(a, String("H.264 shared test"));

    SharedText empty;
    EXPECT_TRUE(empty.isEmpty());
    EXPECT_TRUE(empty.text().isEmpty());
    EXPECT_TRUE(SharedText(String()).isEmpty());

    SharedText copy(a);
    SharedText moved(std::move(b));
    EXPECT_TRUE(b.isEmpty());
    copy = String("AAC shared test");
    EXPECT_EQ(moved, String("H.264 shared test"));
    EXPECT_EQ(copy, String("AAC shared test"));
    copy = copy.text();
    EXPECT_EQ(copy, String("AAC shared test"));
    copy = empty;
    EXPECT_TRUE(copy.isEmpty());
    EXPECT_TRUE(a.isSmaller(String("Z")));
}

// A flood of distinct texts from outside stops joining the shared set at its limit: the later
// ones are owned by their holders, which copy, move and free them like any other.
TEST(SharedText, PastTheLimitHoldersOwnTheirTexts)
{
    std::vector<SharedText> holders;
    for (int index = 0; index < 6000; ++index)
        holders.emplace_back(String(("flood " + std::to_string(index)).c_str()));
    EXPECT_LE(SharedText::sharedCount(), 4096);
    for (int index = 0; index < 6000; ++index)
        ASSERT_EQ(holders[size_t(index)], String(("flood " + std::to_string(index)).c_str()));

    SharedText owned = holders.back();
    EXPECT_NE(&owned.text(), &holders.back().text());
    EXPECT_EQ(owned, holders.back());
    SharedText taken(std::move(owned));
    taken = taken.text();
    EXPECT_EQ(taken, String("flood 5999"));
    holders.back() = std::move(taken);
    EXPECT_EQ(holders.back(), String("flood 5999"));
}
