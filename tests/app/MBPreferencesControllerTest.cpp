/*
 * Checks the main preferences controller: its tabs, the state its controls start with, and what
 * each control applies and stores. A test prepares preferences and the current look, calls make(),
 * works a control and then reads both the preference key and the live setting. The look, the
 * language and the levels of ThreadedMediaService are global to the process, so state can carry
 * over from one test to the next unless it is reset. The controller also registers itself with the
 * browser, which has to outlive it.
 */
#include "PreferencePaneFixture.h"

#include "app/MBPreferencesController.h"
#include "browser/MBFullScreenController.h"
#include "browser/MediaBrowser.h"
#include "media/ThreadedMediaService.h"
#include "platform/linux/Language.h"
#include "render/UILook.h"
#include "ui/Caption.h"
#include "ui/PopupButton.h"
#include "ui/Slider.h"
#include "ui/TabView.h"

#include <functional>

using namespace orvel;
using namespace orvel::test;

namespace {

class MBPreferencesControllerTest : public PreferencePaneFixture {
protected:
    void SetUp() override
    {
        PreferencePaneFixture::SetUp();
        // The reset comes before a controller exists, because the controls take their first state
        // from the current look.
        defaultLook();
    }
    void TearDown() override
    {
        delete controller;
        // The reset is repeated once the controller is gone, so a look changed by the test does
        // not carry over to whatever runs next.
        defaultLook();
        // These statics are not part of the look and need their own reset; 2 is the level the
        // maximal button sets and 1 the one of the high priority button.
        ThreadedMediaService::maxMulticoreLev = 2;
        ThreadedMediaService::userActionActLevel = 1;
        PreferencePaneFixture::TearDown();
    }

    // The look is process-wide: every test starts from the defaults.
    static void defaultLook()
    {
        UISetContrastLightness(UIGetDefaultContrast(), UIGetDefaultLightness());
        UISetFullscreenLightness(0);
        UISetInverse(false);
        UISetGradient(true);
        UISetNoStripes(false);
        UISetCurrentSelectionColor(0);
    }

    MBPreferencesController* make()
    {
        controller = new MBPreferencesController(&browser, pane);
        return controller;
    }

    // As a member it outlives the controller, which TearDown() deletes and which still clears its
    // pointer in the browser on the way out.
    MediaBrowser browser;
    MBPreferencesController* controller { nullptr };
};

TEST_F(MBPreferencesControllerTest, SixTabsWithTheirCaptionsAndTooltips)
{
    struct Tab {
        int captionSlot;
        int tooltipSlot;
    };
    // Slots of the text table in tab order. The last tab has no tooltip, so its -1 stands for an
    // empty text and is not looked up.
    const Tab tabs[] = { { 388, 278 }, { 117, 363 }, { 435, 401 }, { 135, 319 }, { 205, 384 }, { 560, -1 } };
    make();
    TabView* tabView = controller->tabView();
    ASSERT_EQ(tabView->numberOfTabs(), 6);
    std::vector<Button*> buttons = tabView->buttons();
    // This has to stop the test on a mismatch, because the loop below runs over the buttons and
    // indexes tabs with the same number.
    ASSERT_EQ(buttons.size(), 6u);
    for (size_t i = 0; i < buttons.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(buttons[i]->caption().asCString(), tableText(tabs[i].captionSlot).asCString());
        std::string tooltip = tabs[i].tooltipSlot < 0 ? "" : tableText(tabs[i].tooltipSlot).asCString();
        EXPECT_EQ(buttons[i]->tooltip(0).asCString(), tooltip);
    }
    Rectangle frame = tabView->frame();
    // Only the size is fixed; taking differences leaves the position of the tab view open.
    EXPECT_EQ(frame.right - frame.left, 690);
    EXPECT_EQ(frame.bottom - frame.top, 505);
    EXPECT_NE(controller->importPreferences(), nullptr);
    EXPECT_NE(controller->applicationLinks(), nullptr);
    EXPECT_NE(controller->databasePreferences(), nullptr);
}

TEST_F(MBPreferencesControllerTest, TheBrowserKnowsTheControllerWhileItLives)
{
    make();
    EXPECT_EQ(browser.preferencesController, controller);
    delete controller;
    // Cleared so that TearDown() does not delete the controller a second time.
    controller = nullptr;
    EXPECT_EQ(browser.preferencesController, nullptr);
}

TEST_F(MBPreferencesControllerTest, ControlsStartFromTheStoredSettings)
{
    Preferences::setIntegerValue("MultiCoreLevel", 1);
    Preferences::setIntegerValue("ImporterPriority", 0);
    Preferences::setDoubleValue("MediaServerMemoryUsage", 0.25);
    // Beyond the screens attached: shown as stored.
    Preferences::setIntegerValue("MBPREFS_SCREEN_NAV", 3);
    setDefaultLanguage(orvel_German);
    // These three go into the live look and not into the preferences, so the controls must read
    // them from there. Switching the gradient off is what shows as the flat box being down.
    UISetCurrentSelectionColor(5);
    UISetInverse(true);
    UISetGradient(false);
    make();
    EXPECT_TRUE(controller->middleButton()->isDown());
    EXPECT_FALSE(controller->maximalButton()->isDown());
    EXPECT_TRUE(controller->lowPriorityButton()->isDown());
    EXPECT_DOUBLE_EQ(controller->memorySlider()->doubleValue(0), 0.25);
    EXPECT_EQ(controller->memoryCaption()->caption().asCString(), std::string("25 %  "));
    EXPECT_EQ(controller->fullscreenScreenPopup()->doubleValue(0), 3);
    // The popup counts rows, not language constants: German is row 2, and French is row 1 in the
    // language test below.
    EXPECT_EQ(controller->languagePopup()->doubleValue(0), 2);
    EXPECT_TRUE(controller->selectionColorButton(5)->isDown());
    EXPECT_FALSE(controller->selectionColorButton(0)->isDown());
    EXPECT_TRUE(controller->inverseBox()->isDown());
    EXPECT_TRUE(controller->flatBox()->isDown());
    // Setting up the controls stores nothing.
    EXPECT_EQ(Preferences::integerValue("MultiCoreLevel", -1), 1);
    // The fallback -1 shows that the key does not exist: neither UISetCurrentSelectionColor(5)
    // above nor building the pane writes it.
    EXPECT_EQ(Preferences::integerValue("UISelectionIndex12", -1), -1);
}

TEST_F(MBPreferencesControllerTest, WithOneScreenThePopupsOfferOnlyTheMainScreenAndOff)
{
    make();
    // The size is asserted before item 0 is read, and it holds only where a single screen is
    // attached.
    ASSERT_EQ(controller->fullscreenScreenPopup()->items().size(), 1u);
    EXPECT_EQ(controller->fullscreenScreenPopup()->items()[0].titles[0].asCString(), tableText(112).asCString());
    ASSERT_EQ(controller->mirrorScreenPopup()->items().size(), 1u);
    // Item 0 differs between the two popups: here it switches mirroring off, while in the
    // full-screen popup it is the main screen.
    EXPECT_EQ(controller->mirrorScreenPopup()->items()[0].titles[0].asCString(), tableText(79).asCString());
}

TEST_F(MBPreferencesControllerTest, EachControlAppliesAndStoresItsSetting)
{
    struct Case {
        const char* name;
        std::function<void(MBPreferencesController*)> change;
        const char* key;
        // Integer settings are read through doubleValue() as well, so one comparison serves both
        // kinds.
        double stored;
        // Looks at the live setting behind the control. The memory and full-screen screen cases
        // just return true, so for them the stored value alone is checked.
        std::function<bool()> applied;
    };
    // The cases run in order on one controller, so each starts from what the earlier ones left:
    // high priority, for instance, follows low priority and is a real change. Flat is the opposite
    // of the gradient, so pressing it stores 0.
    const Case cases[] = {
        { "minimal", [](auto* c) { c->minimalButton()->setDown(true, true); }, "MultiCoreLevel", 0,
            [] { return ThreadedMediaService::maxMulticoreLev == 0; } },
        { "middle", [](auto* c) { c->middleButton()->setDown(true, true); }, "MultiCoreLevel", 1,
            [] { return ThreadedMediaService::maxMulticoreLev == 1; } },
        { "maximal", [](auto* c) { c->maximalButton()->setDown(true, true); }, "MultiCoreLevel", 2,
            [] { return ThreadedMediaService::maxMulticoreLev == 2; } },
        { "low priority", [](auto* c) { c->lowPriorityButton()->setDown(true, true); }, "ImporterPriority", 0,
            [] { return ThreadedMediaService::userActionActLevel == 0; } },
        { "high priority", [](auto* c) { c->highPriorityButton()->setDown(true, true); }, "ImporterPriority", 1,
            [] { return ThreadedMediaService::userActionActLevel == 1; } },
        { "memory", [](auto* c) { c->memorySlider()->setDoubleValue(0.0, 0, true); }, "MediaServerMemoryUsage", 0,
            [] { return true; } },
        { "full-screen screen", [](auto* c) { c->fullscreenScreenPopup()->setDoubleValue(0, 0, true); },
            "MBPREFS_SCREEN_NAV", 0, [] { return true; } },
        { "swatch", [](auto* c) { c->selectionColorButton(6)->setDown(true, true); }, "UISelectionIndex12", 6,
            [] { return UIGetCurrentSelectionColor() == 6; } },
        { "inverse", [](auto* c) { c->inverseBox()->setDown(true, true); }, "UIInverse12", 1,
            [] { return UIGetInverse(); } },
        { "flat", [](auto* c) { c->flatBox()->setDown(true, true); }, "UIGradient", 0,
            [] { return !UIGetGradient(); } },
        { "no stripes", [](auto* c) { c->noStripesBox()->setDown(true, true); }, "UINoStripes", 1,
            [] { return UIGetNoStripes(); } },
        { "full-screen lightness", [](auto* c) { c->fullscreenLightnessSlider()->setDoubleValue(0.5, 0, true); },
            "UIFullscreenLightness12", 0.5, [] {
                float lightness = 0;
                UIGetFullscreenLightness(lightness);
                // 0.5 has an exact float form, so a plain comparison is reliable here.
                return lightness == 0.5f;
            } },
    };
    make();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change(controller);
        // No case stores -1, so a key that was not written fails.
        EXPECT_DOUBLE_EQ(Preferences::doubleValue(c.key, -1), c.stored);
        EXPECT_TRUE(c.applied());
    }
    // The memory case left the slider at 0 and no later case moves it, so the caption can be
    // checked after the loop.
    EXPECT_EQ(controller->memoryCaption()->caption().asCString(), std::string("0 %"));
}

TEST_F(MBPreferencesControllerTest, TheSwatchesFollowTheContrast)
{
    make();
    controller->contrastSlider()->setDoubleValue(0.9, 0, true);
    float contrast = 0;
    float lightness = 0;
    UIGetContrastLightness(contrast, lightness);
    // The look holds floats, and 0.9 has no exact binary form, so the values are compared as
    // floats, including the stored double.
    EXPECT_FLOAT_EQ(contrast, 0.9f);
    EXPECT_FLOAT_EQ(float(Preferences::doubleValue("UIContrast12", -1)), 0.9f);
    // UIDefaultSelectColors() is asked after the contrast has changed, so buttons still holding
    // the colours they were built with would not match wherever a colour depends on the contrast.
    for (int i = 0; i < MBPreferencesController::selectionColorSwatches; ++i)
        EXPECT_EQ(controller->selectionColorButton(i)->swatchColor, UIDefaultSelectColors(i)) << i;
}

TEST_F(MBPreferencesControllerTest, ChoosingALanguageStoresItForTheNextStart)
{
    setDefaultLanguage(orvel_Spanish);
    make();
    // With Spanish set, the popup stands on its first row.
    EXPECT_EQ(controller->languagePopup()->doubleValue(0), 0);
    controller->languagePopup()->setDoubleValue(1, 0, true);
    EXPECT_EQ(defaultLanguage(), orvel_French);
}

TEST_F(MBPreferencesControllerTest, MirrorOffStoresZeroAndEndsMirroring)
{
    // Starting from 1 makes the stored 0 a visible change.
    Preferences::setIntegerValue("MBPREFS_SCREEN_MIRROR", 1);
    make();
    controller->mirrorScreenPopup()->setDoubleValue(0, 0, true);
    EXPECT_EQ(Preferences::integerValue("MBPREFS_SCREEN_MIRROR", -1), 0);
    // Off has two forms: 0 in the preferences and -1 in the full-screen controller.
    EXPECT_EQ(browser.fullScreenController->mirrorScreen(), -1);
}

TEST_F(MBPreferencesControllerTest, ResetRestoresTheLookButLeavesFlat)
{
    make();
    // Each setting is moved away from its default first, so the reset has something to undo. Flat
    // is moved too, to show that it is left alone.
    controller->flatBox()->setDown(true, true);
    controller->inverseBox()->setDown(true, true);
    controller->noStripesBox()->setDown(true, true);
    controller->contrastSlider()->setDoubleValue(0.9, 0, true);
    controller->lightnessSlider()->setDoubleValue(0.7, 0, true);
    controller->fullscreenLightnessSlider()->setDoubleValue(0.4, 0, true);
    controller->selectionColorButton(4)->setDown(true, true);

    click(controller->resetButton());

    float contrast = 0;
    float lightness = 0;
    UIGetContrastLightness(contrast, lightness);
    EXPECT_FLOAT_EQ(contrast, UIGetDefaultContrast());
    EXPECT_FLOAT_EQ(lightness, UIGetDefaultLightness());
    // Starts at 1 so that the expected 0 can only come from the getter.
    float fullscreenLightness = 1;
    UIGetFullscreenLightness(fullscreenLightness);
    EXPECT_EQ(fullscreenLightness, 0);
    EXPECT_FALSE(UIGetInverse());
    EXPECT_FALSE(UIGetNoStripes());
    EXPECT_EQ(UIGetCurrentSelectionColor(), 0);
    // The swatch buttons must follow the reset too: the first goes down and the one chosen before
    // comes up.
    EXPECT_TRUE(controller->selectionColorButton(0)->isDown());
    EXPECT_FALSE(controller->selectionColorButton(4)->isDown());
    EXPECT_FALSE(controller->inverseBox()->isDown());
    EXPECT_TRUE(controller->flatBox()->isDown());
    EXPECT_FALSE(UIGetGradient());
    // The reset also stores what it applies. The selection key holds 0 instead of being removed,
    // which the fallback -1 would reveal.
    EXPECT_FLOAT_EQ(float(Preferences::doubleValue("UIContrast12", -1)), UIGetDefaultContrast());
    EXPECT_EQ(Preferences::integerValue("UISelectionIndex12", -1), 0);
}

} // namespace
