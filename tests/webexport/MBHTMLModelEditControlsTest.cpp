/*
 * Drives the HTML model editor through its controls and checks what the model stores, what the
 * other controls then show and what an exported gallery contains. A test sets a control's value
 * and then sends the control with press, and that message is what makes the editor act. The
 * fixture supplies one catalogue with one picture, an export dialog, and scripted panels that
 * answer in place of the system's. MBHTMLModel::dirty is static, so a test clears it right before
 * the action whose effect on it is checked. Objects got with model->object() are released by the
 * test, while the model from newModel() is only borrowed.
 */
#include "GalleryChecks.h"
#include "ModelEditorTestSupport.h"

#include "core/Double.h"
#include "metadata/MBMetadata.h"
#include "media/FreeImageTestSupport.h"
#include "media/formats/QTMovieService.h"
#include "platform/ScriptedPanels.h"
#include "platform/linux/ApplicationService.h"
#include "ui/Button.h"
#include "ui/ColorPicker.h"
#include "ui/PopupButton.h"
#include "ui/Slider.h"
#include "ui/TabView.h"
#include "ui/TextField.h"
#include "webexport/MBHTMLModelEditController.h"
#include "webexport/MBHTMLModelExportController.h"

#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>

using namespace orvel;
using orvel::gallery::contentOf;
using orvel::gallery::runCapturing;

namespace fs = std::filesystem;

namespace {

class MBHTMLModelEditControlsTest : public ModelEditorTest {
protected:
    void SetUp() override
    {
        // The base class goes first: f, root and sources, used below, come from it.
        ModelEditorTest::SetUp();
        // The runner gets the address of a member, so TearDown has to take it out again before the
        // fixture is destroyed.
        SystemPanelRunner::install(&panels);
        photo = f.home / "photo.png";
        // The exports need a real picture on disk. If the tool fails, SetUp ends here and gtest
        // skips the test body but still runs TearDown, so TearDown must cope without a dialog.
        ASSERT_TRUE(runTool({ "convert", "-size", "64x48", "gradient:", photo }));
        item = f.item(1, 2, photo);
        f.group("Trip", { item });
        dialog = std::make_unique<MBHTMLModelExportController>(&sources);
        dialog->show(root);
    }
    void TearDown() override
    {
        SystemPanelRunner::install(nullptr);
        ModelEditorTest::TearDown();
    }

    // A new model of the export dialog, shown in the editor.
    MBHTMLModel* newModel()
    {
        // Going through the dialog's own button makes the model that the editor shows the same one
        // that exportAs publishes.
        press(dialog.get(), dialog->newModelButton);
        return editor->editedModel();
    }
    // Exports the catalogue with the dialog's model as gallery `name` into a folder of its own,
    // which it answers.
    std::string exportAs(const char* name)
    {
        // A folder for each name keeps the files of an earlier export out of the searches made
        // after a later one.
        std::string folder = f.home / (std::string("out/") + name);
        fs::create_directories(folder);
        // With the complete catalogue as source, no group or clip has to be selected for the
        // export.
        dialog->exportCompleteCatalog->setDown(true, false);
        dialog->galleryName->setStringValue(String(name), 0, false);
        dialog->exportInto(String(folder.c_str()));
        // The wait is bounded by exportRunSeconds. The dialog's and the editor's windows are
        // handed over because they are not the run's own. It is an EXPECT since the function
        // returns a string, and ASSERT works only in void functions.
        EXPECT_TRUE(
            eventually([&] { return runEnded(root, { dialog->window(), editor->window() }); }, exportRunSeconds));
        // The ended run's window goes, so that the next run's end is waited for.
        std::vector<View*> ended;
        // Collected first and unlinked in a second loop, so that no view leaves the root while its
        // list is being walked.
        for (View* view : root->subViews()) {
            if (view != dialog->window() && view != editor->window() && !view->isVisible())
                ended.push_back(view);
        }
        for (View* view : ended)
            view->unlink();
        return folder;
    }
    // Every page of the gallery, one after another.
    static std::string pagesOf(const std::string& gallery)
    {
        // The iterator visits files in no specified order, so the joined text is good for finding
        // a string but not for comparing positions.
        std::string pages;
        for (const auto& entry : fs::recursive_directory_iterator(gallery)) {
            if (entry.path().extension() == ".html")
                pages += contentOf(entry.path());
        }
        return pages;
    }
    // The one exported medium of the gallery.
    static fs::path exportedPicture(const std::string& gallery)
    {
        // Returns at the first entry, which is enough because the catalogue holds a single item.
        // An empty folder gives an empty path; a missing one makes the iterator throw.
        for (const auto& entry : fs::directory_iterator(gallery + "/media"))
            return entry.path();
        return {};
    }
    std::string identify(const fs::path& picture, const char* format)
    {
        // The tool's output goes through a file. With the format "%m %Q" it reads like "JPEG 50",
        // the image format and its quality; a failed run is reported here and the text is still
        // returned.
        std::string answer = f.home / "identify.txt";
        EXPECT_EQ(runCapturing({ "identify", "-format", format, picture.string() }, answer), 0);
        return contentOf(answer);
    }
    void setColor(const char* key, double red, double green, double blue)
    {
        // Indexes 0, 1 and 2 are red, green and blue, each from 0 to 1. All three are set before
        // the single press, so the editor takes over a complete colour. The model keeps the
        // channels apart, under the key with _r, _g or _b added.
        ColorPicker* picker = editor->colorPicker(key);
        picker->setDoubleValue(red, 0, false);
        picker->setDoubleValue(green, 1, false);
        picker->setDoubleValue(blue, 2, false);
        press(editor, picker);
    }
    void choose(const char* key, const char* item)
    {
        PopupButton* popup = editor->popup(key);
        popup->setSelectionWithString(String(item), false);
        // Catches an item the popup does not have before anything is sent to the editor. The
        // failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_EQ(popup->selectionAsString(), item) << key;
        press(editor, popup);
    }
    // The picture panel answers `path` (or is cancelled): the button asks, the next main ticks
    // answer.
    void answerPanel(Button* button, const std::string& path, bool confirmed = true)
    {
        // The answer is queued before the press, so that it is waiting when the panel is asked
        // for. The path is passed along even with a cancelled answer.
        panels.answers.push_back(
            { confirmed ? SystemPanelResult::confirmed : SystemPanelResult::cancelled, { String(path.c_str()) } });
        press(editor, button);
        ApplicationService::mainThreadSpendTime();
        ApplicationService::mainThreadSpendTime();
    }
    // Registers a user field of the catalogue and gives the item a value in it.
    void userField(const char* name, const char* value)
    {
        f.library->registerUserMetadataField(String(name), true, false);
        // The field's id is looked up by its name, since the item's values are kept by id. The
        // value is stored as a metadata key, not as the plain text.
        for (const auto& [id, fieldName] : f.library->userFieldNames()) {
            if (fieldName == String(name))
                item->userMetadata[id] = MBMetadata::stringToKey(String(value));
        }
    }
    static std::vector<std::string> itemsOf(PopupButton* popup)
    {
        // Keeps the popup's order. An entry without text comes out as "", as the one between
        // "None" and the field names in the shop popups does.
        std::vector<std::string> texts;
        for (int index = 0; index < popup->numberOfItems(); ++index)
            texts.push_back(popup->itemIndexToString(index).asCString());
        return texts;
    }

    test::ScriptedPanels panels;
    std::string photo;
    // The catalogue's only item, made anew in SetUp. userField writes its values here, which is
    // how a price gets onto the exported pages.
    MediaBrowserFile* item { nullptr };
};

} // namespace

// Each control changes the model at once, and the export reads from it what the page shows.
TEST_F(MBHTMLModelEditControlsTest, EachControlGivesTheGalleryItsValue)
{
    // One control's road: change edits the model through the editor, then check looks at the
    // gallery exported from that model. Change also holds the checks on the editor itself.
    struct Case {
        const char* name;
        std::function<void(MBHTMLModel*)> change;
        std::function<void(const std::string& gallery)> check;
    };
    // The order matters. Each case gets a new model, but they all share one catalogue, so fields
    // registered by one case are still there for the next.
    const Case cases[] = {
        { "background",
            [&](MBHTMLModel* model) {
                // The style sheet writes a channel as two hex digits of 255 times its value: 1.0
                // gives ff, 0.0 gives 00 and 0.2 gives 51, which is 33.
                setColor("pageBackgroundColor", 1.0, 0.0, 0.2);
                EXPECT_DOUBLE_EQ(model->objectAsDouble("pageBackgroundColor_b", 0), 0.2);
            },
            [&](const std::string& gallery) {
                std::string sheet = contentOf(gallery + "/css/standard.css");
                EXPECT_NE(sheet.find("--qf-page: #ff0033"), std::string::npos);
            } },
        { "outlined",
            [&](MBHTMLModel*) {
                // The style is chosen before the colour because it decides whether the border
                // follows the background. Green 0.4 becomes 102, hex 66, and so both colours are
                // expected as #006600.
                choose("solidColor", "Outlined");
                setColor("pageBackgroundColor", 0.0, 0.4, 0.0);
                EXPECT_DOUBLE_EQ(editor->colorPicker("pageBorderColor")->doubleValue(1), 0.4);
            },
            [&](const std::string& gallery) {
                std::string sheet = contentOf(gallery + "/css/standard.css");
                EXPECT_NE(sheet.find("--qf-border: #006600"), std::string::npos);
                EXPECT_NE(sheet.find("--qf-page: #006600"), std::string::npos);
            } },
        { "quality",
            [&](MBHTMLModel* model) {
                // The slider runs from 0 to 1 and its field shows percent: 0.5 appears as "50", is
                // stored as 0.5 and comes out as JPEG quality 50.
                editor->imageQuality->setDoubleValue(0.5, 0, false);
                press(editor, editor->imageQuality);
                EXPECT_EQ(editor->field("imageQualityField")->text(), "50");
                EXPECT_DOUBLE_EQ(model->objectAsDouble("imageQuality", 0), 0.5);
            },
            [&](const std::string& gallery) { EXPECT_EQ(identify(exportedPicture(gallery), "%m %Q"), "JPEG 50"); } },
        { "format",
            [&](MBHTMLModel*) { choose("imageDestImageFormat", "png"); },
            [&](const std::string& gallery) { EXPECT_EQ(identify(exportedPicture(gallery), "%m"), "PNG"); } },
        { "shop price",
            [&](MBHTMLModel* model) {
                userField("Cost", "12.50");
                // Makes the editor fill its field popups again; the "Cost" just registered can
                // only be chosen once it is listed.
                editor->metadataFieldsChanged();
                choose("shopPaypalPrice", "Cost");
                editor->toggle("exportOnlineShop")->setDown(true, false);
                press(editor, editor->toggle("exportOnlineShop"));
                EXPECT_EQ(model->objectAsInt("exportOnlineShop", 0), 1);
            },
            [&](const std::string& gallery) { EXPECT_NE(pagesOf(gallery).find("12.50"), std::string::npos); } },
        { "no link",
            [&](MBHTMLModel*) {
                // A field may bear the name of the item that links none.
                userField("None", "777");
                editor->metadataFieldsChanged();
                // "Cost" and its value 12.50 are still in the catalogue from the case before, so
                // this case cannot run without that one.
                choose("shopPaypalPrice", "Cost");
                // Nothing was chosen in this popup, so "None" here means no link, although a field
                // of the same name now exists.
                EXPECT_EQ(editor->popup("shopPaypalArticle")->selectionAsString(), "None");
                editor->toggle("exportOnlineShop")->setDown(true, false);
                press(editor, editor->toggle("exportOnlineShop"));
            },
            [&](const std::string& gallery) {
                std::string pages = pagesOf(gallery);
                // Finding the price first proves that shop data reached the pages; only then does
                // the absence of 777 say anything about the link.
                EXPECT_NE(pages.find("12.50"), std::string::npos);
                EXPECT_EQ(pages.find("777"), std::string::npos);
            } },
        { "logo",
            [&](MBHTMLModel* model) {
                std::string logo = f.home / "logo.png";
                // The height of 20 pixels returns in the style sheet check below, so the two
                // numbers must change together.
                ASSERT_TRUE(runTool({ "convert", "-size", "30x20", "xc:red", logo }));
                answerPanel(editor->pickLogoImage, logo);
                EXPECT_EQ(model->objectAsString("logoFilePath", String()), logo.c_str());
            },
            [&](const std::string& gallery) {
                bool found = false;
                for (const auto& entry : fs::recursive_directory_iterator(gallery))
                    found = found || entry.path().filename() == "logo.png";
                EXPECT_TRUE(found);
                EXPECT_NE(contentOf(gallery + "/css/standard.css").find("height: 20px"), std::string::npos);
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MBHTMLModel* model = newModel();
        ASSERT_NE(model, nullptr);
        // Making a new model sets the flag as well. Cleared only now, it shows what the case's own
        // edit does.
        MBHTMLModel::dirty = false;
        c.change(model);
        EXPECT_TRUE(MBHTMLModel::dirty);
        // The case name doubles as the gallery name, except for the two names with a space, which
        // get a short form. The std::string makes == compare the text and not the pointers.
        c.check(exportAs(c.name == std::string("shop price") ? "shop" : c.name == std::string("no link") ? "nolink" : c.name));
    }
}

// A model is shown over the baseline; its values are loaded as they are stored, without a
// report, and stored back in the controls' own forms at the next edit.
TEST_F(MBHTMLModelEditControlsTest, AShownModelStartsFromTheBaseline)
{
    // The test keeps its own reference, so that the first model can still be read after the editor
    // has moved on to the second.
    auto* first = new MBHTMLModel;
    first->retain();
    auto* record = new Dictionary;
    record->setObject("index", new Integer(3));
    record->setObject("string", new String("Catmull-Rom"));
    first->setObject("imageScaleMethod", record);
    // Colour, quality and text are set away from their defaults, so that anything left in the
    // controls after the switch to the second model would show.
    first->setObject("mainTextColor_g", new Double(0.1));
    first->setObject("imageQuality", new Double(0.2));
    first->setObject("leftBottomText", new String("Mine"));
    editor->showFor(first, root, nullptr);
    EXPECT_EQ(editor->popup("imageScaleMethod")->selectionAsString(), "Catmull-Rom");

    auto* second = new MBHTMLModel;
    second->retain();
    struct Record {
        const char* key;
        const char* text;
        int index;
    };
    // The records hold a text and an index that disagree, an index without a text, a text without
    // an index, and a text in another language. An index of -1 means that the record gets no index
    // key at all.
    for (const Record& stored : { Record { "imageScaleMethod", "Bicubic", 0 }, Record { "movieScaleMethod", "", 2 },
             Record { "imageWaterMarkPos", "Centred", -1 }, Record { "imageScaleMode", "Échelle en pixels", 1 } }) {
        auto* made = new Dictionary;
        made->setObject("string", new String(stored.text));
        if (stored.index >= 0)
            made->setObject("index", new Integer(stored.index));
        second->setObject(stored.key, made);
    }
    // Values in forms the controls do not store themselves: a text for a switch, two radio buttons
    // both down, and a colour channel above 1.
    second->setObject("pageWidth", new String("abc"));
    second->setObject("useTabsForFirstLevel", new String("0"));
    second->setObject("shopSendToPaypal", new Integer(1));
    second->setObject("shopSendToCustomURL", new Integer(1));
    second->setObject("SelectionColor_r", new Double(1.5));
    // Taken out explicitly, so that the field must show the default and neither an empty text nor
    // the first model's "Mine".
    second->remove("leftBottomText");
    MBHTMLModel::dirty = false;
    editor->showFor(second, root, nullptr);
    EXPECT_FALSE(MBHTMLModel::dirty);

    struct Shown {
        const char* what;
        std::function<bool()> holds;
    };
    // The expected colour is divided in float and then widened, because == compares exactly and
    // 203.0 / 255.0 in double would be a slightly different number.
    const Shown shown[] = {
        { "a record whose index names another item leaves the baseline",
            [&] { return editor->popup("imageScaleMethod")->selectionAsString() == "Bilinear (fast)"; } },
        { "an empty text takes the index", [&] { return editor->popup("movieScaleMethod")->selectionAsString() == "Bicubic"; } },
        { "no index goes by the text", [&] { return editor->popup("imageWaterMarkPos")->selectionAsString() == "Centred"; } },
        { "a text of another interface language is recognised",
            [&] { return editor->popup("imageScaleMode")->selectionAsString() == "Scale Pixels"; } },
        { "a key missing shows the default", [&] { return editor->field("leftBottomText")->text() == "Powered by Quillframe"; } },
        { "the first model's colour is gone",
            [&] { return editor->colorPicker("mainTextColor")->doubleValue(1) == double(203.0f / 255.0f); } },
        { "the first model's quality is gone", [&] { return editor->imageQuality->doubleValue(0) == 0.75; } },
        { "a text is shown as typed", [&] { return editor->field("pageWidth")->text() == "abc"; } },
        { "a switch read from a text", [&] { return !editor->toggle("useTabsForFirstLevel")->isDown(); } },
        { "of two radio buttons down, the later wins",
            [&] { return editor->toggle("shopSendToCustomURL")->isDown() && !editor->toggle("shopSendToPaypal")->isDown(); } },
        { "a channel beyond 1 is clamped", [&] { return editor->colorPicker("SelectionColor")->doubleValue(0) == 1.0; } },
    };
    for (const Shown& s : shown)
        EXPECT_TRUE(s.holds()) << s.what;

    // The name was not changed. Sending any one control makes the editor write the other controls'
    // values too, which is why keys that have nothing to do with the name are checked next.
    press(editor, editor->field("modelName"));
    EXPECT_TRUE(MBHTMLModel::dirty);
    EXPECT_EQ(second->objectAsString("leftBottomText", String()), "Powered by Quillframe");
    // object() hands out a reference that has to be given back. The text "0" set above must have
    // become an Integer.
    Object* tabs = second->object("useTabsForFirstLevel");
    EXPECT_NE(dynamic_cast<Integer*>(tabs), nullptr) << "stored in the switch's own form";
    if (tabs)
        tabs->release();
    // With -1 as the fallback, a stored 0 can be told from a key that is missing.
    EXPECT_EQ(second->objectAsInt("shopSendToPaypal", -1), 0);
    EXPECT_EQ(second->objectAsInt("shopSendToCustomURL", -1), 1);
    // The clamped value replaces the 1.5 in the model, whereas the page width is written back as
    // typed, without a check that it is a number.
    EXPECT_EQ(second->objectAsDouble("SelectionColor_r", 0), 1.0);
    EXPECT_EQ(second->objectAsString("pageWidth", String()), "abc");
    auto* mode = dynamic_cast<Dictionary*>(second->object("imageScaleMode"));
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->objectAsString("string", String()), "Scale Pixels") << "stored in the interface's language";
    mode->release();
    EXPECT_EQ(first->objectAsString("leftBottomText", String()), "Mine") << "the first model is left alone";
    first->release();
    second->release();
}

// Paired controls follow each other; Previous and Next walk the pages.
TEST_F(MBHTMLModelEditControlsTest, PairedControlsFollowEachOtherAndThePagesAreWalked)
{
    MBHTMLModel* model = newModel();
    ASSERT_NE(model, nullptr);
    // Choosing percent fills both size fields with 100. The 50 typed afterwards has to survive the
    // change to pixels, so that switch must not fill the fields again.
    choose("imageScaleMode", "Scale Percent");
    EXPECT_EQ(model->objectAsString("imageScaleWidth", String()), "100");
    EXPECT_EQ(model->objectAsString("imageScaleHeight", String()), "100");
    editor->field("imageScaleWidth")->setStringValue(String("50"), 0, false);
    press(editor, editor->field("imageScaleWidth"));
    choose("imageScaleMode", "Scale Pixels");
    EXPECT_EQ(editor->field("imageScaleWidth")->text(), "50");

    // The percent is cut off and not rounded: 0.756 is 75.6 percent and shows as "75".
    editor->imageQuality->setDoubleValue(0.756, 0, false);
    press(editor, editor->imageQuality);
    EXPECT_EQ(editor->field("imageQualityField")->text(), "75");
    // In the other direction the slider stops at its end: 150 percent gives 1.0 in slider and
    // model, while the model's text for the field stays "150".
    editor->field("imageQualityField")->setStringValue(String("150"), 0, false);
    press(editor, editor->field("imageQualityField"));
    EXPECT_EQ(editor->imageQuality->doubleValue(0), 1.0);
    EXPECT_EQ(model->objectAsDouble("imageQuality", 0), 1.0);
    EXPECT_EQ(model->objectAsString("imageQualityField", String()), "150");

    // With the solid style border and background are apart.
    choose("solidColor", "Solid");
    setColor("pageBorderColor", 0.5, 0.5, 0.5);
    EXPECT_NE(editor->colorPicker("pageBackgroundColor")->doubleValue(0), 0.5);

    // The leading space belongs to the item's text; choose compares the whole text and would fail
    // without it.
    choose("metadataModeDisplay", " Single Media Mode");
    EXPECT_TRUE(editor->mediaMetadataPane->isVisible());
    EXPECT_FALSE(editor->clipMetadataPane->isVisible());
    choose("metadataModeDisplay", "Clip Menu Mode");
    EXPECT_FALSE(editor->mediaMetadataPane->isVisible());
    EXPECT_TRUE(editor->clipMetadataPane->isVisible());

    TabView* pages = editor->pages();
    ASSERT_EQ(pages->currentTabIndex(), 0);
    // A button to press, or null to look at the starting state, then the page expected and whether
    // Previous and Next can be used there.
    struct Step {
        Button* pressed;
        int page;
        bool previous, next;
    };
    // The pages run from 0 to 5. Previous on page 0 and Next on page 5 are pressed as well and
    // must stay where they are.
    const Step steps[] = { { nullptr, 0, false, true }, { editor->previousTab, 0, false, true },
        { editor->nextTab, 1, true, true }, { editor->nextTab, 2, true, true }, { editor->nextTab, 3, true, true },
        { editor->nextTab, 4, true, true }, { editor->nextTab, 5, true, false }, { editor->nextTab, 5, true, false },
        { editor->previousTab, 4, true, true } };
    for (const Step& step : steps) {
        MBHTMLModel::dirty = false;
        if (step.pressed)
            press(editor, step.pressed);
        EXPECT_EQ(pages->currentTabIndex(), step.page);
        EXPECT_EQ(bool(editor->previousTab->enabled), step.previous) << step.page;
        EXPECT_EQ(bool(editor->nextTab->enabled), step.next) << step.page;
        // Holds even for a press that does not turn the page, since the flag depends on the
        // button's message and not on the move.
        EXPECT_EQ(MBHTMLModel::dirty, step.pressed != nullptr) << "the buttons run the common tail";
    }
    // A tab pressed: the buttons follow, the model is not marked.
    MBHTMLModel::dirty = false;
    // The walk ended on page 4 with both buttons enabled, so going to page 0 really has to switch
    // Previous off.
    pages->setCurrentTab(0, true, false);
    EXPECT_FALSE(editor->previousTab->enabled);
    EXPECT_FALSE(MBHTMLModel::dirty);

    // The export dialog goes first (its browser window closed): edits still reach the model.
    dialog.reset();
    editor->field("modelName")->setStringValue(String("Alone"), 0, false);
    press(editor, editor->field("modelName"));
    EXPECT_EQ(model->objectAsString("modelName", String()), "Alone");

    // Close with nothing changed writes no models file.
    MBHTMLModel::dirty = false;
    // Removed beforehand, so that a file found after close() could only have been written by it.
    // Removing a file that does not exist is no error here.
    fs::remove(MBHTMLModel::modelsFilePath().asCString());
    EXPECT_TRUE(editor->close());
    EXPECT_FALSE(fs::exists(MBHTMLModel::modelsFilePath().asCString()));
}

// A chosen picture goes into the model by its path with its name shown; a file that is no
// picture is refused with a message and changes nothing.
TEST_F(MBHTMLModelEditControlsTest, AChosenPictureIsKeptAndOneThatCannotBeReadIsRefused)
{
    MBHTMLModel* model = newModel();
    ASSERT_NE(model, nullptr);
    // Two dots in the name: only the last extension is dropped for display, so "logo.final" is
    // what the model must hold.
    std::string picture = f.home / "logo.final.png";
    ASSERT_TRUE(runTool({ "convert", "-size", "16x16", "xc:blue", picture }));
    std::string broken = f.home / "broken.png";
    // The temporary stream closes the file at the end of this statement. The .png ending is right
    // and the content is not, so the name alone must not be enough.
    std::ofstream(broken) << "not a picture";
    // Sized from its header, never decoded: every export would make it again.
    std::string huge = f.home / "huge.png";
    // A valid picture, refused only for its width of 9000 pixels.
    ASSERT_TRUE(runTool({ "convert", "-size", "9000x4", "xc:blue", huge }));
    struct Case {
        Button* button;
        const char* pathKey;
        const char* nameKey;
        // Null for the logo, which has no switch. For the watermarks, choosing a file must also
        // turn the switch on.
        const char* switchKey;
    };
    const Case cases[] = {
        { editor->pickLogoImage, "logoFilePath", "logoImageDesc", nullptr },
        { editor->setImageWaterMarkFile, "imageWaterMarkFilePath", "imageWatermarkFileName", "imageWatermarkOn" },
        { editor->setMovieWaterMarkFile, "movieWaterMarkFilePath", "movieWatermarkFileName", "movieWatermarkOn" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pathKey);
        for (const std::string& refused : { broken, huge }) {
            answerPanel(c.button, refused);
            EXPECT_TRUE(messageShown(root)) << refused;
            EXPECT_FALSE(model->keyExists(c.pathKey)) << refused;
            // Old messages are hidden, so that messageShown in the next round can only report a
            // new one.
            for (View* view : root->subViews()) {
                if (dynamic_cast<FloatingQuickMessageView*>(view))
                    view->setVisible(false);
            }
        }
        // The cancelled answer carries the path of a good picture, so nothing but the cancelling
        // can keep it out of the model.
        answerPanel(c.button, picture, false);
        EXPECT_FALSE(model->keyExists(c.pathKey)) << "a cancelled panel changes nothing";

        MBHTMLModel::dirty = false;
        answerPanel(c.button, picture);
        EXPECT_EQ(model->objectAsString(c.pathKey, String()), picture.c_str());
        EXPECT_EQ(model->objectAsString(c.nameKey, String()), "logo.final");
        EXPECT_TRUE(MBHTMLModel::dirty);
        if (c.switchKey) {
            EXPECT_EQ(model->objectAsInt(c.switchKey, 0), 1);
        }
    }
    // back() on an empty vector is undefined, hence the ASSERT before it.
    ASSERT_FALSE(panels.openPanels.empty());
    EXPECT_EQ(panels.openPanels.back().fileTypes.size(), 6u);
    EXPECT_EQ(model->objectAsInt("imageConvertOn", 0), 1) << "a watermark needs the conversion";
}

// The shop's field links offer the catalogues' user fields; Create fields makes the missing
// ones once and links them.
TEST_F(MBHTMLModelEditControlsTest, ShopFieldLinksFollowTheCatalogueFields)
{
    userField("Price", "3");
    // A second open catalogue. It shares "Price" with the first and alone has "Size", so the
    // popups must join both lists and show "Price" once.
    auto* other = new MediaBrowserLibrary;
    other->registerUserMetadataField(String("Price"), true, false);
    other->registerUserMetadataField(String("Size"), true, false);
    MediaBrowserLibrary::addLibrary(other);
    auto* model = new MBHTMLModel;
    model->retain();
    auto* link = new Dictionary;
    // No catalogue has a field "Cost". Its index 4 lies just past the four entries (0 to 3) that
    // the popups get from the catalogues, so the editor has to add the linked name itself.
    link->setObject("string", new String("Cost"));
    link->setObject("index", new Integer(4));
    model->setObject("shopPaypalPrice", link);
    editor->showFor(model, root, dialog.get());

    using Items = std::vector<std::string>;
    EXPECT_EQ(itemsOf(editor->popup("shopPaypalArticle")), (Items { "None", "", "Price", "Size" }));
    EXPECT_EQ(editor->popup("shopPaypalPrice")->selectionAsString(), "Cost") << "a missing field stays linked";
    EXPECT_EQ(itemsOf(editor->popup("shopPaypalPrice")).back(), "Cost");

    // Changed while hidden: the lists wait for the next showing.
    editor->hide();
    userField("Weight", "1 kg");
    editor->metadataFieldsChanged();
    EXPECT_EQ(itemsOf(editor->popup("shopPaypalArticle")).size(), 4u);
    editor->showFor(model, root, dialog.get());
    EXPECT_EQ(itemsOf(editor->popup("shopPaypalArticle")).back(), "Weight");

    // The second round finds all fields in place and must add none; together the two buttons make
    // seven.
    for (int round = 0; round < 2; ++round) {
        press(editor, editor->shopCreateFieldLocalDB);
        press(editor, editor->shopCreateFieldHostedID);
    }
    // Read in the order of the ids, so the list also proves that new fields come after the
    // existing ones. "Size" is not among them because it belongs to the other catalogue.
    std::vector<std::string> names;
    for (int id : f.library->userFieldIDs())
        names.push_back(f.library->userFieldNames()[id].asCString());
    EXPECT_EQ(names, (Items { "Price", "Weight", "Product Number", "Product Name", "Product Price", "Product Description",
                         "Short Product Desc.", "Product Option List", "Paypal Button ID" }))
        << "each field made once";
    // The price popup was linked to the missing "Cost" until now; creating the fields replaces
    // that link too.
    const std::pair<const char*, const char*> links[] = { { "shopPaypalArticle", "Product Number" },
        { "shopPaypalProductName", "Product Name" }, { "shopPaypalPrice", "Product Price" },
        { "shopPaypalProductDesc", "Product Description" }, { "shopPaypalProductShortDesc", "Short Product Desc." },
        { "shopPaypalOptionList", "Product Option List" }, { "shopPaypalHostedButtonID", "Paypal Button ID" } };
    for (const auto& [key, name] : links) {
        EXPECT_EQ(editor->popup(key)->selectionAsString(), name);
        Object* stored = model->object(key);
        auto* record = dynamic_cast<Dictionary*>(stored);
        ASSERT_NE(record, nullptr) << key;
        EXPECT_EQ(record->objectAsString("string", String()), name);
        stored->release();
    }

    // The list of open catalogues is shared, so it is changed under its write lock. The catalogue
    // leaves the list before it is terminated and released; otherwise the list would keep a
    // pointer to it.
    MediaBrowserLibrary::librariesLock.writeLock();
    auto& open = MediaBrowserLibrary::itsLibraries;
    open.erase(std::find(open.begin(), open.end(), other));
    MediaBrowserLibrary::librariesLock.writeUnlock();
    other->terminate();
    other->release();
    model->release();
}

// A movie format's settings come from its service's dialog and are kept in the model.
TEST_F(MBHTMLModelEditControlsTest, MovieFormatSettingsAreKeptInTheModel)
{
    // Launched before the editor opens, as the format "Quicktime Movie" chosen below comes with
    // this service.
    MediaServer::server()->launchService(new QTMovieService);
    MBHTMLModel* model = newModel();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(editor->popup("movieCodec")->selectionAsString(), "MPEG-4") << "what browsers play, unless chosen";
    choose("movieCodec", "Quicktime Movie");
    EXPECT_TRUE(editor->movieSettings->isVisible());
    MBHTMLModel::dirty = false;
    press(editor, editor->movieSettings);
    View* ok = root->findSubViewWithStringID("movieSettingsOk");
    ASSERT_NE(ok, nullptr);
    // The search returned a reference of its own. It can go at once, because the view is still
    // held by its parent when the button is pressed on the next line.
    ok->release();
    press(static_cast<Control*>(ok)->messageHandler, static_cast<Control*>(ok));
    // The key ends with the name of the format, so the settings of different formats do not
    // overwrite each other.
    Object* stored = model->object("MediaCodecDataSettings_Quicktime Movie");
    EXPECT_NE(dynamic_cast<Dictionary*>(stored), nullptr);
    if (stored)
        stored->release();
    EXPECT_TRUE(MBHTMLModel::dirty);
    auto* codec = dynamic_cast<Dictionary*>(model->object("movieCodec"));
    ASSERT_NE(codec, nullptr);
    EXPECT_EQ(codec->objectAsString("string", String()), "Quicktime Movie");
    codec->release();
}
