#include "ColorPickerFixture.h"
#include "ViewTemplateText.h"
#include "ui/Button.h"
#include "ui/ColorSlider.h"
#include "ui/TabView.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace orvel;
using namespace orvel::test;

namespace {

using ColorPickerTest = ColorPickerFixture;

TEST_F(ColorPickerTest, PressingTheSwatchOpensThePanelBelowItAndAgainClosesIt)
{
    Event press = pointer(LeftMouseDown, 5, 5);
    picker->leftMouseDown(press);
    ASSERT_TRUE(picker->isDown());
    ColorPickerView* panel = picker->pickerView();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->superView(), root);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->frame(), (Rectangle { 100, 120, 572, 298 }));
    EXPECT_EQ(panel->modes->currentTabIndex(), 0);
    for (ColorSlider* slider : panel->sliders)
        EXPECT_NE(slider, nullptr);

    // The spectrum mode is kept for the next opening.
    panel->spectrumMode->setDown(true, true);
    EXPECT_EQ(panel->modes->currentTabIndex(), 1);
    picker->leftMouseDown(press);
    EXPECT_FALSE(picker->isDown());
    EXPECT_FALSE(panel->linked());
    EXPECT_EQ(Preferences::integerValue(ColorPickerView::currentModeKey, -1), 1);
    panel->wheelMode->setDown(true, true);
    picker->leftMouseDown(press);
    EXPECT_EQ(picker->pickerView(), panel);
    EXPECT_EQ(panel->modes->currentTabIndex(), 1);
    EXPECT_TRUE(panel->spectrumMode->isDown());

    // A mode the panel does not know leaves the tabs as they are.
    picker->setDown(false);
    Preferences::setIntegerValue(ColorPickerView::currentModeKey, 7);
    picker->setDown(true);
    EXPECT_EQ(panel->modes->currentTabIndex(), 1);
    picker->setDown(false);
    Preferences::setIntegerValue(ColorPickerView::currentModeKey, 0);
    picker->setDown(true);
    EXPECT_EQ(panel->modes->currentTabIndex(), 0);

    // Unlinking the swatch closes the panel.
    picker->retain();
    picker->unlink();
    EXPECT_FALSE(picker->isDown());
    EXPECT_FALSE(panel->linked());
    picker->release();
}

TEST_F(ColorPickerTest, ThePanelStaysInsideTheWindow)
{
    struct Case {
        Rectangle swatch;
        Rectangle window;
        Rectangle panel;
    };
    const Case cases[] = {
        // Room above: the panel's bottom one pixel below the swatch's top.
        { { 100, 500, 160, 520 }, { 0, 0, 800, 600 }, { 100, 323, 572, 501 } },
        // Room neither above nor below: the bottom one pixel above the window's.
        { { 10, 100, 70, 120 }, { 0, 0, 800, 250 }, { 10, 71, 482, 249 } },
        // Too low for the whole panel: its top stays at the window's.
        { { 10, 50, 70, 70 }, { 0, 0, 800, 150 }, { 10, 0, 482, 178 } },
        // Wider than the window: its left stays at the window's.
        { { 50, 50, 110, 70 }, { 0, 0, 400, 600 }, { 0, 70, 472, 248 } },
        // Past the right edge: moved left to end one pixel inside.
        { { 700, 100, 760, 120 }, { 0, 0, 800, 600 }, { 327, 120, 799, 298 } },
    };
    for (const Case& c : cases) {
        root->setFrame(c.window);
        picker->setFrame(c.swatch);
        picker->setDown(true);
        EXPECT_EQ(picker->pickerView()->frame(), c.panel);
        picker->setDown(false);
    }
}

TEST_F(ColorPickerTest, PressesOutsideSwatchAndPanelClose)
{
    open({ 1, 0, 0, 1 });
    struct Case {
        int type;
        double x, y;
        bool closes;
    };
    const Case cases[] = {
        { RightMouseDown, 300, 200, false }, // on the panel
        { ScrollWheel, 300, 200, false },
        { LeftMouseDown, 110, 110, false }, // on the swatch, which handles it itself
        { LeftMouseUp, 700, 500, false },
        { RightMouseDown, 700, 500, true },
        { ScrollWheel, 700, 500, true },
        { LeftMouseDown, 700, 500, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " at " << c.x << ", " << c.y);
        picker->setDown(true);
        EXPECT_FALSE(picker->rootMouseEvent(pointer(c.type, c.x, c.y)));
        EXPECT_EQ(picker->isDown(), !c.closes);
    }
}

TEST_F(ColorPickerTest, TypedNumbersAndHexadecimalTextSetTheColourWithOneReport)
{
    ColorPickerView* panel = open({ 1, 0, 0, 0 });
    TextField* red = panel->numberFields[0];
    type(red, " 50abc");
    EXPECT_DOUBLE_EQ(picker->doubleValue(0), 0.5);
    EXPECT_EQ(reports.count, 1);
    EXPECT_EQ(red->stringValue(0), String("50.0"));
    EXPECT_EQ(panel->hexaField->stringValue(0), String("7f0000"));
    EXPECT_DOUBLE_EQ(panel->brightness, 0.5);

    // Out of range: clamped in the picker, kept as typed in the panel.
    type(panel->numberFields[1], "150");
    EXPECT_DOUBLE_EQ(picker->doubleValue(1), 1.0);
    type(panel->numberFields[1], "1e2");
    EXPECT_DOUBLE_EQ(picker->doubleValue(1), 0.01);

    reports.count = 0;
    type(panel->hexaField, "0017ba");
    EXPECT_EQ(reports.count, 1);
    EXPECT_FLOAT_EQ(float(picker->doubleValue(0)), 0);
    EXPECT_FLOAT_EQ(float(picker->doubleValue(1)), 23.0f / 255);
    EXPECT_FLOAT_EQ(float(picker->doubleValue(2)), 186.0f / 255);
    EXPECT_EQ(panel->numberFields[2]->stringValue(0), String("72.9"));

    // Seven characters change nothing, and the field shows the colour again.
    type(panel->hexaField, "#0017ba");
    EXPECT_FLOAT_EQ(float(picker->doubleValue(2)), 186.0f / 255);
    EXPECT_EQ(panel->hexaField->stringValue(0), String("0017ba"));

    // A typed hue beyond the circle is turned back into it.
    type(panel->numberFields[3], "480");
    EXPECT_EQ(panel->numberFields[3]->stringValue(0), String("480.0"));
    Color expected = Color::fromHSV(120, panel->saturation, panel->brightness);
    EXPECT_FLOAT_EQ(float(picker->doubleValue(1)), expected.green);
}

TEST_F(ColorPickerTest, ABlackColourKeepsTheHueChosenOnItsSlider)
{
    ColorPickerView* panel = open({ 1, 0, 0, 0 });
    ColorSlider* hue = panel->sliders[ColorSliderHue];
    Rectangle f = hue->frame();
    hue->leftMouseDown(pointer(LeftMouseDown, (f.right - f.left - 1) / 2, 5));
    EXPECT_DOUBLE_EQ(panel->hue, 180);
    EXPECT_EQ(panel->numberFields[3]->stringValue(0), String("180.0"));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(picker->doubleValue(i), 0);
    EXPECT_EQ(reports.count, 1);

    // The mode buttons switch the tabs.
    panel->spectrumMode->setDown(true, true);
    EXPECT_EQ(panel->modes->currentTabIndex(), 1);
    panel->wheelMode->setDown(true, true);
    EXPECT_EQ(panel->modes->currentTabIndex(), 0);
}

TEST_F(ColorPickerTest, AStoredPickerKeepsItsThreeValuesAndIsClosed)
{
    picker->setDoubleValue(0.25, 0, false);
    picker->setDoubleValue(0.5, 2, false);
    for (StreamMode mode : { StreamModeXML, StreamModeBinary }) {
        auto* copy = roundTrip<ColorPicker>(picker, mode);
        ASSERT_NE(copy, nullptr);
        copy->retain();
        EXPECT_EQ(copy->nDoubleValues(), 3);
        EXPECT_DOUBLE_EQ(copy->doubleValue(0), 0.25);
        EXPECT_DOUBLE_EQ(copy->doubleValue(2), 0.5);
        EXPECT_FALSE(copy->isDown());
        copy->release();
    }
}

} // namespace
