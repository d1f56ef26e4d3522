/*
 * Drives the slide show dialog inside a 1000 by 700 root view and reads its choices back through
 * parameter(), which reflects the fields and buttons as they stand at the call. The fixture builds
 * the dialog under the root and keeps two files that a test hands over with setFiles(). The tests
 * cover the defaults, the reading of typed times, and how the dialog is hidden while it stays
 * linked to its root.
 */
#include "PlayerViewTestSupport.h"

#include "browser/MediaBrowser.h"
#include "browser/MBSlideShowParameter.h"
#include "browser/MBSlideShowSettings.h"
#include "catalog/MediaBrowserFile.h"
#include "platform/linux/Event.h"
#include "ui/Button.h"
#include "ui/RootView.h"
#include "ui/TextField.h"

#include <cmath>
#include <limits>
#include <string>

using namespace orvel;
using namespace orvel::test;

namespace {

class SlideShowSettingsTest : public PlayerPreferencesTest {
protected:
    void SetUp() override
    {
        PlayerPreferencesTest::SetUp();
        root = new RootView;
        root->retain();
        root->setFrame({ 0, 0, 1000, 700 });
        dialog = new MBSlideShowSettings(root, &browser);
        for (const char* path : { "/tmp/show/a.jpg", "/tmp/show/b.jpg" }) {
            auto* file = new MediaBrowserFile;
            file->retain();
            file->setURL(path, false);
            files.push_back(file);
        }
        // Just the second file is turned, so comparing the transforms also shows that they keep
        // the order of the files.
        files[1]->orientation = TransformRotate90;
    }
    void TearDown() override
    {
        // The dialog is among these subviews, so nothing may use it after this point. The files
        // carry the reference taken in SetUp() and are released separately.
        root->deleteAllSubViews();
        root->release();
        for (MediaBrowserFile* file : files)
            file->release();
        PlayerPreferencesTest::TearDown();
    }
    static void click(Button* button)
    {
        button->setDown(true, false);
        button->setDown(false, true);
    }

    MediaBrowser browser;
    RootView* root { nullptr };
    MBSlideShowSettings* dialog { nullptr };
    std::vector<MediaBrowserFile*> files;
};

TEST_F(SlideShowSettingsTest, TheDialogStartsWithItsDefaultsCentredInTheWindow)
{
    // The dialog is 450 by 347: (1000 - 450) / 2 = 275 and (700 - 347) / 2 = 176.5 give the left
    // and top edges, 725 and 523.5 the others.
    EXPECT_EQ(dialog->frame(), (Rectangle { 275, 176.5, 725, 523.5 }));
    EXPECT_EQ(root->firstResponder(), dialog);
    dialog->setFiles(files);
    MBSlideShowParameter p = dialog->parameter();
    EXPECT_EQ(p.urlIDs, (std::vector<int> { files[0]->urlID(), files[1]->urlID() }));
    EXPECT_EQ(p.transforms, (std::vector<SimpleRenderTransform> { TransformNone, TransformRotate90 }));
    EXPECT_EQ(p.speed, 3.0);
    EXPECT_EQ(p.transitionTime, 0.5);
    EXPECT_EQ(p.transition, MBSlideShowParameter::Cut);
    EXPECT_TRUE(p.useClipDuration);
    EXPECT_FALSE(p.randomOrder);
    EXPECT_TRUE(p.loop);
    EXPECT_TRUE(p.fitToScreen);

    // The radio buttons are exclusive.
    dialog->crossfadeScaleButton->setDown(true, true);
    EXPECT_FALSE(dialog->cutButton->isDown());
    EXPECT_EQ(dialog->parameter().transition, MBSlideShowParameter::CrossfadeScale);
    dialog->crossfadeButton->setDown(true, true);
    EXPECT_FALSE(dialog->crossfadeScaleButton->isDown());
    EXPECT_EQ(dialog->parameter().transition, MBSlideShowParameter::Crossfade);
}

TEST_F(SlideShowSettingsTest, TypedTimesAreReadAsStrtodReadsThemAndBounded)
{
    // Reading stops at the first character that cannot belong to a number: "2,5" gives 2 and "abc"
    // gives 0. The result is held between 0 and 3600, so -3 becomes 0 and 1e9 becomes 3600, while
    // nan and inf fall back to the default of 3.
    struct Case {
        const char* text;
        double value;
    } cases[] = { { "abc", 0.0 }, { "2,5", 2.0 }, { " 4", 4.0 }, { "1.25s", 1.25 }, { "-3", 0.0 }, { "nan", 3.0 },
        { "inf", 3.0 }, { "1e9", 3600.0 } };
    for (const Case& c : cases) {
        dialog->speedField->setStringValue(c.text, 0, false);
        EXPECT_EQ(dialog->parameter().speed, c.value) << c.text;
    }
    // The fallback is the field's own default, 0.5 here and not the 3 of the speed.
    dialog->transitionTimeField->setStringValue("nan", 0, false);
    EXPECT_EQ(dialog->parameter().transitionTime, 0.5);
    EXPECT_EQ(MBSlideShowSettings::readNumber(" 4"), 4.0);
}

TEST_F(SlideShowSettingsTest, PlayNeedsFilesAndCloseOnlyHides)
{
    // Nothing selected: Play does nothing and the dialog stays.
    std::vector<MediaBrowserFile*> none;
    dialog->setFiles(none);
    click(dialog->playButton);
    EXPECT_FALSE(browser.isFullscreen());
    EXPECT_TRUE(dialog->isVisible());

    // The close button hides only on its release; ESCAPE hides too, and the dialog stays
    // linked for the next use with what the user chose.
    dialog->cancelButton->setDown(true, true);
    EXPECT_TRUE(dialog->isVisible());
    dialog->cancelButton->setDown(false, true);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->superView(), root);
    dialog->setVisible(true);
    Event escape;
    escape.type = KeyDown;
    escape.key = "ESCAPE";
    dialog->keyDown(escape);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->superView(), root);
}

} // namespace
