/*
 * Drives a Scrollbar with hand-made mouse events and checks its knob geometry, values, change
 * messages and drawing. Each test gets a fresh standing bar of 18 by 400 pixels, whose messages
 * land in a log and whose drawing goes to a recorder instead of a screen. The size is the visible
 * share and limits the value to 1 - size, so tests set the size before the value. Look settings
 * are global, which is why the fixture resets them around each test.
 */
#include "platform/linux/Event.h"
#include "render/Palette.h"
#include "render/UILook.h"
#include "ui/ColorWithAlpha.h"
#include "ui/ControlMessageLog.h"
#include "ui/Scrollbar.h"
#include "ui/ShapeDrawRecorder.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace orvel;
using orvel::test::ControlMessageLog;
using orvel::test::ShapeDrawRecorder;

namespace {

// Builds an event at a distance along the bar. The other coordinate is 9, the middle of the 18
// pixel thickness, so that only the position along the bar decides what is hit.
Event mouse(int type, double along, bool vertical = true)
{
    Event event;
    event.type = type;
    event.localX = vertical ? 9 : along;
    event.localY = vertical ? along : 9;
    return event;
}

class ScrollbarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UISetInverse(false);
        // Contrast is put back here because one test changes it, and the colour checks count on
        // the default greys.
        UISetContrastLightness(UIGetDefaultContrast(), UIGetDefaultLightness());
        bar = new Scrollbar;
        bar->retain();
        bar->setFrame({ 0, 0, 18, 400 });
        // The log is a fixture member, so it is still alive when TearDown releases the bar that
        // points to it.
        bar->messageHandler = &log;
    }
    void TearDown() override
    {
        bar->release();
        UISetInverse(false);
    }

    // Sets the size first because it fixes the largest value. A new bar has size 1 and therefore
    // maximum 0, which leaves no room for a value such as 0.75.
    void knob(double size, double value, int& pos, int& length)
    {
        bar->setSize(size);
        bar->setDoubleValue(value, 0, false);
        bar->findBarPixSizePos(pos, length);
    }

    // Draws the bar once in its own coordinates, starting at 0, 0. The old calls are cleared
    // first, so indexes into the recorder count from the first call of this drawing, and
    // references taken from an earlier one no longer hold.
    const ShapeDrawRecorder& draw()
    {
        recorder.calls.clear();
        recorder.blends.clear();
        Rectangle f = bar->frame();
        bar->drawContent(&recorder, { 0, 0, f.right - f.left, f.bottom - f.top });
        return recorder;
    }

    Scrollbar* bar { nullptr };
    ControlMessageLog log;
    ShapeDrawRecorder recorder;
};

TEST_F(ScrollbarTest, StartsAsAWholeVerticalBarInTheDefaultSkin)
{
    EXPECT_EQ(bar->orientation, 1);
    EXPECT_EQ(bar->skin, Scrollbar::itsDefaultSkin.load());
    EXPECT_DOUBLE_EQ(bar->size(), 1.0);
    EXPECT_EQ(bar->nDoubleValues(), 1);
    EXPECT_EQ(Scrollbar::defaultWidth(), 18.0f);
}

// Position is value times track and length is size times track: 0.75 and 0.25 on 400 pixels give
// 300 and 100. A size of 0.01 would give 4 pixels and is raised to 20, so value 0.99, at pixel
// 396, has to move back to 380.
TEST_F(ScrollbarTest, KnobCoversItsShareOfTheTrackButNeverLessThanTwentyPixels)
{
    struct Case {
        double size;
        double value;
        float track;
        int pos;
        int length;
    };
    const Case cases[] = {
        { 0.25, 0.75, 400, 300, 100 },
        { 0.01, 0.0, 400, 0, 20 },
        // Pushed back so that the long knob ends with the track.
        { 0.01, 0.99, 400, 380, 20 },
        // Longer than a very short track, and kept at its start.
        { 0.5, 0.5, 10, 0, 20 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "size " << c.size << " value " << c.value << " track " << c.track);
        bar->setFrame({ 0, 0, 18, c.track });
        // Neither number is a possible result, so a call that left one of them unwritten would
        // show.
        int pos = -1;
        int length = -1;
        knob(c.size, c.value, pos, length);
        EXPECT_EQ(pos, c.pos);
        EXPECT_EQ(length, c.length);
    }
}

TEST_F(ScrollbarTest, SizeIsLimitedAndBoundsTheValueSilently)
{
    bar->setSize(1.5);
    EXPECT_DOUBLE_EQ(bar->size(), 1.0);
    EXPECT_DOUBLE_EQ(bar->doubleMaxValue(0), 0.0);
    bar->setSize(-1);
    EXPECT_DOUBLE_EQ(bar->size(), 0.0);
    EXPECT_DOUBLE_EQ(bar->doubleMaxValue(0), 1.0);
    // A size that is not a number counts as a whole bar, whereas a negative one becomes 0.
    bar->setSize(std::nan(""));
    EXPECT_DOUBLE_EQ(bar->size(), 1.0);

    bar->setSize(0.1);
    bar->setDoubleValue(0.8, 0, false);
    // The larger size lowers the maximum from 0.9 to 0.5, which pulls the value down from 0.8.
    // This happens without a message, as the empty log shows.
    bar->setSize(0.5);
    EXPECT_DOUBLE_EQ(bar->doubleValue(0), 0.5);
    EXPECT_TRUE(log.kinds.empty());
}

// A press before or after the knob moves the value by one size, 0.3 here, and stops at 0 or at the
// maximum 0.7. So 0.5 goes to 0.2 for a press at 199, and 0.1 goes to 0 instead of -0.2.
TEST_F(ScrollbarTest, PressesBesideTheKnobTurnAPage)
{
    struct Case {
        double value;
        double at;
        double expected;
    };
    // Size 0.3 on 400 pixels: at value 0.5 the knob covers 200 to 320.
    const Case cases[] = {
        { 0.5, 330, 0.7 }, // the maximum, not 0.8
        { 0.5, 320, 0.7 }, // the pixel where the knob ends is after it
        { 0.5, 199, 0.2 },
        { 0.1, 10, 0.0 },
        { 0.5, 200, 0.5 }, // on the knob
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "value " << c.value << " at " << c.at);
        bar->setSize(0.3);
        bar->setDoubleValue(c.value, 0, false);
        log.clear();
        bar->leftMouseDown(mouse(LeftMouseDown, c.at));
        EXPECT_NEAR(bar->doubleValue(0), c.expected, 1e-12);
        // Comparing the doubles exactly is fine here, since both are literals from the table and
        // are equal just in the case that hits the knob. That case must start a drag and send no
        // message.
        bool paged = c.expected != c.value;
        EXPECT_EQ(bar->isDragging(), !paged);
        EXPECT_EQ(log.kinds, paged ? std::vector<int> { ControlValueChanged } : std::vector<int> {});
        bar->leftMouseUp(mouse(LeftMouseUp, c.at));
        EXPECT_FALSE(bar->isDragging());
    }
}

// The knob covers 100 to 200 and is gripped 50 pixels from its start. With the pointer at 190 the
// knob starts at 140, and 140 / 400 gives 0.35. Far past the end the value stops at 1 - 0.25.
TEST_F(ScrollbarTest, DraggingTheKnobFollowsThePointerPixelForPixel)
{
    bar->setSize(0.25);
    bar->setDoubleValue(0.25, 0, false);
    bar->leftMouseDown(mouse(LeftMouseDown, 150));
    ASSERT_TRUE(bar->isDragging());
    bar->mouseDrag(mouse(MouseDrag, 190));
    EXPECT_NEAR(bar->doubleValue(0), 0.35, 1e-12);
    bar->mouseDrag(mouse(MouseDrag, 1000));
    EXPECT_DOUBLE_EQ(bar->doubleValue(0), 0.75);
    bar->leftMouseUp(mouse(LeftMouseUp, 1000));
    // One message for each of the two moves; the press and the release add none.
    EXPECT_EQ(log.kinds, (std::vector<int> { ControlValueChanged, ControlValueChanged }));
    // No drag without a press on the knob.
    bar->mouseDrag(mouse(MouseDrag, 0));
    EXPECT_DOUBLE_EQ(bar->doubleValue(0), 0.75);
}

TEST_F(ScrollbarTest, HorizontalBarsWorkAlongTheirWidth)
{
    bar->orientation = 0;
    bar->setFrame({ 0, 0, 400, 18 });
    bar->setSize(0.25);
    int pos = 0;
    int length = 0;
    bar->findBarPixSizePos(pos, length);
    EXPECT_EQ(length, 100);
    // The knob covers 0 to 100, and the press at 250 moves it one page to 0.25 instead of jumping
    // to the pointer. It then covers 100 to 200, so the next press at 150 grips it.
    bar->leftMouseDown(mouse(LeftMouseDown, 250, false));
    EXPECT_DOUBLE_EQ(bar->doubleValue(0), 0.25);
    bar->leftMouseUp(mouse(LeftMouseUp, 250, false));
    bar->leftMouseDown(mouse(LeftMouseDown, 150, false));
    bar->mouseDrag(mouse(MouseDrag, 190, false));
    EXPECT_NEAR(bar->doubleValue(0), 0.35, 1e-12);
    bar->leftMouseUp(mouse(LeftMouseUp, 190, false));
}

TEST_F(ScrollbarTest, DrawsTrackKnobAndGripOfTheDefaultSkin)
{
    bar->setSize(0.25);
    bar->setDoubleValue(0.25, 0, false);
    draw();
    // Stops the test when the count is wrong, because the lines below index the calls directly.
    ASSERT_EQ(recorder.ops(),
        (std::vector<std::string> { "gradientBox", "roundBox", "strokeRoundBox", "fillBox" }));
    EXPECT_EQ(recorder.blends.size(), 2u);
    EXPECT_EQ(recorder.calls[0].box, (Rectangle { 0, 0, 18, 400 }));
    // The four colours belong to the corners. Standing, the first two and the last two are pairs;
    // lying, the first pairs with the last, so the gradient runs along the bar both ways.
    EXPECT_EQ(recorder.calls[0].colors, (std::vector<Color> { UIMiddleColor, UIMiddleColor,
                                            UIStandardWindowsBackColor, UIStandardWindowsBackColor }));
    EXPECT_EQ(recorder.calls[1].box, (Rectangle { 3, 100, 15, 200 }));
    EXPECT_EQ(recorder.calls[1].colors[0], UIDarkColor);
    EXPECT_EQ(recorder.calls[1].corners, (std::vector<int> { 3, 3, 3, 3 }));
    EXPECT_EQ(recorder.calls[2].box, recorder.calls[1].box);
    // The grip is 2 pixels wide in the middle of the knob and stays 6 pixels clear of both its
    // ends.
    EXPECT_EQ(recorder.calls[3].box, (Rectangle { 8, 106, 10, 194 }));
    EXPECT_EQ(recorder.calls[3].colors[0], recorder.calls[2].colors[0]);

    // While the knob is held, the grip changes from a plain box to a gradient that starts in the
    // select colour.
    bar->leftMouseDown(mouse(LeftMouseDown, 150));
    draw();
    ASSERT_EQ(recorder.calls.back().op, "gradientBox");
    EXPECT_EQ(recorder.calls.back().colors,
        (std::vector<Color> { UISelectColor, UISelectColor, UIDarkColor, UIDarkColor }));
    bar->leftMouseUp(mouse(LeftMouseUp, 150));

    bar->orientation = 0;
    bar->setFrame({ 0, 0, 400, 18 });
    draw();
    EXPECT_EQ(recorder.calls[0].box, (Rectangle { 0, 0, 400, 18 }));
    EXPECT_EQ(recorder.calls[0].colors, (std::vector<Color> { UIMiddleColor, UIStandardWindowsBackColor,
                                            UIStandardWindowsBackColor, UIMiddleColor }));
    EXPECT_EQ(recorder.calls[1].box, (Rectangle { 100, 3, 200, 15 }));
    EXPECT_EQ(recorder.calls[3].box, (Rectangle { 106, 8, 194, 10 }));
}

// Compares the calls that come before the knob, which depend on the skin and, for rounded tracks,
// on the orientation. An unknown skin number such as 42 gets the same single gradient box as the
// default skin.
TEST_F(ScrollbarTest, TracksOfTheSkins)
{
    struct Case {
        int skin;
        int orientation;
        std::vector<std::string> ops;
        std::vector<int> corners;
    };
    const Case cases[] = {
        { ScrollbarSkinFullScreen, 1, { "fillBox" }, {} },
        { ScrollbarSkinFramed, 1, { "gradientRoundBox" }, { 0, 4, 4, 0 } },
        { ScrollbarSkinFramed, 0, { "gradientRoundBox" }, { 0, 0, 4, 4 } },
        { ScrollbarSkinNoTrack, 1, {}, {} },
        { ScrollbarSkinFramedCorner, 1, { "gradientRoundBox" }, { 0, 4, 0, 0 } },
        { ScrollbarSkinFramedCorner, 0, { "gradientRoundBox" }, { 0, 0, 0, 4 } },
        { ScrollbarSkinTwoHalves, 1, { "gradientBox", "gradientBox" }, {} },
        { ScrollbarSkinMiddleKnob, 1, { "gradientBox" }, {} },
        { 42, 1, { "gradientBox" }, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "skin " << c.skin << " orientation " << c.orientation);
        bar->skin = c.skin;
        bar->orientation = c.orientation;
        bar->setFrame(c.orientation == 1 ? Rectangle { 0, 0, 18, 400 } : Rectangle { 0, 0, 400, 18 });
        draw();
        std::vector<std::string> ops = recorder.ops();
        // Knob, outline and grip always add three calls after the track, so the rest of the list
        // is the track.
        ASSERT_EQ(ops.size(), c.ops.size() + 3);
        ops.resize(c.ops.size());
        EXPECT_EQ(ops, c.ops);
        if (!c.corners.empty()) {
            EXPECT_EQ(recorder.calls[0].corners, c.corners);
        }
    }

    // Two halves: lightest at both ends, the middle grey at the middle.
    bar->skin = ScrollbarSkinTwoHalves;
    bar->orientation = 1;
    bar->setFrame({ 0, 0, 18, 400 });
    draw();
    EXPECT_EQ(recorder.calls[0].box, (Rectangle { 0, 0, 18, 200 }));
    EXPECT_EQ(recorder.calls[0].colors[0], UIStandardWindowsBackColor);
    EXPECT_EQ(recorder.calls[0].colors[2], UIMiddleColor);
    EXPECT_EQ(recorder.calls[1].box, (Rectangle { 0, 200, 18, 400 }));
    EXPECT_EQ(recorder.calls[1].colors[2], UIStandardWindowsBackColor);
}

TEST_F(ScrollbarTest, KnobColoursOfTheSkinsAndSchemes)
{
    struct Expected {
        Color fill;
        Color outline;
        Color grip;
    };
    // Counts back from the end because the number of track calls differs between skins. The
    // colours are returned by value, as the next draw() clears the recorder.
    auto knobColours = [&](int skin) {
        bar->skin = skin;
        draw();
        size_t k = recorder.calls.size() - 3;
        return Expected { recorder.calls[k].colors[0], recorder.calls[k + 1].colors[0],
            recorder.calls[k + 2].colors[0] };
    };
    auto mean = [](const Color& c) { return (c.red + c.green + c.blue) / 3; };

    ASSERT_FALSE(UIDarkAndMiddleSameColors());
    // Repeats the outline rule so that the check holds for either outcome: when the average
    // brightness of the middle and dark greys differs by less than 0.2, light grey at 0.6 opacity
    // is expected, otherwise the middle grey.
    Color k = std::fabs(mean(UIMiddleColor) - mean(UIDarkColor)) < 0.2f ? withAlpha(UILightColor, 0.6f)
                                                                         : UIMiddleColor;
    Expected plain = knobColours(ScrollbarSkinDefault);
    EXPECT_EQ(plain.fill, UIDarkColor);
    EXPECT_EQ(plain.outline, k);
    EXPECT_EQ(plain.grip, k);
    EXPECT_EQ(knobColours(ScrollbarSkinMiddleKnob).fill, UIMiddleColor);
    Expected full = knobColours(ScrollbarSkinFullScreen);
    EXPECT_EQ(full.fill, UIFullScreenBackColor);
    EXPECT_EQ(full.outline, UIFullScreenLightColor);
    EXPECT_EQ(full.grip, UIFullScreenLightColor);

    UISetInverse(true);
    EXPECT_EQ(knobColours(ScrollbarSkinDefault).outline, UIVeryLightColor);
    UISetInverse(false);

    // Greys that cannot be told apart: a dark knob outlined in faint light grey, any skin.
    UISetContrastLightness(-0.5f, UIGetDefaultLightness());
    ASSERT_TRUE(UIDarkAndMiddleSameColors());
    Expected same = knobColours(ScrollbarSkinFullScreen);
    EXPECT_EQ(same.fill, UIDarkColor);
    EXPECT_EQ(same.outline, withAlpha(UILightColor, 0.3f));
    EXPECT_EQ(same.grip, withAlpha(UILightColor, 0.3f));
    UISetContrastLightness(UIGetDefaultContrast(), UIGetDefaultLightness());
}

} // namespace
