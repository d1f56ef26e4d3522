/*
 * Checks the process-wide look: setters for contrast, lightness, scheme and selection recompute a
 * shared set of global colours, which the tests then read directly. One fixture puts the scheme,
 * contrast, lightness and selection back before each test, since values set by one test stay for
 * the next. A second fixture adds a preferences store in a temporary folder and drives the look
 * through save and load. Expected greys are written as levels out of 255 or as the fractions
 * worked out from them.
 */
#include "platform/TemporaryFolder.h"

#include "core/Preferences.h"
#include "platform/linux/ApplicationNames.h"
#include "render/Palette.h"
#include "render/UILook.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace orvel;

namespace {

// Wide enough for the rounding of seven-digit expected values, yet far below one level of 255,
// which is about 0.0039.
constexpr float tolerance = 1e-5f;

// Red is separate from green and blue because the dark colour is not a pure grey: its base levels
// are 48, 46, 46.
void expectGrey(const Color& color, float alpha, float red, float greenBlue)
{
    EXPECT_NEAR(color.alpha, alpha, tolerance);
    EXPECT_NEAR(color.red, red, tolerance);
    EXPECT_NEAR(color.green, greenBlue, tolerance);
    EXPECT_NEAR(color.blue, greenBlue, tolerance);
}

// Opaque form for the colours whose three channels share one level.
void expectGrey(const Color& color, float level) { expectGrey(color, 1, level, level); }

// Every test sets the whole look it relies on: the settings are process-wide.
class UILookTest : public testing::Test {
protected:
    void SetUp() override { apply(false, UIGetDefaultContrast(), UIGetDefaultLightness(), 0); }

    // The colours follow from all four values together, so a test passes all of them rather than
    // relying on what was set before.
    static void apply(bool inverted, float contrast, float lightness, int selection)
    {
        UISetContrastLightness(contrast, lightness);
        UISetCurrentSelectionColor(selection);
        UISetInverse(inverted);
    }
};

TEST_F(UILookTest, DefaultLookGivesTheWorkedExample)
{
    expectGrey(UIDarkColor, 1, 0, 0);
    expectGrey(UIStandardWindowsBackColor, 1, 0, 0);
    expectGrey(UIDarkColorZeroAlpha, 0, 0, 0);
    // 0.1124537 is about 28.7 of 255, while both dark channels have reached the floor at 0.
    expectGrey(UIMiddleColor, 0.1124537f);
    expectGrey(UILightColor, 0.5525126f);
    expectGrey(UIVeryLightColor, 0.6625273f);
    // The same grey as the very light colour; only the alpha differs.
    expectGrey(UIVeryLightColorTransp, 0.7f, 0.6625273f, 0.6625273f);
    // The middle grey is below 0.2, so text on it takes the light grey.
    EXPECT_EQ(UIDarkTextOnMiddle, UILightColor);
    EXPECT_EQ(UITextFieldTextColor, Color::white);
    EXPECT_EQ(UISelectedText, Color::white);
}

// With contrast 0 there is no spread, and lightness 0.5 leaves the levels unshifted, so the base
// levels 48/46/46, 110, 166 and 180 show up as they are.
TEST_F(UILookTest, NoContrastAtMiddleLightnessKeepsTheBaseLevels)
{
    apply(false, 0, 0.5f, 0);
    EXPECT_FLOAT_EQ(UIMiddleColor.green, 110.0f / 255);
    EXPECT_FLOAT_EQ(UILightColor.green, 166.0f / 255);
    EXPECT_FLOAT_EQ(UIVeryLightColor.green, 180.0f / 255);
    EXPECT_FLOAT_EQ(UIDarkColor.red, 48.0f / 255);
    EXPECT_FLOAT_EQ(UIDarkColor.green, 46.0f / 255);
    EXPECT_FLOAT_EQ(UIDarkColor.blue, 46.0f / 255);
    // The middle grey is above 0.2: text on it is dark.
    EXPECT_EQ(UIDarkTextOnMiddle, UIDarkColor);
}

TEST_F(UILookTest, InvertedSchemeMirrorsTheLevelsBeforeTheSpread)
{
    // x = 1 - 0.5 x 0.22 = 0.89: levels 80.32/80.76, 161.48, 231.52, 238.5, mirrored.
    apply(true, 0, 0.22f, 0);
    // Mirrored means 255 minus the level: 255 - 80.76 = 174.24 for red and 255 - 80.32 = 174.68
    // for green and blue.
    expectGrey(UIDarkColor, 1, 174.24f / 255, 174.68f / 255);
    expectGrey(UIMiddleColor, 93.52f / 255);
    expectGrey(UILightColor, 23.48f / 255);
    expectGrey(UIVeryLightColor, 16.5f / 255);
    EXPECT_EQ(UIStandardWindowsBackColor, UILightColor);
    EXPECT_EQ(UITextFieldTextColor, Color::black);
    EXPECT_EQ(UISelectedText, Color::black);

    // The spread multiplies each distance from the mean by 1 + 2 x 0.308 = 1.616. The mean of
    // 174.68, 93.52, 23.48 and 16.5 is 77.045, so the middle grey becomes 77.045 + 16.475 x 1.616
    // = 103.67, or 0.4065 of 255. The light grey would land at about -9.5 and is held at 0.
    apply(true, UIGetDefaultContrast(), UIGetDefaultLightness(), 0);
    expectGrey(UIDarkColor, 1, 0.9180868f, 0.9208751f);
    expectGrey(UIMiddleColor, 0.4065435f);
    expectGrey(UILightColor, 0);
}

TEST_F(UILookTest, InvertedMiddleGreyStaysWellBelowTheDarkLevel)
{
    // Contrast -0.5 pulls every level onto the mean, 77.045.
    apply(true, -0.5f, 0.22f, 0);
    expectGrey(UIDarkColor, 1, 0.3021373f, 0.3021373f);
    // 0.1648824 x 255 = 42.045, which is 35 levels below the dark colour's 77.045; without that
    // gap the two would coincide here.
    expectGrey(UIMiddleColor, 0.1648824f);

    apply(false, -0.5f, 0.22f, 0);
    EXPECT_TRUE(UIDarkAndMiddleSameColors()) << "the rule only holds in the inverted scheme";
    // Switching the scheme alone must recompute the colours, as no other setter runs before the
    // check.
    UISetInverse(true);
    EXPECT_FALSE(UIDarkAndMiddleSameColors());
}

TEST_F(UILookTest, FullScreenLightnessIsNotClamped)
{
    UISetFullscreenLightness(1);
    expectGrey(UIFullScreenBackColor, 0.25f);
    expectGrey(UIFullScreenDarkColor, 0.35f);
    expectGrey(UIFullScreenLightColor, 0.65f);
    expectGrey(UIFullScreenVeryLightColor, 0.85f);
    // The very light level grows by 0.25 for each unit of lightness: 0.6 + 4 x 0.25 = 1.6, past
    // the usual top of 1.
    UISetFullscreenLightness(4);
    expectGrey(UIFullScreenVeryLightColor, 1.6f);
    // The fixture's SetUp leaves the full-screen lightness alone, so it is put back here for the
    // tests that follow.
    UISetFullscreenLightness(0);
}

TEST_F(UILookTest, SelectionColoursFollowTheSchemeAndTheIndex)
{
    // Entry 8 depends on the scheme: white in the normal one, black in the inverted one.
    apply(false, UIGetDefaultContrast(), UIGetDefaultLightness(), 8);
    EXPECT_EQ(UISelectColor, Color::white);
    EXPECT_EQ(UIRelaxedSelectColor, Color::white);
    UISetInverse(true);
    EXPECT_EQ(UISelectColor, Color::black);
    EXPECT_EQ(UIRelaxedSelectColor, Color::black);

    UISetCurrentSelectionColor(6);
    EXPECT_EQ(UISelectColor, (Color { 1, 0.2f, 0.3f, 0.8f }));
    EXPECT_EQ(UIDefaultSelectColors(6), UISelectColor);
    EXPECT_EQ(UIDefaultRelaxedSelectColors(9), (Color { 0, 0, 0, 0 }));
}

TEST_F(UILookTest, IndicesOutsideTheSelectionTablesCountAsTheFirst)
{
    // Valid indices run from 0 to 9, so 10 is the first one past the end. The getter must report 0
    // as well, not the index that was passed in.
    for (int index : { -1, 10, 1000 }) {
        UISetCurrentSelectionColor(index);
        EXPECT_EQ(UIGetCurrentSelectionColor(), 0);
        EXPECT_EQ(UISelectColor, (Color { 1, 1, 0, 0.4917647f }));
        EXPECT_EQ(UIDefaultSelectColors(index), UIDefaultSelectColors(0));
    }
}

TEST_F(UILookTest, PaletteIndicesNameAddressesNotValues)
{
    // In the default look this colour equals UILightColor in value, so a search by value could not
    // tell the two apart.
    EXPECT_EQ(UIDefaultColorPtrToIndex(&UIDarkTextOnMiddle), 22);
    EXPECT_EQ(UIDefaultColorPtrToIndex(&Color::black), 0);
    EXPECT_EQ(UIDefaultColorPtrToIndex(&UISelectColor), 11);
    // Equal in value to a palette colour but at another address, hence no index.
    Color copy = UIDarkColor;
    EXPECT_EQ(UIDefaultColorPtrToIndex(&copy), -1);
    EXPECT_EQ(UIDefaultColorPtrToIndex(nullptr), -1);
    // Both directions must agree for each index; 22 is the last one, and 23 gives null.
    for (int index = 0; index < paletteColorCount; ++index)
        EXPECT_EQ(UIDefaultColorPtrToIndex(UIIndexToDefaultColorPtr(index)), index);
    EXPECT_EQ(UIIndexToDefaultColorPtr(23), nullptr);
    EXPECT_EQ(UIIndexToDefaultColorPtr(-1), nullptr);
}

class UILookPreferencesTest : public UILookTest {
protected:
    void SetUp() override
    {
        // The base SetUp comes first so that the look is known before a test loads or saves it.
        // The environment is set before Preferences::init, so that the store can be placed under
        // the temporary folder.
        UILookTest::SetUp();
        setenv("HOME", home.path().c_str(), 1);
        setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        setApplicationNames("Quillframe", "Tessaly");
        Preferences::init();
    }
    void TearDown() override { Preferences::cleanup(); }

    // Built before SetUp and destroyed after TearDown, so the folder still exists when the
    // preferences are cleaned up.
    TemporaryFolder home;
};

TEST_F(UILookPreferencesTest, MissingKeysTakeTheDefaults)
{
    // Values unlike the defaults, so that what is read after the load must come from the load and
    // not from the fixture.
    apply(true, 0.9f, 0.9f, 3);
    UISetGradient(false);
    UISetNoStripes(true);
    UILoadPreferences();

    // -1 cannot be mistaken for the expected 0, so the check shows that the getter wrote the
    // variable.
    float contrast = 0, lightness = 0, fullscreen = -1;
    UIGetContrastLightness(contrast, lightness);
    UIGetFullscreenLightness(fullscreen);
    EXPECT_EQ(contrast, 0.308f);
    EXPECT_EQ(lightness, 0.22f);
    EXPECT_EQ(fullscreen, 0.0f);
    EXPECT_FALSE(UIGetInverse());
    EXPECT_EQ(UIGetCurrentSelectionColor(), 0);
    EXPECT_TRUE(UIGetGradient());
    EXPECT_FALSE(UIGetNoStripes());
    expectGrey(UIMiddleColor, 0.1124537f);
}

TEST_F(UILookPreferencesTest, SavedLookLoadsBack)
{
    apply(true, 0.1f, 0.8f, 5);
    UISetFullscreenLightness(0.5f);
    UISetGradient(false);
    UISetNoStripes(true);
    UISavePreferences();
    // The float is widened to double unchanged, so the comparison is with double(0.1f) and not
    // with 0.1, which differs.
    EXPECT_EQ(Preferences::doubleValue("UIContrast12", 0), double(0.1f));
    EXPECT_EQ(Preferences::integerValue("UIInverse12", -1), 1);
    // The fallback -1 tells a stored 0 from a missing key.
    EXPECT_EQ(Preferences::integerValue("UIGradient", -1), 0);

    Color savedMiddle = UIMiddleColor, savedSelection = UISelectColor;
    // Moves the scheme, contrast, lightness and selection away from the saved look, so that the
    // load has to restore them.
    apply(false, 0, 0.5f, 0);
    UILoadPreferences();
    EXPECT_TRUE(UIGetInverse());
    EXPECT_EQ(UIGetCurrentSelectionColor(), 5);
    EXPECT_FALSE(UIGetGradient());
    EXPECT_TRUE(UIGetNoStripes());
    EXPECT_EQ(UIMiddleColor, savedMiddle);
    EXPECT_EQ(UISelectColor, savedSelection);
    // Half the lightness gives half of the 0.25 that lightness 1 gives.
    expectGrey(UIFullScreenBackColor, 0.125f);
}

TEST_F(UILookPreferencesTest, StoredSelectionIndexOutsideTheTablesCountsAsTheDefault)
{
    for (int stored : { 10, -2, 99999 }) {
        // Written straight to the store, past the setter, so the load itself has to handle an
        // index outside the tables.
        Preferences::setIntegerValue("UISelectionIndex12", stored);
        UILoadPreferences();
        EXPECT_EQ(UIGetCurrentSelectionColor(), 0) << stored;
        EXPECT_EQ(UISelectColor, UIDefaultSelectColors(0)) << stored;
    }
}

} // namespace
