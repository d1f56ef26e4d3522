/*
 * Checks how a tab strip's room is divided among overlapping tabs: evenly between a least and a
 * greatest width while the captions fit, by caption where some need more, and evenly again when
 * the room can't hold them all.
 */
#include "ui/TabStripWidths.h"

#include <gtest/gtest.h>

#include <numeric>

using orvel::TabStripWidths;

namespace {

constexpr int overlap = 20;
constexpr int minWidth = 60;

// Neighbours overlap, so n tabs save n - 1 overlaps.
int stripLength(const std::vector<int>& widths)
{
    return std::accumulate(widths.begin(), widths.end(), 0) - overlap * int(widths.size() - 1);
}

} // namespace

TEST(TabStripWidths, TabsShareTheRoomEvenlyWhileEveryCaptionFits)
{
    struct Case {
        int room;
        int maxWidth;
        std::vector<int> needs;
        int width;
    };
    // The overlaps are added back before sharing: (650 + 5 x 20) / 6 = 125. In the last case (100
    // + 2 x 20) / 3 gives 46, which is raised to 60.
    const Case cases[] {
        { 650, 160, { 90, 70, 100, 95, 80, 90 }, 125 },
        // Capped by the greatest width, and never below the least.
        { 2000, 160, { 90, 70 }, 160 },
        { 100, 160, { 50, 50, 50 }, minWidth },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.room);
        EXPECT_EQ(TabStripWidths::layout(c.room, overlap, minWidth, c.maxWidth, c.needs),
            std::vector<int>(c.needs.size(), c.width));
    }
}

TEST(TabStripWidths, ACaptionLongerThanTheEvenShareGetsItsWidthAndTheStripStillFitsTheRoom)
{
    std::vector<int> needs { 120, 100, 167, 152, 130, 115 };
    // The even share is (700 + 100) / 6 = 133, too little for 167 and 152. All captions together
    // need 784 - 100 = 684, so 16 pixels are left to hand out. The caption of 167 may exceed the
    // greatest width of 160.
    int room = 700;
    std::vector<int> widths = TabStripWidths::layout(room, overlap, minWidth, 160, needs);
    ASSERT_EQ(widths.size(), needs.size());
    for (size_t i = 0; i < needs.size(); ++i)
        EXPECT_GE(widths[i], needs[i]) << i;
    EXPECT_EQ(stripLength(widths), room);
    // The room is what the captions need, which the owner widens to.
    EXPECT_EQ(TabStripWidths::roomForCaptions(overlap, minWidth, needs), stripLength(needs));
    EXPECT_EQ(TabStripWidths::layout(stripLength(needs), overlap, minWidth, 160, needs), needs);
}

TEST(TabStripWidths, CaptionsThatCannotAllBeWholeKeepTheEvenShare)
{
    std::vector<int> needs { 200, 200, 200 };
    // The captions need 600 - 40 = 560 pixels. The share is (300 + 40) / 3 = 113, rounded down.
    EXPECT_EQ(TabStripWidths::layout(300, overlap, minWidth, 160, needs), std::vector<int>(3, 113));
    EXPECT_TRUE(TabStripWidths::layout(300, overlap, minWidth, 160, {}).empty());
}
