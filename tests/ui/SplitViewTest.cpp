/*
 * Checks how a split view places its two panes, holds minimum sizes, animates, handles the mouse,
 * draws its divider, and is cloned and stored. A fixture builds one view 407 pixels wide with two
 * linked panes, and the tests drive it through its setters or write its public fields, then read
 * position, flags and pane frames. The drawing tests extend that fixture with a recorder that
 * keeps the divider's draw calls for comparison. Storage tests build their own views and share one
 * pair of helpers that fill in and check the fields. Each view is retained right after it is made
 * and released at the end.
 */
#include "core/Data.h"
#include "platform/linux/Event.h"
#include "render/Palette.h"
#include "ui/DrawCallRecorder.h"
#include "ui/SplitView.h"
#include "ui/ViewTemplateText.h"

#include <gtest/gtest.h>

#include <string>

using namespace orvel;
using orvel::test::DrawCallRecorder;

namespace {

// Builds an event from a type and a point in the view's own coordinates; whatever else Event holds
// keeps its default.
Event mouse(int type, double x, double y)
{
    Event event;
    event.type = type;
    event.localX = x;
    event.localY = y;
    return event;
}

// The order of linking decides the panes: the view linked first becomes the left or top one.
// TearDown gives back the single reference taken on the split view, and the pane pointers must not
// be used after that.
class SplitViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        split = new SplitView;
        split->retain();
        first = new View;
        first->link(split);
        second = new View;
        second->link(split);
        split->setOrientation(SplitViewPanesSideBySide);
        // The divider is 7 pixels thick, so a width of 407 leaves 400 for the panes and simple
        // fractions fall on whole pixels: 0.25 is 100 pixels, 0.5 is 200.
        split->setFrame({ 0, 0, 407, 300 });
    }
    void TearDown() override { split->release(); }

    SplitView* split { nullptr };
    View* first { nullptr };
    View* second { nullptr };
};

TEST_F(SplitViewTest, PanesMeetAtTheDivider)
{
    // No position has been set yet, so this also pins the starting value of 0.5: 400 x 0.5 = 200,
    // and the second pane starts 7 pixels further on.
    EXPECT_EQ(split->splitPosPixels(), 200);
    EXPECT_EQ(first->frame(), (Rectangle { 0, 0, 200, 300 }));
    EXPECT_EQ(second->frame(), (Rectangle { 207, 0, 407, 300 }));

    // Changing the orientation must lay the panes out again by itself, as no setFrame follows.
    split->setOrientation(SplitViewPanesStacked);
    // (300 - 7) x 0.5, truncated.
    EXPECT_EQ(first->frame(), (Rectangle { 0, 0, 407, 146 }));
    EXPECT_EQ(second->frame(), (Rectangle { 0, 153, 407, 300 }));
}

TEST_F(SplitViewTest, MinimumsHoldThePanesAndSurviveResizing)
{
    // Of the 400 pixels to share, the first pane needs 100 and the second 150, so the position may
    // run from 0.25 to 250 / 400 = 0.625.
    split->setMinSubviewSizes(100, 150);
    split->setSplitPosition(0.1);
    EXPECT_DOUBLE_EQ(split->position, 0.25);
    EXPECT_TRUE(split->firstAtMinimum);
    EXPECT_FALSE(split->secondAtMinimum);
    // Growing the view to 507 leaves 500 to share. A pane resting at its minimum keeps its pixels
    // rather than its fraction, so the first pane stays 100 wide instead of growing to 125.
    split->setFrame({ 0, 0, 507, 300 });
    EXPECT_EQ(first->frame().right, 100);

    // Now the second pane is the one held: (500 - 150) / 500 = 0.7.
    split->setSplitPosition(0.9);
    EXPECT_DOUBLE_EQ(split->position, 0.7);
    EXPECT_TRUE(split->secondAtMinimum);
    split->setFrame({ 0, 0, 407, 300 });
    // Back at 400 shared pixels the second pane still has its 150, so the position becomes 250 /
    // 400 and the pane starts at 250 + 7 = 257.
    EXPECT_DOUBLE_EQ(split->position, 0.625);
    EXPECT_EQ(second->frame().left, 257);

    // Out of range positions are clamped.
    split->setMinSubviewSizes(0, 0);
    split->setSplitPosition(3);
    EXPECT_DOUBLE_EQ(split->position, 1);
}

TEST_F(SplitViewTest, ImpossibleMinimumsStillKeepTheDividerInside)
{
    struct Case {
        int minFirst, minSecond;
        float width;
        double expected;
    };
    // Room of 400 less the second minimum of 300 leaves 100, hence 0.25, although the first pane
    // asked for 300 too. With 600 the difference is negative and stops at 0. A width of 7 is all
    // divider, so there is no room to divide by and the position must still come out as 0.
    const Case cases[] = {
        // The second pane's minimum wins.
        { 300, 300, 407, 0.25 },
        { 0, 600, 407, 0.0 },
        { 50, 0, 7, 0.0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.minFirst << " " << c.minSecond << " " << c.width);
        split->setFrame({ 0, 0, c.width, 300 });
        // The cases share one view, so the frame and both minimums are set again before the
        // position is requested.
        split->setMinSubviewSizes(c.minFirst, c.minSecond);
        split->setSplitPosition(0.5);
        EXPECT_DOUBLE_EQ(split->position, c.expected);
        EXPECT_GE(split->splitPosPixels(), 0);
    }
}

TEST_F(SplitViewTest, AnimationGlidesToTheTargetAndStops)
{
    // The view already stands at 0.5, so no animation may start.
    split->animateScrollToPos(0.5);
    EXPECT_FALSE(split->animating);

    split->animateScrollToPos(1.0);
    EXPECT_TRUE(split->animating);
    // The speed is constant: 0.02 of time moves the position by 0.2, from 0.5 to 0.7 and then to
    // 0.9.
    split->advanceAnimation(0.02);
    EXPECT_NEAR(split->position, 0.7, 1e-9);
    split->advanceAnimation(0.02);
    EXPECT_NEAR(split->position, 0.9, 1e-9);
    // A full step would reach 1.1. The last step lands exactly on the target instead and ends the
    // animation.
    split->advanceAnimation(0.02);
    EXPECT_DOUBLE_EQ(split->position, 1.0);
    EXPECT_FALSE(split->animating);
}

TEST_F(SplitViewTest, AnimationEndsWhenAMinimumHoldsTheDividerBack)
{
    // A second minimum of 200 out of 400 makes 0.5 the furthest position allowed, so the target of
    // 1.0 can't be reached.
    split->setMinSubviewSizes(0, 200);
    split->setSplitPosition(0.5);
    split->animateScrollToPos(1.0);
    // Short steps never pass the target, and the minimum keeps the position where it is.
    for (int step = 0; step < 5 && split->animating; ++step)
        split->advanceAnimation(0.001);
    // The loop stops after five steps at most, so an animation that never notices it is stuck
    // fails here instead of hanging the test.
    EXPECT_FALSE(split->animating);
    EXPECT_DOUBLE_EQ(split->position, 0.5);
}

TEST_F(SplitViewTest, DividerTakesPressesOnlyInsideItsArea)
{
    // With these insets the divider takes presses for x from 200 up to 207 and y from 10 up to 300
    // - 20 = 280. The lower bounds belong to the area and the upper ones don't, which is why 206.5
    // and 279.5 hit while 207 and 280 miss.
    split->dividerInsetStart = 10;
    split->dividerInsetEnd = 20;
    EXPECT_TRUE(split->handleMouseEvent(mouse(LeftMouseDown, 200, 10)));
    EXPECT_TRUE(split->handleMouseEvent(mouse(LeftMouseDown, 206.5, 279.5)));
    EXPECT_FALSE(split->handleMouseEvent(mouse(LeftMouseDown, 199, 100)));
    EXPECT_FALSE(split->handleMouseEvent(mouse(LeftMouseDown, 207, 100)));
    EXPECT_FALSE(split->handleMouseEvent(mouse(LeftMouseDown, 203, 9)));
    EXPECT_FALSE(split->handleMouseEvent(mouse(LeftMouseDown, 203, 280)));
    EXPECT_FALSE(split->handleMouseEvent(mouse(RightMouseDown, 203, 100)));
}

TEST_F(SplitViewTest, DraggingMovesThePositionAndStopsAnAnimation)
{
    split->animateScrollToPos(0.9);
    split->leftMouseDown(mouse(LeftMouseDown, 203, 100));
    EXPECT_TRUE(split->dragging);
    // The pointer moved 50.7 pixels from the press at 203, and only the whole 50 count.
    split->mouseDrag(mouse(MouseDrag, 253.7, 100));
    EXPECT_FALSE(split->animating);
    // The movement is divided by the full width of 407, not by the 400 pixels the panes share.
    EXPECT_DOUBLE_EQ(split->position, 0.5 + 50.0 / 407);
    // This point is still 50 whole pixels from the press, so the position must not change.
    split->mouseDrag(mouse(MouseDrag, 253.2, 100));
    EXPECT_DOUBLE_EQ(split->position, 0.5 + 50.0 / 407);
    split->leftMouseUp(mouse(LeftMouseUp, 253, 100));
    EXPECT_FALSE(split->dragging);

    // A press beside the divider starts no drag.
    split->leftMouseDown(mouse(LeftMouseDown, 10, 100));
    EXPECT_FALSE(split->dragging);
}

// The fields are written directly, without the setters that would clamp them or work out the
// flags. The first pane has about 117 of 393 pixels here, well above its minimum of 70, yet
// firstAtMinimum is true: a copy passes only if it carries the stored flag over.
void configure(SplitView* split)
{
    split->setFrame({ 3, 4, 400, 300 });
    split->position = 0.3;
    split->orientation = SplitViewPanesSideBySide;
    split->dividerInsetStart = 5;
    split->dividerInsetEnd = 6;
    split->minFirstSize = 70;
    split->minSecondSize = 80;
    split->firstAtMinimum = true;
    split->secondAtMinimum = false;
    split->drawDotLine = false;
    split->dividerStyle = 4;
}

// Takes any copy made from a configured view, and includes the frame so that the fields of the
// base view are covered too.
void expectConfigured(const SplitView* copy)
{
    EXPECT_EQ(copy->frame(), (Rectangle { 3, 4, 400, 300 }));
    EXPECT_DOUBLE_EQ(copy->position, 0.3);
    EXPECT_EQ(copy->orientation, SplitViewPanesSideBySide);
    EXPECT_EQ(copy->dividerInsetStart, 5);
    EXPECT_EQ(copy->dividerInsetEnd, 6);
    EXPECT_EQ(copy->minFirstSize, 70);
    EXPECT_EQ(copy->minSecondSize, 80);
    EXPECT_TRUE(copy->firstAtMinimum);
    EXPECT_FALSE(copy->secondAtMinimum);
    EXPECT_FALSE(copy->drawDotLine);
    EXPECT_EQ(copy->dividerStyle, 4);
}

// The parameter is the storage form handed to roundTrip.
class SplitViewForms : public ::testing::TestWithParam<StreamMode> { };

TEST_P(SplitViewForms, RoundTripAndCloneKeepEveryField)
{
    auto* split = new SplitView;
    split->retain();
    configure(split);
    auto* clone = static_cast<SplitView*>(split->clone());
    clone->retain();
    auto* read = orvel::test::roundTrip<SplitView>(split, GetParam());
    ASSERT_NE(read, nullptr);
    read->retain();
    EXPECT_EQ(read->typeAsString(), String("splitview"));
    EXPECT_EQ(read->typeAsID(), fourCC("SPVI"));
    expectConfigured(clone);
    expectConfigured(read);
    read->release();
    clone->release();
    split->release();
}

// The lambda names each run by its form, and gtest accepts only letters, digits and underscores in
// such names.
INSTANTIATE_TEST_SUITE_P(BothForms, SplitViewForms, ::testing::Values(StreamModeBinary, StreamModeXML),
    [](const auto& info) { return info.param == StreamModeBinary ? std::string("Binary") : std::string("XML"); });

TEST(SplitViewBinaryForm, DamagedFieldsLeaveTheViewAsItWas)
{
    auto* split = new SplitView;
    split->retain();
    configure(split);
    Data written;
    written.mode = StreamModeBinary;
    split->serializeView(written, 1);
    // Cut inside the split view's own fields.
    long long kept = written.size() - 6;
    // The copy ends six bytes early but starts intact, so reading begins normally and runs out
    // near the end.
    Data damaged(written.bytes(), kept, false);
    damaged.mode = StreamModeBinary;
    damaged.setPosition(0, StreamFromStart);
    auto* target = new SplitView;
    target->retain();
    target->deserializeView(damaged, 1);
    // The target must keep the values of a new view, not a mixture of those and the 0.3, 4 and
    // false that were written.
    EXPECT_DOUBLE_EQ(target->position, 0.5);
    EXPECT_EQ(target->dividerStyle, 0);
    EXPECT_TRUE(target->drawDotLine);
    target->release();
    split->release();
}

TEST(SplitViewTemplate, ReadsViewFieldsThenItsOwn)
{
    // The order is position, orientation, both insets, both minimums, the two at-minimum flags,
    // the dotted line flag and the style. Neighbouring numbers differ, so two swapped fields would
    // show up below.
    const std::string own = "<double>0.75</double>\n<integer>1</integer>\n<integer>2</integer>\n"
                            "<integer>3</integer>\n<integer>40</integer>\n<integer>50</integer>\n"
                            "<integer>0</integer>\n<integer>1</integer>\n<integer>0</integer>\n"
                            "<integer>5</integer>\n";
    auto* split = orvel::test::readTemplate<SplitView>(orvel::test::viewTemplate("splitview", own));
    ASSERT_NE(split, nullptr);
    split->retain();
    EXPECT_DOUBLE_EQ(split->position, 0.75);
    EXPECT_TRUE(split->isSideBySide());
    EXPECT_EQ(split->dividerInsetStart, 2);
    EXPECT_EQ(split->dividerInsetEnd, 3);
    EXPECT_EQ(split->minFirstSize, 40);
    EXPECT_EQ(split->minSecondSize, 50);
    EXPECT_FALSE(split->firstAtMinimum);
    EXPECT_TRUE(split->secondAtMinimum);
    EXPECT_FALSE(split->drawDotLine);
    EXPECT_EQ(split->dividerStyle, 5);
    split->release();
}

// Keeps the gradient lines and dotted lines too.
class DividerRecorder : public DrawCallRecorder {
public:
    void drawGradientLine(float x1, float y1, float x2, float y2, Color first, Color second) override
    {
        record("gradientLine", { x1, y1, x2, y2 }, { first, second });
    }
    void drawHGradientDotLine(float x1, float x2, float y, Color first, Color second, GradientDotLineType) override
    {
        // The arguments arrive as x1, x2, y and are stored as a box of two corner points, so
        // dotted lines compare like the other calls. The line type is not kept.
        record("hDotLine", { x1, y, x2, y }, { first, second });
    }
    void drawVGradientDotLine(float y1, float y2, float x, Color first, Color second, GradientDotLineType) override
    {
        record("vDotLine", { x, y1, x, y2 }, { first, second });
    }
};

class SplitViewDrawing : public SplitViewTest {
protected:
    // Clears the earlier calls first, so the returned recorder holds one drawing pass. The next
    // call replaces its contents.
    const DividerRecorder& draw(int style)
    {
        split->dividerStyle = style;
        recorder.calls.clear();
        Rectangle f = split->frame();
        split->drawContent(&recorder, { 0, 0, f.right - f.left, f.bottom - f.top });
        return recorder;
    }
    DividerRecorder recorder;
};

TEST_F(SplitViewDrawing, PlainStyleFillsTheBandAndLinesItsFirstEdge)
{
    split->setOrientation(SplitViewPanesStacked);
    split->setFrame({ 0, 0, 300, 407 });
    split->dividerInsetStart = 10;
    split->dividerInsetEnd = 20;
    draw(0);
    auto fills = recorder.ofKind("fillBox");
    ASSERT_EQ(fills.size(), 1u);
    // Across, the band runs from the start inset of 10 to 300 - 20 = 280; down, it covers the
    // divider's 7 pixels from 200.
    EXPECT_EQ(fills[0].box, (Rectangle { 10, 200, 280, 207 }));
    EXPECT_EQ(fills[0].colors[0], UIMiddleColor);
    auto lines = recorder.ofKind("line");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].box, (Rectangle { 10, 200, 280, 200 }));
    EXPECT_EQ(lines[0].colors[0], UIStandardWindowsBackColor);
    auto dotted = recorder.ofKind("hDotLine");
    ASSERT_EQ(dotted.size(), 1u);
    // The dotted line lies on the last pixel row inside the band, 206.
    EXPECT_EQ(dotted[0].box, (Rectangle { 10, 206, 280, 206 }));
    split->drawDotLine = false;
    EXPECT_TRUE(draw(0).ofKind("hDotLine").empty());

    // While dragging, the band turns into two gradients meeting at the middle.
    split->dragging = true;
    draw(0);
    auto gradients = recorder.ofKind("gradientBox");
    ASSERT_EQ(gradients.size(), 2u);
    // The middle is (10 + 280) / 2 = 145, where the first gradient ends.
    EXPECT_EQ(gradients[0].box, (Rectangle { 10, 200, 145, 207 }));
    EXPECT_EQ(gradients[0].colors[1], UISelectColor);
    EXPECT_TRUE(recorder.ofKind("line").empty());
    split->dragging = false;
}

TEST_F(SplitViewDrawing, GripStylesDrawShortLinesAndDots)
{
    // Side by side the divider runs down x = 200..207, its middle at y = 150.
    draw(3);
    auto grips = recorder.ofKind("line");
    ASSERT_EQ(grips.size(), 2u);
    // Both grips reach 7 pixels to either side of the middle, 150 - 7 to 150 + 7.
    EXPECT_EQ(grips[0].box, (Rectangle { 202, 143, 202, 157 }));
    EXPECT_EQ(grips[1].box, (Rectangle { 204, 143, 204, 157 }));

    draw(4);
    auto dots = recorder.ofKind("line");
    ASSERT_EQ(dots.size(), 10u);
    // Each dot is a line one pixel long. The ten dots stand 2 pixels apart, from 140 to 140 + 9 x
    // 2 = 158.
    EXPECT_EQ(dots[0].box, (Rectangle { 203, 140, 204, 140 }));
    EXPECT_EQ(dots[9].box, (Rectangle { 203, 158, 204, 158 }));
    EXPECT_EQ(dots[0].colors[0], (Color { 1, 0, 0, 0 }));
    auto halves = recorder.ofKind("gradientLine");
    ASSERT_EQ(halves.size(), 2u);
    EXPECT_EQ(halves[0].box, (Rectangle { 203, 0, 203, 150 }));
    EXPECT_EQ(halves[0].colors[1], UILightColor);

    EXPECT_TRUE(draw(6).calls.empty());
    // Side by side the fifth style has no look.
    EXPECT_TRUE(draw(5).calls.empty());
}

} // namespace
