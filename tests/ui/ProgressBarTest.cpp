/*
 * Draws a progress bar into a recorder and checks the order, boxes and colours of the recorded
 * calls instead of pixels. The fixture's helper sets the value, empties the recorder and draws
 * once, so what a test reads belongs to its latest draw. The last test needs neither fixture nor
 * recorder: it builds a bar from template text, then clones it.
 */
#include "render/Palette.h"
#include "ui/ColorWithAlpha.h"
#include "ui/ProgressBar.h"
#include "ui/ShapeDrawRecorder.h"
#include "ui/ViewTemplateText.h"

#include <gtest/gtest.h>

using namespace orvel;
using orvel::test::ShapeDrawRecorder;

namespace {

class ProgressBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        bar = new ProgressBar;
        bar->retain();
        bar->setFrame({ 0, 0, 100, 12 });
    }
    void TearDown() override { bar->release(); }

    // The returned reference is the fixture's own recorder, so the next call replaces what it
    // shows.
    const ShapeDrawRecorder& draw(double value)
    {
        bar->setDoubleValue(value, 0, false);
        // Without this, the fixed indexes the tests use, such as calls[2], would still point at an
        // earlier draw.
        recorder.calls.clear();
        recorder.blends.clear();
        bar->drawContent(&recorder, { 0, 0, 100, 12 });
        return recorder;
    }

    ProgressBar* bar { nullptr };
    ShapeDrawRecorder recorder;
};

TEST_F(ProgressBarTest, FramedBarFillsItsInnerAreaByTheValue)
{
    draw(0.5);
    ASSERT_EQ(recorder.ops(), (std::vector<std::string> { "strokeBox", "fillBox", "fillBox", "gradientBox" }));
    ASSERT_EQ(recorder.blends.size(), 1u);
    EXPECT_EQ(recorder.blends[0].source, int(BlendFunc::SrcAlpha));
    EXPECT_EQ(recorder.blends[0].destination, int(BlendFunc::InvSrcAlpha));
    EXPECT_EQ(recorder.calls[0].box, (Rectangle { 0, 0, 99, 11 }));
    EXPECT_EQ(recorder.calls[0].colors[0], UILightColor);
    EXPECT_EQ(recorder.calls[1].box, (Rectangle { 1, 1, 99, 11 }));
    EXPECT_EQ(recorder.calls[1].colors[0], UIMiddleColor);
    // The fill keeps a margin of 2 on both sides, which leaves 2 to 98, or 96 across. Half of that
    // ends at 2 + 96 * 0.5 = 50.
    EXPECT_EQ(recorder.calls[2].box, (Rectangle { 2, 2, 50, 10 }));
    EXPECT_EQ(recorder.calls[2].colors[0], withAlpha(UIDarkColor, 0.8f));
    const auto& gloss = recorder.calls[3];
    EXPECT_EQ(gloss.box, (Rectangle { 2, 2, 50, 10 }));
    EXPECT_EQ(gloss.colors, (std::vector<Color> { withAlpha(UISelectColor, 0), withAlpha(UISelectColor, 0.1f),
                                UISelectColor, withAlpha(UISelectColor, 0.1f) }));

    draw(1.0);
    EXPECT_EQ(recorder.calls[2].box, (Rectangle { 2, 2, 98, 10 }));
}

TEST_F(ProgressBarTest, EmptyBarShowsOnlyBorderAndBackground)
{
    draw(0.0);
    EXPECT_EQ(recorder.ops(), (std::vector<std::string> { "strokeBox", "fillBox" }));
}

TEST_F(ProgressBarTest, FlatBarShowsOnlyTheFilledPartFaintly)
{
    bar->flat = true;
    draw(0.25);
    ASSERT_EQ(recorder.ops(), (std::vector<std::string> { "fillBox" }));
    // A flat bar has no margin, so its fill takes the full height and ends at 100 * 0.25 = 25.
    EXPECT_EQ(recorder.calls[0].box, (Rectangle { 0, 0, 25, 12 }));
    EXPECT_EQ(recorder.calls[0].colors[0], withAlpha(UISelectColor, 0.1f));
    draw(0.0);
    EXPECT_TRUE(recorder.calls.empty());
}

TEST_F(ProgressBarTest, TheFractionIsOfTheMaximumAndStaysInsideTheBar)
{
    bar->setDoubleMaxValue(4.0, 0);
    draw(1.0);
    // A value of 1 out of 4 is a quarter: 2 + 96 * 0.25 = 26.
    EXPECT_EQ(recorder.calls[2].box, (Rectangle { 2, 2, 26, 10 }));
    // Clamped when it is set.
    draw(9.0);
    EXPECT_DOUBLE_EQ(bar->doubleValue(0), 4.0);
    EXPECT_EQ(recorder.calls[2].box.right, 98);

    // A value below 0 would fill to the left of the bar.
    bar->setDoubleMinValue(-2.0, 0);
    // The minimum was lowered first so that -2 lies inside the range; the draw must then come out
    // as for an empty bar.
    draw(-2.0);
    EXPECT_EQ(recorder.ops(), (std::vector<std::string> { "strokeBox", "fillBox" }));
    // Nor does a maximum of 0 divide by zero.
    bar->setDoubleMinValue(0.0, 0);
    bar->setDoubleMaxValue(0.0, 0);
    EXPECT_EQ(bar->filledFraction(), 0.0);
}

TEST(ProgressBarTemplate, ReadsTheControlFieldsAndDrawsFromThem)
{
    // The three doubles are the value, its minimum and its maximum, in that order.
    const std::string own = "<integer>-1</integer>\n<string></string>\n<string></string>\n<string></string>\n"
                            "<string></string>\n<integer>0</integer>\n<integer>1</integer>\n"
                            "<double>0.5</double>\n<double>0.0</double>\n<double>1.0</double>\n"
                            "<integer>0</integer>\n<integer>1</integer>\n<integer>4</integer>\n";
    auto* bar = orvel::test::readTemplate<ProgressBar>(orvel::test::viewTemplate("ProgressBar", own));
    ASSERT_NE(bar, nullptr);
    bar->retain();
    EXPECT_EQ(bar->typeAsID(), fourCC("PrBr"));
    EXPECT_DOUBLE_EQ(bar->doubleValue(0), 0.5);
    EXPECT_DOUBLE_EQ(bar->doubleMaxValue(0), 1.0);

    bar->flat = true;
    auto* clone = static_cast<ProgressBar*>(bar->clone());
    // The clone carries its own reference count, so it is retained and released apart from the bar
    // it came from.
    clone->retain();
    EXPECT_DOUBLE_EQ(clone->doubleValue(0), 0.5);
    // The flat look belongs to the code that made the bar: it is not copied.
    EXPECT_FALSE(clone->flat);
    clone->release();
    bar->release();
}

} // namespace
