/*
 * Sends pointer events straight to the sliders, the wheel and the square of an open picker panel.
 * The outcome is read from the picker's components, from the panel's hue, saturation and
 * brightness, and from the owner's report count. Drawing is tested by passing drawContent() a
 * recorder and reading the calls back by kind. A test starts with open(), which zeroes the report
 * count last, so the counts cover only the edits that follow. Colours are written alpha first.
 */
#include "ColorPickerFixture.h"
#include "ShapeDrawRecorder.h"
#include "render/Canvas.h"
#include "ui/ColorSlider.h"
#include "ui/ColorSquare.h"
#include "ui/ColorWheel.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace orvel::test;

namespace {

using ColorPickerPartsTest = ColorPickerFixture;

// A frame holds edges, not a size. Local pointer positions inside the view therefore run from 0 to
// this width minus 1.
float widthOf(View* view)
{
    return view->frame().right - view->frame().left;
}

float heightOf(View* view)
{
    return view->frame().bottom - view->frame().top;
}

TEST_F(ColorPickerPartsTest, SlidersTakeTheirValueFromThePointerWithinTheirEnds)
{
    ColorPickerView* panel = open({ 1, 0.2f, 0.4f, 0.6f });
    ColorSlider* red = panel->sliders[ColorSliderRed];
    float w = widthOf(red);
    struct Case {
        double x;
        double expected;
    };
    // Full value belongs to the last pixel, w - 1, and presses 20 pixels past an end count as that
    // end.
    for (const Case& c : { Case { 0, 0 }, Case { w - 1, 1 }, Case { -20, 0 }, Case { w + 20, 1 } }) {
        red->leftMouseDown(pointer(LeftMouseDown, c.x, 5));
        EXPECT_DOUBLE_EQ(picker->doubleValue(0), c.expected) << c.x;
    }
    // The other two stay, and the owner hears each edit once.
    EXPECT_FLOAT_EQ(float(picker->doubleValue(1)), 0.4f);
    // Red goes from 0.2 to 0, 1, 0 and 1, so all four presses change it.
    EXPECT_EQ(reports.count, 4);

    // The vertical ones: brightness is full at the top, the hue 0 at the top and 360 at the bottom.
    ColorSlider* brightness = panel->sliders[ColorSliderWheelBrightness];
    float h = heightOf(brightness);
    // The drag comes without a press before it and still sets the value, as does the release
    // below.
    brightness->mouseDrag(pointer(MouseDrag, 3, 0));
    EXPECT_DOUBLE_EQ(panel->brightness, 1);
    brightness->leftMouseUp(pointer(LeftMouseUp, 3, h - 1));
    EXPECT_DOUBLE_EQ(panel->brightness, 0);
    EXPECT_EQ(picker->color(), (Color { 1, 0, 0, 0 }));
    ColorSlider* squareHue = panel->sliders[ColorSliderSquareHue];
    squareHue->leftMouseDown(pointer(LeftMouseDown, 3, 0));
    EXPECT_DOUBLE_EQ(panel->hue, 0);
    squareHue->leftMouseDown(pointer(LeftMouseDown, 3, heightOf(squareHue) - 1));
    // The bottom stays 360 and is not folded back to 0, though both are the same hue.
    EXPECT_DOUBLE_EQ(panel->hue, 360);
}

TEST_F(ColorPickerPartsTest, SlidersDrawTheRangeOfTheirQuantityAndAMarker)
{
    ColorPickerView* panel = open({ 1, 0.5f, 0.25f, 1 });
    ColorSlider* green = panel->sliders[ColorSliderGreen];
    Rectangle bounds { 0, 0, widthOf(green), heightOf(green) };
    ShapeDrawRecorder ramp;
    green->drawContent(&ramp, bounds);
    std::vector<DrawCallRecorder::Call> boxes = ramp.ofKind("gradientBox");
    ASSERT_EQ(boxes.size(), 1u);
    // The ends are the current colour with only green replaced, by 0 and by 1; red 0.5 and blue 1
    // stay.
    EXPECT_EQ(boxes[0].colors[0], (Color { 1, 0.5f, 0, 1 }));
    EXPECT_EQ(boxes[0].colors[1], (Color { 1, 0.5f, 1, 1 }));
    std::vector<DrawCallRecorder::Call> marks = ramp.ofKind("line");
    ASSERT_EQ(marks.size(), 2u);
    // The marker leaves its own column free: for a width of 100, q is 25 and the lines stand at 24
    // and 26.
    float q = std::trunc(bounds.right * 0.25f);
    EXPECT_EQ(marks[0].box, (Rectangle { q - 1, 0, q - 1, bounds.bottom }));
    EXPECT_EQ(marks[1].box.left, q + 1);

    // One line per column, the strip of hues stopping short of a full turn.
    ColorSlider* hue = panel->sliders[ColorSliderHue];
    ShapeDrawRecorder strip;
    hue->drawContent(&strip, bounds);
    std::vector<DrawCallRecorder::Call> columns = strip.ofKind("line");
    // The two lines beyond the column count are the marker's.
    ASSERT_EQ(columns.size(), size_t(bounds.right) + 2);
    EXPECT_EQ(columns[0].colors[0], Color::fromHSV(0, panel->saturation, panel->brightness));
    EXPECT_EQ(columns[1].box, (Rectangle { 1, 0, 1, bounds.bottom }));
}

TEST_F(ColorPickerPartsTest, TheWheelTakesHueAndSaturationFromItsPixelsAndKeepsTheBrightness)
{
    ColorPickerView* panel = open({ 1, 0.5f, 0.5f, 0.5f });
    ColorWheel* wheel = panel->colorWheel;
    ASSERT_NE(wheel, nullptr);
    int w = int(widthOf(wheel));
    int h = int(heightOf(wheel));
    // Asked for at the wheel's own size, so that a pixel read here matches the one under the
    // pointer. The reference is given back below.
    Canvas* pattern = ShapeToCanvas(ColorWheelShape, w, h, true);
    ASSERT_NE(pattern, nullptr);

    // Outside the disk nothing changes.
    wheel->leftMouseDown(pointer(LeftMouseDown, 1, 1));
    EXPECT_EQ(reports.count, 0);

    // Right of the centre and above it. On a wheel of 120 x 120 this is (90, 40), about 36 pixels
    // from the centre and so inside the radius of 60.
    int x = w * 3 / 4;
    int y = h / 3;
    Color pixel = pattern->readColor(x, y);
    ASSERT_GT(pixel.alpha, 0);
    wheel->leftMouseDown(pointer(LeftMouseDown, x, y));
    EXPECT_EQ(reports.count, 1);
    // The grey start has brightness 0.5, which scales the pixel: a red of 0.8 would give 0.4.
    EXPECT_FLOAT_EQ(float(picker->doubleValue(0)), pixel.red * 0.5f);
    EXPECT_FLOAT_EQ(float(picker->doubleValue(2)), pixel.blue * 0.5f);
    EXPECT_DOUBLE_EQ(panel->brightness, std::max({ pixel.red, pixel.green, pixel.blue }) * 0.5);
    EXPECT_GT(panel->saturation, 0);

    // At brightness 0 a click gives black, hue and saturation 0.
    panel->brightness = 0;
    wheel->mouseDrag(pointer(MouseDrag, x, y));
    EXPECT_EQ(picker->color(), (Color { 1, 0, 0, 0 }));
    EXPECT_DOUBLE_EQ(panel->hue, 0);
    EXPECT_DOUBLE_EQ(panel->saturation, 0);
    pattern->release();

    // The marker: hue 90 at full saturation sits at the middle of the right edge.
    panel->hue = 90;
    panel->saturation = 1;
    ShapeDrawRecorder drawn;
    wheel->drawContent(&drawn, { 0, 0, float(w), float(h) });
    ASSERT_EQ(drawn.ofKind("canvas").size(), 1u);
    std::vector<DrawCallRecorder::Call> marker = drawn.ofKind("line");
    ASSERT_EQ(marker.size(), 4u);
    // The first line is the top of a small box around (w, w / 2): for a width of 100 it runs from
    // 98 to 103 at y 48.
    EXPECT_EQ(marker[0].box, (Rectangle { float(w - 2), float(w / 2 - 2), float(w + 3), float(w / 2 - 2) }));
}

TEST_F(ColorPickerPartsTest, TheSquareSetsSaturationAndBrightnessOfTheCurrentHue)
{
    ColorPickerView* panel = open({ 1, 0, 0, 1 });
    ColorSquare* square = panel->colorSquare;
    ASSERT_NE(square, nullptr);
    float w = widthOf(square);
    EXPECT_DOUBLE_EQ(panel->hue, 240);

    // Beyond the top right corner, so both quantities are held at 1.
    square->leftMouseDown(pointer(LeftMouseDown, w + 30, -5));
    EXPECT_DOUBLE_EQ(panel->saturation, 1);
    EXPECT_DOUBLE_EQ(panel->brightness, 1);
    EXPECT_EQ(picker->color(), (Color { 1, 0, 0, 1 }));
    square->leftMouseDown(pointer(LeftMouseDown, 0, heightOf(square) - 1));
    EXPECT_EQ(picker->color(), (Color { 1, 0, 0, 0 }));
    // Black has no hue of its own, so the panel has to keep the 240 it had.
    EXPECT_DOUBLE_EQ(panel->hue, 240);
    // The first press left the colour at the same blue and was reported all the same.
    EXPECT_EQ(reports.count, 2);

    // The image follows the size at the next draw.
    {
        // The image is read under its lock, and the block ends that hold before the view is
        // resized and drawn again.
        std::lock_guard guard(square->squareLock());
        ASSERT_NE(square->squareImage, nullptr);
        EXPECT_EQ(square->squareImage->width(), int(w));
    }
    square->setFrame({ 0, 0, 60, 40 });
    ShapeDrawRecorder drawn;
    square->drawContent(&drawn, { 0, 0, 60, 40 });
    std::lock_guard guard(square->squareLock());
    EXPECT_EQ(square->squareImage->width(), 60);
    EXPECT_EQ(square->squareImage->height(), 40);
    ASSERT_EQ(drawn.ofKind("canvas").size(), 1u);
    EXPECT_EQ(drawn.ofKind("canvas")[0].width, 60);
}

} // namespace
