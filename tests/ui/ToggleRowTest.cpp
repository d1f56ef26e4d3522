/*
 * Checks how layOutToggleRow fits radio buttons to their captions and arranges them up to a right
 * limit, closing gaps first and starting a new line only when that is not enough. The tests build
 * buttons in a pane, run the layout and compare the resulting frames with widths measured from the
 * same font and radio image, so the expected numbers follow the font.
 */
#include "render/Canvas.h"
#include "render/DefaultFont.h"
#include "render/DefaultImage.h"
#include "render/Font.h"
#include "ui/Button.h"
#include "ui/ToggleRow.h"
#include "ui/View.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace orvel;

namespace {

class ToggleRowTest : public ::testing::Test {
protected:
    // The reference taken here is given back in TearDown, after the buttons in the pane have been
    // deleted.
    void SetUp() override { pane->retain(); }
    void TearDown() override
    {
        pane->deleteAllSubViews();
        pane->release();
    }

    // The width of 260 is only a starting value that the layout replaces. The height of 20 stays,
    // so a button at 230 ends at 250.
    Button* radio(float left, float top, const char* caption)
    {
        return Button::createButton(pane, { left, top, left + 260, top + 20 }, String(caption), font, ButtonStyleRadio,
            true, true, 0, nullptr);
    }
    // What the drawing needs: the box, 5 pixels, the caption; and the caption no wider than the
    // frame less 10.
    float needed(const char* caption) const
    {
        float text = float(font->stringWidth(String(caption)));
        // With an image 16 wide and a text of 100 this is max(121, 110) = 121. The second term
        // wins only for an image narrower than 5.
        return std::max(float(GetDefaultImage(RadioImage)->width()) + 5 + text, text + 10);
    }

    View* pane { new View };
    Font* font { GetDefaultFont(DefaultFontLarge) };
};

TEST_F(ToggleRowTest, EachCaptionIsWholeAndClearOfTheNextButton)
{
    const char* low = "Basse (meilleure réactivité pendant l'importation)";
    const char* high = "Haute (meilleures performances)";
    struct Case {
        float rightLimit;
        // The second limit is the exact sum of both buttons and a gap of 20, so the pair must
        // still fit with nothing to spare.
        bool sameLine;
    } cases[] = { { 2000, true }, { 180 + needed(low) + 20 + needed(high), true }, { 600, false } };
    for (const Case& c : cases) {
        // Each case needs fresh buttons at 180 and 435, not frames already moved by the case
        // before.
        pane->deleteAllSubViews();
        std::vector<Button*> row { radio(180, 230, low), radio(435, 230, high) };
        float bottom = layOutToggleRow(row, c.rightLimit, 25);
        Rectangle first = row[0]->frame();
        Rectangle second = row[1]->frame();
        EXPECT_EQ(first.left, 180);
        EXPECT_EQ(first.right - first.left, needed(low));
        EXPECT_EQ(second.right - second.left, needed(high));
        EXPECT_LE(second.right, c.rightLimit);
        if (c.sameLine) {
            EXPECT_EQ(second.top, 230);
            EXPECT_GE(second.left, first.right + 20) << c.rightLimit;
            EXPECT_EQ(bottom, 250);
        } else {
            // The new line starts 25 below 230, the step passed to the layout, and the returned
            // bottom is 255 + 20 = 275.
            EXPECT_EQ(second.top, 255);
            EXPECT_EQ(second.left, 180);
            EXPECT_EQ(bottom, 275);
        }
    }
}

TEST_F(ToggleRowTest, ShortCaptionsKeepTheirPlacesAndCloseUpBeforeTheyWrap)
{
    std::vector<Button*> row { radio(180, 160, "Minimal"), radio(330, 160, "Middle"), radio(480, 160, "Maximal") };
    layOutToggleRow(row, 2000, 25);
    EXPECT_EQ(row[1]->frame().left, 330);
    EXPECT_EQ(row[2]->frame().left, 480);

    // Where the third one's place passes the limit, it comes closer rather than to a new line.
    float limit = 330 + needed("Middle") + 20 + needed("Maximal");
    // This second call works on the frames left by the first, where the buttons still stand at
    // 180, 330 and 480. The limit equals the right edge of the third button once it has moved up
    // to the second.
    layOutToggleRow(row, limit, 25);
    EXPECT_EQ(row[2]->frame().top, 160);
    EXPECT_EQ(row[2]->frame().left, 330 + needed("Middle") + 20);
}

} // namespace
