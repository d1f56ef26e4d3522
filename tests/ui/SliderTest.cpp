/*
 * Exercises a Slider through direct calls and hand-made mouse events: knob position, dragging,
 * messages, drawing, and copying or reading it from a stream. The fixture's slider is 240 pixels
 * long with a 40 pixel knob, so the value moves over 200 free pixels and 0.5 puts the knob at 100.
 * Ramps have no knob and use their full width. Messages are logged in order and drawing is
 * recorded as a list of calls. The last tests make their own sliders and check that fields survive
 * cloning and both stream forms.
 */
#include "platform/linux/Event.h"
#include "render/Canvas.h"
#include "render/Palette.h"
#include "render/ShapeCache.h"
#include "render/UILook.h"
#include "ui/ColorWithAlpha.h"
#include "ui/ControlMessageLog.h"
#include "ui/ShapeDrawRecorder.h"
#include "ui/Slider.h"
#include "ui/ViewTemplateText.h"

#include <gtest/gtest.h>

using namespace orvel;
using orvel::test::ControlMessageLog;
using orvel::test::ShapeDrawRecorder;

namespace {

constexpr int allKinds = ControlValueChanged | ControlTrackingBegan | ControlTrackingEnded;

// The default y of 6 is the middle of the lying slider's 12 pixel height; standing sliders and
// ramps pass their own.
Event mouse(int type, double x, double y = 6)
{
    Event event;
    event.type = type;
    event.localX = x;
    event.localY = y;
    return event;
}

class SliderTest : public ::testing::Test {
protected:
    // The shape cache is set up once before the first test of this fixture and cleaned up after
    // the last. Tracks and grips are recorded as canvases, so the drawing tests run between these
    // two calls.
    static void SetUpTestSuite() { InitShapeToCanvasCache(); }
    static void TearDownTestSuite() { CleanupShapeToCanvasCache(); }

    void SetUp() override
    {
        UISetInverse(false);
        UISetGradient(false);
        UISetContrastLightness(UIGetDefaultContrast(), UIGetDefaultLightness());
        slider = new Slider;
        slider->retain();
        slider->setFrame({ 0, 0, 240, 12 });
        slider->messageHandler = &log;
        // Lets all three kinds of message through, so that tests can check their order as well.
        slider->messageMask = allKinds;
        // The last argument false keeps this change out of the log, which each test expects to
        // find empty.
        slider->setDoubleValue(0.5, 0, false);
    }
    void TearDown() override
    {
        slider->release();
        // Gradient is the switch a test here leaves on; tests that change inverse or contrast put
        // them back themselves.
        UISetGradient(false);
    }

    void set(int style, int orientation, Rectangle frame)
    {
        slider->style = style;
        slider->orientation = orientation;
        slider->setFrame(frame);
    }

    // Clears the recorder and draws the slider once in its own coordinates. References into the
    // calls of an earlier drawing end here, so tests finish with them before they draw again.
    const ShapeDrawRecorder& draw()
    {
        recorder.calls.clear();
        recorder.blends.clear();
        Rectangle f = slider->frame();
        slider->drawContent(&recorder, { 0, 0, f.right - f.left, f.bottom - f.top });
        return recorder;
    }

    Slider* slider { nullptr };
    ControlMessageLog log;
    ShapeDrawRecorder recorder;
};

TEST_F(SliderTest, KnobPositionFollowsTheValueOverTheFreeLength)
{
    struct Case {
        int style;
        int orientation;
        Rectangle frame;
        double value;
        int pos;
    };
    const Case cases[] = {
        { SliderStyleStandard, 0, { 0, 0, 240, 12 }, 0.5, 100 },
        { SliderStyleFullScreen, 0, { 0, 0, 240, 12 }, 1.0, 200 },
        { SliderStyleStandard, 1, { 0, 0, 12, 140 }, 0.25, 25 },
        // Narrower than the knob: it stays at the start.
        { SliderStyleStandard, 0, { 0, 0, 30, 12 }, 0.9, 0 },
        { SliderStyleRamp, 0, { 0, 0, 60, 20 }, 0.5, 30 },
        // Ramps lie down whatever the orientation.
        { SliderStyleFullScreenRamp, 1, { 0, 0, 60, 20 }, 0.5, 30 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style << " value " << c.value);
        set(c.style, c.orientation, c.frame);
        slider->setDoubleValue(c.value, 0, false);
        EXPECT_EQ(slider->findSlidePixPos(), c.pos);
    }
}

TEST_F(SliderTest, APressBesideTheKnobJumpsThereWithoutDragging)
{
    // handleMouseEvent is asked here whether the slider takes the event, yes for the left button
    // and no for the right. It does not start tracking, since the log below holds a single start.
    EXPECT_TRUE(slider->handleMouseEvent(mouse(LeftMouseDown, 20)));
    EXPECT_FALSE(slider->handleMouseEvent(mouse(RightMouseDown, 20)));
    slider->leftMouseDown(mouse(LeftMouseDown, 20));
    // The start of the knob goes to the pointer, not its middle: 20 / 200 is 0.1.
    EXPECT_DOUBLE_EQ(slider->doubleValue(0), 0.1);
    EXPECT_FALSE(slider->isDragging());
    // The press did not grip the knob, so this move changes nothing, yet the release below still
    // reports the end of tracking.
    slider->mouseDrag(mouse(MouseDrag, 80));
    EXPECT_DOUBLE_EQ(slider->doubleValue(0), 0.1);
    slider->leftMouseUp(mouse(LeftMouseUp, 80));
    EXPECT_EQ(log.kinds, (std::vector<int> { ControlTrackingBegan, ControlValueChanged, ControlTrackingEnded }));
    // Tracking began is reported before the value moves.
    EXPECT_DOUBLE_EQ(log.values[0], 0.5);
}

// The knob covers 100 to 140 and is gripped 10 pixels in. That distance is kept, so the pointer at
// 130 puts the knob at 120, and 120 / 200 gives 0.6. At 500 the value stops at 1.
TEST_F(SliderTest, TheKnobFollowsADragThatStartsOnIt)
{
    slider->leftMouseDown(mouse(LeftMouseDown, 110));
    EXPECT_TRUE(slider->isDragging());
    EXPECT_DOUBLE_EQ(slider->doubleValue(0), 0.5);
    slider->mouseDrag(mouse(MouseDrag, 130));
    EXPECT_DOUBLE_EQ(slider->doubleValue(0), 0.6);
    EXPECT_EQ(slider->findSlidePixPos(), 120);
    slider->mouseDrag(mouse(MouseDrag, 500));
    EXPECT_DOUBLE_EQ(slider->doubleValue(0), 1.0);
    slider->leftMouseUp(mouse(LeftMouseUp, 500));
    EXPECT_FALSE(slider->isDragging());
    EXPECT_EQ(log.kinds, (std::vector<int> { ControlTrackingBegan, ControlValueChanged, ControlValueChanged,
                             ControlTrackingEnded }));
}

TEST_F(SliderTest, StandingSlidersAndRampsTakeThePointerAlongTheirLength)
{
    set(SliderStyleStandard, 1, { 0, 0, 12, 140 });
    // Standing, y counts and x does not: 25 of the 100 free pixels give 0.25.
    slider->leftMouseDown(mouse(LeftMouseDown, 6, 25));
    EXPECT_DOUBLE_EQ(slider->doubleValue(0), 0.25);
    slider->leftMouseUp(mouse(LeftMouseUp, 6, 25));

    // A ramp drags from anywhere, over its whole width.
    set(SliderStyleRamp, 1, { 0, 0, 60, 20 });
    // The orientation is still 1, but a ramp goes by x: 15 / 60 is 0.25. The press sets the value
    // and starts the drag at once, so the move to 45 gives 0.75.
    slider->leftMouseDown(mouse(LeftMouseDown, 15, 3));
    EXPECT_TRUE(slider->isDragging());
    EXPECT_DOUBLE_EQ(slider->doubleValue(0), 0.25);
    slider->mouseDrag(mouse(MouseDrag, 45, 3));
    EXPECT_DOUBLE_EQ(slider->doubleValue(0), 0.75);
    slider->leftMouseUp(mouse(LeftMouseUp, 45, 3));
}

// With 30 - 40 = -10 free pixels, dividing the 15 pixel move by the free length would turn its
// direction round. The value has to stay at 0.5, although the press does start a drag.
TEST_F(SliderTest, ASliderShorterThanItsKnobDoesNotMoveAgainstThePointer)
{
    set(SliderStyleStandard, 0, { 0, 0, 30, 12 });
    slider->leftMouseDown(mouse(LeftMouseDown, 10));
    EXPECT_TRUE(slider->isDragging());
    slider->mouseDrag(mouse(MouseDrag, 25));
    EXPECT_DOUBLE_EQ(slider->doubleValue(0), 0.5);
    slider->leftMouseUp(mouse(LeftMouseUp, 25));
}

TEST_F(SliderTest, ReportsReachTheHandlerAsTheMaskAllows)
{
    // Tracking start and end are filtered out by the mask, while the value still changes and is
    // reported.
    slider->messageMask = ControlValueChanged;
    slider->leftMouseDown(mouse(LeftMouseDown, 20));
    slider->leftMouseUp(mouse(LeftMouseUp, 20));
    EXPECT_EQ(log.kinds, (std::vector<int> { ControlValueChanged }));

    // A disabled slider swallows the press and reports nothing, the release included.
    log.clear();
    slider->messageMask = allKinds;
    slider->enabled = false;
    // The knob now covers 20 to 60, so on an enabled slider this press would jump to the end. The
    // value stays at the 0.1 left by the first press.
    slider->leftMouseDown(mouse(LeftMouseDown, 200));
    slider->leftMouseUp(mouse(LeftMouseUp, 200));
    EXPECT_TRUE(log.kinds.empty());
    EXPECT_DOUBLE_EQ(slider->doubleValue(0), 0.1);
}

TEST_F(SliderTest, LyingKnobTrackAndGrip)
{
    draw();
    ASSERT_EQ(recorder.ops(), (std::vector<std::string> { "canvas", "roundBox", "strokeRoundBox", "canvas" }));
    ASSERT_EQ(recorder.blends.size(), 1u);
    EXPECT_EQ(recorder.blends[0].source, int(BlendFunc::SrcAlpha));
    const auto& track = recorder.calls[0];
    EXPECT_EQ(track.canvas->width(), 240);
    EXPECT_EQ(track.canvas->height(), 4);
    EXPECT_EQ(track.x, 0);
    // The 4 pixel track is centred in the height of 12: (12 - 4) / 2 is 4.
    EXPECT_EQ(track.y, 4);
    EXPECT_EQ(track.colors[0], UIDarkTextOnMiddle);
    EXPECT_EQ(recorder.calls[1].box, (Rectangle { 100, 0, 140, 12 }));
    EXPECT_EQ(recorder.calls[1].colors[0], UIDarkColor);
    EXPECT_EQ(recorder.calls[1].corners, (std::vector<int> { 3, 3, 3, 3 }));
    EXPECT_EQ(recorder.calls[2].colors[0], UILightColor);
    const auto& grip = recorder.calls[3];
    EXPECT_EQ(grip.canvas->width(), 24);
    EXPECT_EQ(grip.canvas->height(), 2);
    // The 24 by 2 grip is centred in the knob: 100 + (40 - 24) / 2 across and (12 - 2) / 2 down.
    EXPECT_EQ(grip.x, 108);
    EXPECT_EQ(grip.y, 5);
    EXPECT_EQ(grip.colors[0], UILightColor);

    // The press at 120 grips the knob without moving it, so the grip colour is what changes.
    slider->leftMouseDown(mouse(LeftMouseDown, 120));
    draw();
    EXPECT_EQ(recorder.calls[3].colors[0], UISelectColor);
    slider->leftMouseUp(mouse(LeftMouseUp, 120));
}

// Gradient mode adds one call between the knob and its outline, which shifts the later indexes by
// one. Normally it is a light sheen, inset and rounded at the top, that fades out downwards. In
// the inverse scheme it covers the whole knob, follows its bottom corners and grows lighter
// towards the bottom.
TEST_F(SliderTest, GlossyKnobsLightTheTopOrInTheLightSchemeTheBottom)
{
    UISetGradient(true);
    draw();
    ASSERT_EQ(recorder.ops(),
        (std::vector<std::string> { "canvas", "roundBox", "gradientRoundBox", "strokeRoundBox", "canvas" }));
    const auto& gloss = recorder.calls[2];
    EXPECT_EQ(gloss.box, (Rectangle { 102, 1, 138, 1 + 9 * 0.9f }));
    EXPECT_EQ(gloss.corners, (std::vector<int> { 4, 4, 0, 0 }));
    EXPECT_EQ(gloss.colors[0], withAlpha(UILightColor, 0.2f));
    EXPECT_EQ(gloss.colors[2], withAlpha(UIDarkColor, 0));
    EXPECT_EQ(recorder.calls[3].colors[0], withAlpha(UILightColor, 0.8f));

    UISetInverse(true);
    draw();
    const auto& shade = recorder.calls[2];
    EXPECT_EQ(shade.box, (Rectangle { 100, 0, 140, 12 }));
    EXPECT_EQ(shade.corners, (std::vector<int> { 0, 0, 3, 3 }));
    EXPECT_EQ(shade.colors[0], withAlpha(UIDarkColor, 0));
    EXPECT_EQ(shade.colors[2], withAlpha(UILightColor, 0.5f));
    UISetInverse(false);
}

TEST_F(SliderTest, StandingKnobTrackAndGrip)
{
    set(SliderStyleFullScreen, 1, { 0, 0, 12, 140 });
    slider->setDoubleValue(0.25, 0, false);
    draw();
    ASSERT_EQ(recorder.ops(), (std::vector<std::string> { "canvas", "roundBox", "strokeRoundBox", "canvas" }));
    const auto& track = recorder.calls[0];
    EXPECT_EQ(track.canvas->width(), 4);
    EXPECT_EQ(track.canvas->height(), 140);
    EXPECT_EQ(track.x, 4);
    EXPECT_EQ(track.colors[0], UIFullScreenLightColor);
    // The standing knob is drawn 38 pixels long, but its position and the grip go by the full 40:
    // 0.25 * 100 is 25, and 25 + (40 - 24) / 2 puts the grip at 33.
    EXPECT_EQ(recorder.calls[1].box, (Rectangle { 0, 25, 12, 63 }));
    EXPECT_EQ(recorder.calls[1].colors[0], UIFullScreenBackColor);
    const auto& grip = recorder.calls[3];
    EXPECT_EQ(grip.canvas->width(), 2);
    EXPECT_EQ(grip.canvas->height(), 24);
    EXPECT_EQ(grip.x, 5);
    EXPECT_EQ(grip.y, 33);
}

// Twenty bars, 3 pixels apart, stand on the bottom edge and grow with x. At x = 30 the height is
// int(20 * 30 / 60 + 0.5) = 10, so the bar runs from 20 up to 10. It is also the last lit one, as
// 0.5 of 60 is 30.
TEST_F(SliderTest, RampLightsTheBarsUpToTheValue)
{
    set(SliderStyleRamp, 0, { 0, 0, 60, 20 });
    draw();
    ASSERT_EQ(recorder.calls.size(), 20u);
    Color lit = UIDarkTextOnMiddle;
    Color unlit = withAlpha(UIDarkTextOnMiddle, 0.5f);
    for (size_t i = 0; i < recorder.calls.size(); ++i) {
        const auto& bar = recorder.calls[i];
        float x = float(3 * i);
        SCOPED_TRACE(x);
        // Left and right are equal because each bar is a line, recorded from the bottom upwards.
        EXPECT_EQ(bar.box, (Rectangle { x, 20, x, 20 - float(int(20 * x / 60 + 0.5)) }));
        EXPECT_EQ(bar.colors[0], x <= 30 ? lit : unlit);
    }
}

TEST_F(SliderTest, TrackColoursFollowStyleModeAndTheGreys)
{
    struct Case {
        int style;
        int trackColorMode;
        bool sameGreys;
        Color track;
        Color outline;
    };
    UISetContrastLightness(-0.5f, UIGetDefaultLightness());
    ASSERT_TRUE(UIDarkAndMiddleSameColors());
    // Taken while the contrast is lowered, because the palette names give the colours of the
    // setting in force. The other expected colours are read after the contrast is back at its
    // default.
    Color faintLight = withAlpha(UILightColor, 0.4f);
    Color light = UILightColor;
    UISetContrastLightness(UIGetDefaultContrast(), UIGetDefaultLightness());
    ASSERT_FALSE(UIDarkAndMiddleSameColors());
    const Case cases[] = {
        { SliderStyleStandard, 0, false, UIDarkTextOnMiddle, UILightColor },
        { SliderStyleStandard, 1, false, UIMiddleColor, UILightColor },
        { SliderStyleRamp, 0, false, withAlpha(UIDarkTextOnMiddle, 0.5f), UIDarkTextOnMiddle },
        { SliderStyleRamp, 1, false, UIMiddleColor, UILightColor },
        { SliderStyleFullScreenRamp, 0, false, withAlpha(UIFullScreenLightColor, 0.5f), UIFullScreenLightColor },
        { SliderStyleStandard, 0, true, faintLight, light },
        { SliderStyleRamp, 0, true, faintLight, light },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style << " mode " << c.trackColorMode << " same "
                                        << c.sameGreys);
        UISetContrastLightness(c.sameGreys ? -0.5f : UIGetDefaultContrast(), UIGetDefaultLightness());
        slider->trackColorMode = c.trackColorMode;
        bool ramp = c.style == SliderStyleRamp || c.style == SliderStyleFullScreenRamp;
        set(c.style, 0, ramp ? Rectangle { 0, 0, 60, 20 } : Rectangle { 0, 0, 240, 12 });
        draw();
        ASSERT_FALSE(recorder.calls.empty());
        if (ramp) {
            // At value 0.5 the first bar, at x = 0, is lit and the last, at x = 57, is not. They
            // show the two colours that a knob slider uses for its outline and its track.
            EXPECT_EQ(recorder.calls.front().colors[0], c.outline);
            EXPECT_EQ(recorder.calls.back().colors[0], c.track);
        } else {
            EXPECT_EQ(recorder.calls[0].colors[0], c.track);
            EXPECT_EQ(recorder.calls[2].colors[0], c.outline);
        }
    }
    UISetContrastLightness(UIGetDefaultContrast(), UIGetDefaultLightness());

    // Styles without colours draw nothing.
    slider->style = 4;
    EXPECT_TRUE(draw().calls.empty());
}

class SliderForms : public ::testing::TestWithParam<StreamMode> { };

TEST_P(SliderForms, StyleOrientationAndTrackModeFollowTheControlFields)
{
    auto* slider = new Slider;
    slider->retain();
    slider->setFrame({ 4, 5, 6, 200 });
    // The maximum is raised first so that 1.5 is within range when it is set.
    slider->setDoubleMaxValue(2.0, 0);
    slider->setDoubleValue(1.5, 0, false);
    slider->style = SliderStyleFullScreenRamp;
    slider->orientation = 1;
    // A number no other test here uses, which shows that the mode is carried over as it is.
    slider->trackColorMode = 7;
    // The clone and the copy read back from the stream must both match the original, so one loop
    // checks them. Each is retained and released on its own.
    auto* clone = static_cast<Slider*>(slider->clone());
    clone->retain();
    auto* read = orvel::test::roundTrip<Slider>(slider, GetParam());
    ASSERT_NE(read, nullptr);
    read->retain();
    for (Slider* copy : { clone, read }) {
        EXPECT_EQ(copy->frame(), slider->frame());
        EXPECT_DOUBLE_EQ(copy->doubleValue(0), 1.5);
        EXPECT_DOUBLE_EQ(copy->doubleMaxValue(0), 2.0);
        EXPECT_EQ(copy->style, SliderStyleFullScreenRamp);
        EXPECT_EQ(copy->orientation, 1);
        EXPECT_EQ(copy->trackColorMode, 7);
    }
    read->release();
    clone->release();
    slider->release();
}

// Names the two runs Binary and XML in the test output, where gtest would otherwise number them.
INSTANTIATE_TEST_SUITE_P(BothForms, SliderForms, ::testing::Values(StreamModeBinary, StreamModeXML),
    [](const auto& info) { return info.param == StreamModeBinary ? std::string("Binary") : std::string("XML"); });

TEST(SliderTemplate, ReadsTheControlFieldsThenItsOwn)
{
    // The fields have no names and are read by position, so their order matters. The double 0.3 is
    // the value, and the last three integers, 2, 0 and 1, are the slider's own style, orientation
    // and track colour mode.
    const std::string own = "<integer>1</integer>\n<string></string>\n<string></string>\n<string></string>\n"
                            "<string></string>\n<integer>0</integer>\n<integer>1</integer>\n"
                            "<double>0.3</double>\n<double>0.0</double>\n<double>1.0</double>\n"
                            "<integer>0</integer>\n<integer>1</integer>\n<integer>4</integer>\n"
                            "<integer>2</integer>\n<integer>0</integer>\n<integer>1</integer>\n";
    auto* slider = orvel::test::readTemplate<Slider>(orvel::test::viewTemplate("slider", own));
    ASSERT_NE(slider, nullptr);
    slider->retain();
    EXPECT_EQ(slider->typeAsID(), fourCC("CSLD"));
    EXPECT_DOUBLE_EQ(slider->doubleValue(0), 0.3);
    EXPECT_EQ(slider->style, SliderStyleRamp);
    EXPECT_EQ(slider->orientation, 0);
    EXPECT_EQ(slider->trackColorMode, 1);
    slider->release();
}

} // namespace
