/*
 * Drives the conversion dialog through its own controls and checks what it would hand to a run: an
 * ordered list of actions, with the save action last, and the settings of the chosen codec. Most
 * tests set controls and read the result of buildActions without starting anything; one presses
 * Convert and waits for the file. Tests that open further windows, for codec settings or the crop,
 * first call show, which gives the dialog the root view, the catalogue and the items. Lists from
 * buildActions are held until a test calls releaseLists, and the action pointers taken from them
 * are good only until then.
 */
#include "BatchTestSupport.h"
#include "media/FreeImageTestSupport.h"

#include "batch/MBBatchConvertController.h"
#include "batch/MBBatchJobLauncher.h"
#include "batch/MBBatchMediaConverterAction.h"
#include "batch/MBSetCropController.h"
#include "media/FreeImageService.h"
#include "media/MediaAbstractOptions.h"
#include "media/MediaView.h"
#include "media/formats/ImageToolkitService.h"
#include "media/formats/QTMovieExportOptions.h"
#include "media/formats/QTMovieService.h"
#include "browser/MediaPlayerView.h"
#include "ui/Button.h"
#include "ui/FloatingMessageView.h"
#include "ui/PopupButton.h"
#include "ui/Slider.h"
#include "ui/TextField.h"

namespace orvel {

class MBBatchConvertControllerTest : public BatchTest {
protected:
    void SetUp() override
    {
        BatchTest::SetUp();
        // SDL's dummy driver opens no sound device, so the tests also run on a machine without
        // one. The variable has to be set before SDL opens its audio.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        MediaServer::server()->launchService(new ImageToolkitService);
        MediaServer::server()->launchService(new FreeImageService);
        MediaServer::server()->launchService(new QTMovieService);
        MediaServer::server()->initPreviewCache(String((home / "previews").c_str()), "PreviewDatabase.tyc");
        // The dialog comes last, after the services, and goes first in TearDown, before the base
        // class clears up.
        dialog = std::make_unique<MBBatchConvertController>();
    }
    void TearDown() override
    {
        dialog.reset();
        BatchTest::TearDown();
    }

    static void type(TextField* field, const char* text)
    {
        // Setting the text alone is not enough: the press that follows makes the dialog handle the
        // entry, as when the slider follows its field.
        field->setStringValue(String(text), 0, false);
        press(field);
    }
    static void choose(PopupButton* popup, const String& title)
    {
        // An empty title marks the end of the menu, so a title that is not there fails the test
        // instead of looping for ever. The failed assertion leaves only this helper; the calling
        // test goes on.
        for (int index = 0;; ++index) {
            String shown = popup->itemIndexToString(index);
            ASSERT_FALSE(shown.isEmpty()) << title.asCString();
            if (shown == title) {
                popup->menuSelected(index);
                return;
            }
        }
    }
    // The actions "Convert" would start with for the destination; one reference released at
    // the end of the test.
    std::vector<MBBatchMediaConverterAction*> actionsFor(const char* destination,
        MediaAbstractOptions** options = nullptr)
    {
        MediaAbstractOptions* ignored = nullptr;
        // A caller that does not ask for the codec's settings gets a local pointer to take them,
        // as buildActions wants somewhere to write them.
        List* list = dialog->buildActions(String(destination), options ? options : &ignored);
        std::vector<MBBatchMediaConverterAction*> actions;
        // No list gives an empty vector, so callers check the size or use at(), which throws,
        // before they read an action.
        if (!list)
            return actions;
        held.push_back(list);
        for (int i = 0; i < list->length(); ++i)
            actions.push_back(dynamic_cast<MBBatchMediaConverterAction*>(list->objectAtPosNoRetain(i)));
        return actions;
    }
    // Called by a test after its last use of the actions. Clearing the vector means that a second
    // call finds nothing to release twice.
    void releaseLists()
    {
        for (List* list : held)
            list->release();
        held.clear();
    }

    std::unique_ptr<MBBatchConvertController> dialog;
    std::vector<List*> held;
};

TEST_F(MBBatchConvertControllerTest, TheStepsSwitchedOnComeInOrderBeforeTheSaveAction)
{
    auto defaults = actionsFor("/out");
    ASSERT_EQ(defaults.size(), 1u) << "no step is on at first";
    auto* image = dynamic_cast<MBBatchMediaConverterSaveAsImage*>(defaults[0]);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->folder, String("/out"));
    // An empty new name goes with a separate destination folder; output beside the sources gets a
    // pattern instead, as the movie test shows.
    EXPECT_TRUE(image->newName.isEmpty());
    EXPECT_FALSE(image->format.isEmpty());
    EXPECT_DOUBLE_EQ(image->quality, 0.75);
    EXPECT_TRUE(image->writeMetadata);
    EXPECT_FALSE(image->convertMovies);

    std::string mark = files / "logo.final.png";
    ASSERT_TRUE(runTool({ "convert", "-size", "8x8", "xc:red", mark }));
    dialog->cropOn->setDown(true, false);
    type(dialog->cropX, "10");
    type(dialog->cropY, "20");
    type(dialog->cropWidth, "30");
    // Reading stops at the first character that is no digit, so "40x" counts as 40.
    type(dialog->cropHeight, "40x");
    dialog->transformOn->setDown(true, false);
    // The function's number is one more than its place in the menu: entry 2 gives function 3.
    dialog->transformFunction->menuSelected(2);
    dialog->scaleOn->setDown(true, false);
    dialog->scaleMode->menuSelected(1);
    type(dialog->scaleWidth, "640");
    // An empty height in pixels is passed on as 0, not replaced by a default.
    type(dialog->scaleHeight, "");
    dialog->scaleMethod->menuSelected(4);
    // The file chooser's answer is handed over directly, with no chooser opened; the identifier
    // tells the dialog that the paths are for the watermark.
    SysDialogBoxMessage chosen;
    chosen.ok = true;
    chosen.identifier = "SELECT_WATERMARK";
    chosen.paths = { String(mark.c_str()) };
    dialog->handle(&chosen);
    // Only the last extension is dropped, so "logo.final.png" shows as "logo.final".
    EXPECT_EQ(dialog->watermarkFileName->stringValue(0), String("logo.final"));
    // Choosing a file switches the step on by itself; the test never sets this box.
    EXPECT_TRUE(dialog->watermarkOn->isDown());
    dialog->waterMarkPos->menuSelected(3);
    type(dialog->watermarkOffX, "-5");
    dialog->convertMoviesToImageList->setDown(true, false);

    auto all = actionsFor("/out");
    // Crop, transform, scale and watermark come in that order whatever order they were switched on
    // in, and saving is the fifth.
    ASSERT_EQ(all.size(), 5u);
    auto* crop = dynamic_cast<MBBatchMediaConverterCrop*>(all[0]);
    ASSERT_NE(crop, nullptr);
    EXPECT_EQ((std::vector<int> { crop->x, crop->y, crop->width, crop->height }), (std::vector<int> { 10, 20, 30, 40 }));
    auto* transform = dynamic_cast<MBBatchMediaConverterTransform*>(all[1]);
    ASSERT_NE(transform, nullptr);
    EXPECT_EQ(transform->function, 3);
    auto* scale = dynamic_cast<MBBatchMediaConverterScale*>(all[2]);
    ASSERT_NE(scale, nullptr);
    EXPECT_EQ(scale->mode, MBBatchMediaConverterScale::Pixels);
    EXPECT_EQ(scale->width, 640);
    EXPECT_EQ(scale->height, 0);
    EXPECT_EQ(scale->method, MBBatchMediaConverterScale::Lanczos);
    auto* watermark = dynamic_cast<MBBatchMediaConverterWatermark*>(all[3]);
    ASSERT_NE(watermark, nullptr);
    EXPECT_NE(watermark->image(), nullptr);
    EXPECT_EQ(watermark->position, MBBatchMediaConverterWatermark::RightBottom);
    EXPECT_EQ(watermark->offsetX, -5);
    EXPECT_TRUE(dynamic_cast<MBBatchMediaConverterSaveAsImage*>(all[4])->convertMovies);

    // A watermark that does not decode is left out.
    std::string broken = files / "broken.png";
    writeText(broken, "not a picture");
    chosen.paths = { String(broken.c_str()) };
    dialog->handle(&chosen);
    // One fewer than before: the four left are crop, transform, scale and save.
    EXPECT_EQ(actionsFor("/out").size(), 4u);
    releaseLists();
}

TEST_F(MBBatchConvertControllerTest, QualitySliderAndFieldFollowEachOther)
{
    // 0.755 is 75.5 percent, and the field shows whole percents with the fraction dropped.
    dialog->imageQuality->setDoubleValue(0.755, 0, true);
    EXPECT_EQ(dialog->imageQualityField->stringValue(0), String("75"));
    // 150 percent would be 1.5, which the slider holds at its end of 1.0. The field keeps what was
    // typed, so the slider's limit is not written back over it.
    type(dialog->imageQualityField, "150");
    EXPECT_DOUBLE_EQ(dialog->imageQuality->doubleValue(0), 1.0);
    EXPECT_EQ(dialog->imageQualityField->stringValue(0), String("150"));
    // Text without a number counts as 0.
    type(dialog->imageQualityField, "abc");
    EXPECT_DOUBLE_EQ(dialog->imageQuality->doubleValue(0), 0.0);

    // Choosing the percentage fills the empty fields with 100.
    dialog->scaleMode->menuSelected(0);
    EXPECT_EQ(dialog->scaleWidth->stringValue(0), String("100"));
    EXPECT_EQ(dialog->scaleHeight->stringValue(0), String("100"));
    type(dialog->scaleWidth, "50");
    // Changing the mode keeps the typed number, though it now means pixels.
    dialog->scaleMode->menuSelected(1);
    EXPECT_EQ(dialog->scaleWidth->stringValue(0), String("50"));
}

// Checking Scale with the percentage chosen shows the whole size: the step never scales to 0 x 0
// because the fields were left empty.
TEST_F(MBBatchConvertControllerTest, CheckingScaleShowsTheWholeSizeForAPercentage)
{
    // The second argument makes the dialog hear of the change, which is what fills the fields;
    // where a test passes false, it only sets the box.
    dialog->scaleOn->setDown(true, true);
    EXPECT_EQ(dialog->scaleWidth->text(), String("100"));
    EXPECT_EQ(dialog->scaleHeight->text(), String("100"));
    auto actions = actionsFor("/out");
    // The scale step and the save action.
    ASSERT_EQ(actions.size(), 2u);
    auto* scale = dynamic_cast<MBBatchMediaConverterScale*>(actions[0]);
    ASSERT_NE(scale, nullptr);
    EXPECT_EQ(scale->mode, MBBatchMediaConverterScale::Percent);
    EXPECT_EQ(scale->width, 100);
    EXPECT_EQ(scale->height, 100);

    // What the user typed stays when the box is checked again.
    type(dialog->scaleWidth, "50");
    // Just the empty field is filled: the width stays at 50 while the height becomes 100.
    type(dialog->scaleHeight, "");
    dialog->scaleOn->setDown(false, true);
    dialog->scaleOn->setDown(true, true);
    EXPECT_EQ(dialog->scaleWidth->text(), String("50"));
    EXPECT_EQ(dialog->scaleHeight->text(), String("100"));

    // Pixels are the user's to give.
    type(dialog->scaleWidth, "");
    type(dialog->scaleHeight, "");
    dialog->scaleMode->menuSelected(1);
    dialog->scaleOn->setDown(false, true);
    dialog->scaleOn->setDown(true, true);
    EXPECT_TRUE(dialog->scaleWidth->text().isEmpty());
    EXPECT_TRUE(dialog->scaleHeight->text().isEmpty());
    releaseLists();
}

TEST_F(MBBatchConvertControllerTest, MovieOutputsTakeTheCodecAndItsKind)
{
    choose(dialog->outputDest, String("Movies"));
    EXPECT_TRUE(dialog->moviesPage->isVisible());
    EXPECT_FALSE(dialog->imagesPage->isVisible());
    EXPECT_FALSE(dialog->mergeMovieExtraOptions->isVisible());
    EXPECT_TRUE(dialog->fileDestGroup->isVisible());
    // With output beside the sources the destination is empty and the new name has to differ from
    // the source's, hence the " - Conv" pattern checked below.
    dialog->sameFolder->setDown(true, false);
    // Whether a codec counts as a conversion depends on the codec: the first passes false, the
    // second true.
    struct Case {
        const char* codec;
        bool conversion;
    };
    for (const Case& c : { Case { "Quicktime Movie", false }, Case { "MPEG-4", true } }) {
        choose(dialog->movieCodec, String(c.codec));
        auto actions = actionsFor("");
        ASSERT_EQ(actions.size(), 1u);
        auto* movie = dynamic_cast<MBBatchMediaConverterSaveAsMovie*>(actions[0]);
        ASSERT_NE(movie, nullptr);
        EXPECT_EQ(movie->format, String(c.codec));
        EXPECT_EQ(movie->isConversion, c.conversion);
        EXPECT_EQ(movie->newName, String("<FILENAME> - Conv"));
        EXPECT_TRUE(movie->writeSound);
        EXPECT_TRUE(dialog->movieSettings->isVisible());
    }

    choose(dialog->outputDest, String("Merged Movie"));
    // All items go into one file, so the choice of a folder is hidden and the destination is the
    // path of the file itself.
    EXPECT_FALSE(dialog->fileDestGroup->isVisible());
    EXPECT_TRUE(dialog->mergeMovieExtraOptions->isVisible());
    auto merged = actionsFor("/out/all.mp4");
    auto* save = dynamic_cast<MBBatchMediaConverterSaveAsMergedMovie*>(merged.at(0));
    ASSERT_NE(save, nullptr);
    EXPECT_EQ(save->destination, String("/out/all.mp4"));
    EXPECT_DOUBLE_EQ(save->imageDuration, 1.0);
    // With this mode there is no duration of its own for an image: the field for it hides and the
    // action carries 0 instead of 1.0.
    choose(dialog->mergedMovieImageRateMode, String("Movie Frame Rate"));
    EXPECT_FALSE(dialog->mergedMovieImageRate->isVisible());
    save = dynamic_cast<MBBatchMediaConverterSaveAsMergedMovie*>(actionsFor("/out/all.mp4").at(0));
    EXPECT_DOUBLE_EQ(save->imageDuration, 0.0);
    releaseLists();
}

// The codec's settings come from a floating dialog; they are kept per codec for the runs.
TEST_F(MBBatchConvertControllerTest, CodecSettingsArriveFromTheirDialogAndAreKeptPerCodec)
{
    // The settings dialog opens in the root view, so the dialog needs show first, even with no
    // items.
    dialog->show(root, catalogue, &listOf({}));
    choose(dialog->outputDest, String("Movies"));
    choose(dialog->movieCodec, String("Quicktime Movie"));
    // Looks a control up by its ID in the whole tree. The search returns a reference, given back
    // at once because the tree still holds the view; the pointer is therefore good only while the
    // settings dialog is open. A missing ID gives null, which is how the test sees that the dialog
    // has closed.
    auto settingsDialog = [&](const char* id) {
        View* found = root->findSubViewWithStringID(id);
        if (found)
            found->release();
        return dynamic_cast<Control*>(found);
    };
    press(dialog->movieSettings);
    auto* codec = dynamic_cast<PopupButton*>(settingsDialog("codec"));
    ASSERT_NE(codec, nullptr);
    // Entry 1 is the Animation codec, and the same index has to be shown when the dialog opens
    // again.
    codec->menuSelected(1);
    type(dynamic_cast<TextField*>(settingsDialog("width")), "320");
    type(dynamic_cast<TextField*>(settingsDialog("height")), "240");
    press(settingsDialog("movieSettingsOk"));
    EXPECT_EQ(settingsDialog("movieSettingsOk"), nullptr) << "the dialog is gone";

    MediaAbstractOptions* options = nullptr;
    actionsFor("", &options);
    auto* chosen = dynamic_cast<QTMovieExportOptions*>(options);
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->codecType, QTMovieExportOptions::codecAnimation);
    EXPECT_EQ(chosen->width, 320);
    EXPECT_EQ(chosen->height, 240);

    // Another codec has none; back again, they are found, and the dialog opens on them.
    choose(dialog->movieCodec, String("MPEG-4"));
    actionsFor("", &options);
    // The pointer still held the other codec's settings before this call, so null shows that
    // buildActions writes it even when there are none.
    EXPECT_EQ(options, nullptr);
    choose(dialog->movieCodec, String("Quicktime Movie"));
    actionsFor("", &options);
    // Comparing pointers shows that the very same settings object was kept for the codec, not an
    // equal one made anew.
    EXPECT_EQ(options, chosen);
    press(dialog->movieSettings);
    codec = dynamic_cast<PopupButton*>(settingsDialog("codec"));
    ASSERT_NE(codec, nullptr);
    EXPECT_EQ(int(codec->doubleValue(0)), 1);
    press(settingsDialog("movieSettingsCancel"));
    actionsFor("", &options);
    EXPECT_EQ(options, chosen) << "a cancelled dialog changes nothing";
    releaseLists();
}

TEST_F(MBBatchConvertControllerTest, TheCropDialogShowsAndHandsBackTheRectangle)
{
    std::string picture = files / "wide.png";
    ASSERT_TRUE(runTool({ "convert", "-size", "200x150", "xc:blue", picture }));
    MediaBrowserFile* entry = item(picture);
    entry->mediaType = MediaTypeImage;
    dialog->show(root, catalogue, &listOf({ entry }));
    EXPECT_TRUE(dialog->view->isVisible());
    type(dialog->cropX, "10");
    type(dialog->cropY, "20");
    type(dialog->cropWidth, "30");
    type(dialog->cropHeight, "40");
    press(dialog->setCropButton);
    MBSetCropController* crop = dialog->cropController;
    ASSERT_TRUE(crop->view->isVisible());
    EXPECT_EQ(crop->xField->stringValue(0), String("10"));
    EXPECT_EQ(crop->yField->stringValue(0), String("20"));
    EXPECT_EQ(crop->wField->stringValue(0), String("30"));
    EXPECT_EQ(crop->hField->stringValue(0), String("40"));

    // Typing moves the zone; the width stays.
    crop->player->mediaView->zone = { 10, 20, 40.5f, 60 };
    type(crop->xField, "100");
    Rectangle moved = crop->getCrop();
    EXPECT_EQ(moved.left, 100);
    EXPECT_EQ(moved.right, 130);
    type(crop->hField, "50");
    EXPECT_EQ(crop->getCrop().bottom, crop->getCrop().top + 50);

    crop->player->mediaView->zone = { 10.7f, 20, 50.2f, 60 };
    press(crop->cancelButton);
    EXPECT_FALSE(crop->view->isVisible());
    EXPECT_EQ(dialog->cropX->stringValue(0), String("10")) << "cancel hands nothing back";
    // Cleared so that the last check can show that OK switches the crop step on.
    dialog->cropOn->setDown(false, false);

    press(dialog->setCropButton);
    // Set again after opening, because the crop dialog starts from the numbers in the main
    // dialog's fields.
    crop->player->mediaView->zone = { 10.7f, 20, 50.2f, 60 };
    press(crop->okButton);
    EXPECT_FALSE(crop->view->isVisible());
    EXPECT_EQ(dialog->cropX->stringValue(0), String("10"));
    // The width is taken from the exact edges and then cut: 50.2 less 10.7 is 39.5, which gives
    // 39. Cutting the edges first would give 50 less 10, or 40.
    EXPECT_EQ(dialog->cropWidth->stringValue(0), String("39"));
    EXPECT_TRUE(dialog->cropOn->isDown());
}

TEST_F(MBBatchConvertControllerTest, ConvertBesideTheSourcesStartsARunAtOnce)
{
    std::string picture = files / "photo.png";
    ASSERT_TRUE(runTool({ "convert", "-size", "20x10", "xc:green", picture }));
    MediaBrowserFile* entry = item(picture);
    entry->mediaType = MediaTypeImage;
    dialog->show(root, catalogue, &listOf({ entry }));
    choose(dialog->imageDestImageFormat, String("png"));
    // Beside the sources no folder has to be chosen, so the press on Convert starts the run
    // directly.
    dialog->sameFolder->setDown(true, false);
    dialog->reimportResult->setDown(false, false);
    press(dialog->convertButton);
    EXPECT_FALSE(dialog->view->isVisible());
    // The run's progress window goes last, after the catalogue stopped counting it.
    auto runEnded = [&] {
        View* progress = root->findSubViewWithStringID("abort");
        if (progress)
            progress->release();
        return !progress && catalogue->workingThreads() == 0;
    };
    ASSERT_TRUE(eventually(runEnded, 30.0));
    // The pattern "<FILENAME> - Conv" turns photo.png into "photo - Conv.png", so the source is
    // not overwritten.
    EXPECT_TRUE(std::filesystem::exists(files / "photo - Conv.png"));
}

TEST_F(MBBatchConvertControllerTest, TheSharedDialogIsMadeOnceAndShownByTheConvertJob)
{
    MBBatchConvertController* shared = MBBatchConvertController::sharedController();
    EXPECT_EQ(MBBatchConvertController::sharedController(), shared);

    // Installs the starter that the next lines reach through MBBatchJobStarter. It is taken out
    // again right after use, so that later tests do not find it installed.
    MBBatchJobLauncher::install();
    List& items = listOf({ item(file("photo.png")) });
    MBBatchJobStarter::installed()->start(MBBatchJobKind::Convert, root, catalogue, items);
    MBBatchJobStarter::install(nullptr);
    ASSERT_NE(shared->view, nullptr);
    EXPECT_TRUE(shared->view->isVisible());
    EXPECT_EQ(shared->library, catalogue);
    ASSERT_NE(shared->files, nullptr);
    EXPECT_NE(shared->files, &items) << "the dialog keeps a list of its own";
    EXPECT_EQ(shared->files->length(), 1);
    // The shared dialog outlives this test, but the root view, the catalogue and the items do not.
    // Showing it once more with nulls replaces what this test gave it.
    shared->view->setVisible(false);
    shared->show(nullptr, nullptr, nullptr);
}

} // namespace orvel
