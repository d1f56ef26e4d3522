#include "GalleryChecks.h"
#include "ModelEditorTestSupport.h"

#include "media/FreeImageTestSupport.h"
#include "ui/Button.h"
#include "ui/Caption.h"
#include "ui/ColumnListView.h"
#include "ui/ControlMessage.h"
#include "ui/FloatingMessageView.h"
#include "ui/FloatingQuickMessageView.h"
#include "ui/PopupButton.h"
#include "ui/RootView.h"
#include "ui/TabView.h"
#include "ui/TextField.h"
#include "webexport/GalleryModelBounds.h"
#include "webexport/GallerySources.h"
#include "webexport/MBHTMLModelEditController.h"
#include "webexport/MBHTMLModelEditLanguageController.h"
#include "webexport/MBHTMLModelEditTranslateTableController.h"
#include "webexport/MBHTMLModelExportController.h"

#include <algorithm>
#include <tuple>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace orvel;
using orvel::gallery::contentOf;
using orvel::gallery::runCapturing;

namespace fs = std::filesystem;

namespace {

class MBHTMLModelEditControllerTest : public ModelEditorTest {
protected:
    // A catalogue of one group with one picture, and a new model made in the export dialog.
    void newModelForATrip()
    {
        std::string photo = f.home / "photo.png";
        ASSERT_TRUE(runTool({ "convert", "-size", "64x48", "gradient:", photo }));
        f.group("Trip", { f.item(1, 2, photo) });
        dialog = std::make_unique<MBHTMLModelExportController>(&sources);
        dialog->show(root);
        press(dialog.get(), dialog->newModelButton);
    }
    // A new model in the editor with two languages added after the built-in three; the
    // caller releases it.
    MBHTMLModel* modelWithTwoAddedLanguages()
    {
        auto* model = new MBHTMLModel;
        model->retain();
        editor->showFor(model, root, nullptr);
        press(editor, editor->newLanguageButton);
        press(editor, editor->newLanguageButton);
        EXPECT_EQ(editor->languageEditor()->rows().size(), 5u);
        return model;
    }
    // Exports the complete catalogue with the dialog's model as `name` into `folder`.
    void exportAs(const char* name, const std::string& folder)
    {
        dialog->exportCompleteCatalog->setDown(true, false);
        dialog->galleryName->setStringValue(String(name), 0, false);
        fs::create_directories(folder);
        dialog->exportInto(String(folder.c_str()));
    }
};

} // namespace

// The road: a new model from the export dialog, a field changed in the editor, and an
// export with it.
TEST_F(MBHTMLModelEditControllerTest, ANewModelChangedInTheEditorIsExportedWithTheChange)
{
    ASSERT_NO_FATAL_FAILURE(newModelForATrip());
    ASSERT_TRUE(editor->window()->isVisible());
    MBHTMLModel* model = editor->editedModel();
    ASSERT_NE(model, nullptr);

    MBHTMLModel::dirty = false;
    editor->field("modelName")->setStringValue(String("Holiday model"), 0, false);
    press(editor, editor->field("modelName"));
    EXPECT_EQ(model->objectAsString("modelName", String()), "Holiday model");
    EXPECT_TRUE(MBHTMLModel::dirty);
    editor->field("previewImageWidth")->setStringValue(String("222"), 0, false);
    press(editor, editor->field("previewImageWidth"));
    editor->toggle("useTabsForFirstLevel")->setDown(false, false);
    press(editor, editor->toggle("useTabsForFirstLevel"));
    EXPECT_EQ(model->objectAsInt("useTabsForFirstLevel", 1), 0);

    // The direct shop form's price can be changed by a visitor: the editor says so.
    EXPECT_NE(editor->directModeNote->caption().asCString().find("price"), std::string::npos);

    // Close writes the models file.
    EXPECT_TRUE(editor->close());
    EXPECT_FALSE(editor->window()->isVisible());
    EXPECT_NE(contentOf(MBHTMLModel::modelsFilePath().asCString()).find("Holiday model"), std::string::npos);

    std::string destination = f.home / "out";
    exportAs("Holiday", destination);
    ASSERT_TRUE(eventually([&] { return runEnded(root, { dialog->window(), editor->window() }); }, exportRunSeconds));
    EXPECT_NE(contentOf(destination + "/holiday/css/standard.css").find("--qf-column: 222px"), std::string::npos);
    EXPECT_TRUE(fs::exists(destination + "/holiday/en/index.html"));
}

// Loading a model marks nothing; a models file that cannot be written is said so.
TEST_F(MBHTMLModelEditControllerTest, LoadingChangesNothingAndAFailedSaveIsShown)
{
    auto* model = new MBHTMLModel;
    model->retain();
    model->setObject("modelName", new String("Kept"));
    MBHTMLModel::dirty = false;
    editor->showFor(model, root, nullptr);
    EXPECT_FALSE(MBHTMLModel::dirty);
    EXPECT_EQ(editor->field("modelName")->text(), "Kept");
    EXPECT_EQ(editor->field("pageWidth")->text(), "980");

    // A folder where the models file goes: the write fails, and a message says so.
    fs::create_directories(MBHTMLModel::modelsFilePath().asCString());
    press(editor, editor->field("pageWidth"));
    EXPECT_TRUE(MBHTMLModel::dirty);
    EXPECT_FALSE(editor->close());
    bool shown = false;
    for (View* view : root->subViews())
        shown = shown || dynamic_cast<FloatingQuickMessageView*>(view) != nullptr;
    EXPECT_TRUE(shown);
    EXPECT_TRUE(MBHTMLModel::dirty);
    fs::remove_all(MBHTMLModel::modelsFilePath().asCString());
    model->release();
}

namespace {

// The captions of the translate table's column headers, left to right.
std::vector<std::pair<float, std::string>> columnHeaders(MBHTMLModelEditTranslateTableController* table)
{
    std::vector<std::pair<float, std::string>> headers;
    for (View* view : table->contentView()->subViews()) {
        auto* caption = dynamic_cast<Caption*>(view);
        if (caption && view->frame().top == 3)
            headers.emplace_back(view->frame().left, caption->caption().asCString());
    }
    return headers;
}

} // namespace

// The road for languages: a language added, its code changed and a term translated in
// the editor, then exported: the new language's pages carry the translation, escaped.
TEST_F(MBHTMLModelEditControllerTest, AnAddedLanguageIsTranslatedAndExported)
{
    ASSERT_NO_FATAL_FAILURE(newModelForATrip());
    MBHTMLModel* model = editor->editedModel();
    ASSERT_NE(model, nullptr);
    MBHTMLModelEditLanguageController* languages = editor->languageEditor();
    MBHTMLModelEditTranslateTableController* table = editor->translateTableEditor();

    // The built-in languages: a check box captioned with the code, nothing to edit or delete.
    ASSERT_EQ(languages->rows().size(), 3u);
    for (const auto& row : languages->rows()) {
        EXPECT_EQ(row.code, nullptr);
        EXPECT_EQ(row.remove, nullptr);
    }
    EXPECT_EQ(languages->rows()[1].enabled->caption(), "fr");
    using Headers = std::vector<std::pair<float, std::string>>;
    EXPECT_EQ(columnHeaders(table), (Headers { { 140, "en" }, { 270, "fr" }, { 400, "de" } }));
    EXPECT_NE(table->cell(12, 2), nullptr);
    EXPECT_EQ(table->cell(13, 0), nullptr);
    EXPECT_EQ(table->cell(1, 1)->text(), "groupes");

    MBHTMLModel::dirty = false;
    press(editor, editor->newLanguageButton);
    EXPECT_TRUE(MBHTMLModel::dirty);
    ASSERT_EQ(languages->rows().size(), 4u);
    const auto& added = languages->rows()[3];
    ASSERT_NE(added.code, nullptr);
    EXPECT_EQ(added.code->text(), "xx");
    EXPECT_TRUE(added.enabled->isDown());
    EXPECT_EQ(added.enabled->caption(), "");
    // Every term starts as itself in the new language.
    EXPECT_EQ(table->cell(10, 3)->text(), "Add to cart");

    // A translation typed into a cell, then the code changed: the rebuilt table keeps it.
    for (int row : { 2, 3 }) {
        table->cell(row, 3)->setStringValue(String("pieza<b>s</b>"), 0, false);
        press(table, table->cell(row, 3));
    }
    added.code->setStringValue(String("es"), 0, false);
    press(languages, added.code);
    EXPECT_EQ(columnHeaders(table).back(), (std::pair<float, std::string> { 530, "es" }));
    EXPECT_EQ(table->cell(3, 3)->text(), "pieza<b>s</b>");

    // Published languages follow the check boxes: only the added one here.
    for (int index : { 0, 1, 2 }) {
        Button* box = languages->rows()[size_t(index)].enabled;
        box->setDown(false, false);
        press(languages, box);
    }
    List* list = model->languages();
    auto* english = static_cast<Dictionary*>(list->objectAtPosNoRetain(0));
    auto* spanish = static_cast<Dictionary*>(list->objectAtPosNoRetain(3));
    EXPECT_EQ(english->objectAsInt("__enabled", 1), 0);
    EXPECT_EQ(spanish->objectAsString("__lang", String()), "es");
    EXPECT_EQ(spanish->objectAsString("element", String()), "pieza<b>s</b>");
    list->release();

    std::string destination = f.home / "out";
    exportAs("Langs", destination);
    ASSERT_TRUE(eventually([&] { return runEnded(root, { dialog->window(), editor->window() }); }, exportRunSeconds));
    EXPECT_FALSE(fs::exists(destination + "/langs/en"));
    std::string pages;
    for (const auto& entry : fs::recursive_directory_iterator(destination + "/langs/es")) {
        if (entry.path().extension() == ".html")
            pages += contentOf(entry.path());
    }
    EXPECT_NE(pages.find("pieza&lt;b&gt;s&lt;/b&gt;"), std::string::npos);
    EXPECT_EQ(pages.find("pieza<b>"), std::string::npos);
}

// Deleting an added language takes it out of the list, the rows and the table's columns.
TEST_F(MBHTMLModelEditControllerTest, DeletingALanguageRemovesItsRowAndColumn)
{
    MBHTMLModel* model = modelWithTwoAddedLanguages();
    MBHTMLModelEditLanguageController* languages = editor->languageEditor();
    ASSERT_EQ(languages->rows().size(), 5u);
    languages->rows()[4].code->setStringValue(String("pt"), 0, false);
    press(languages, languages->rows()[4].code);

    press(languages, languages->rows()[3].remove);
    ASSERT_EQ(languages->rows().size(), 4u);
    EXPECT_EQ(languages->rows()[3].code->text(), "pt");
    EXPECT_EQ(columnHeaders(editor->translateTableEditor()).size(), 4u);
    EXPECT_EQ(columnHeaders(editor->translateTableEditor()).back().second, "pt");
    List* list = model->languages();
    EXPECT_EQ(list->length(), 4);
    list->release();
    model->release();
}

// A code that names one of the gallery's own folders, or the folder of another language once
// folded, is refused in its field, which shows the code the language keeps.
TEST_F(MBHTMLModelEditControllerTest, ACodeThatWouldShareAFolderIsRefusedInTheEditor)
{
    MBHTMLModel* model = modelWithTwoAddedLanguages();
    MBHTMLModelEditLanguageController* languages = editor->languageEditor();
    ASSERT_EQ(languages->rows().size(), 5u);
    // Each added language gets a folder of its own.
    EXPECT_EQ(languages->rows()[3].code->text(), "xx");
    EXPECT_EQ(languages->rows()[4].code->text(), "xx2");
    TextField* code = languages->rows()[4].code;
    for (const char* refused : { "css", "Media", "images", "previews", "smallpreviews", "javascript", "EN", "De", "x.x",
             "XX" }) {
        SCOPED_TRACE(refused);
        code->setStringValue(String(refused), 0, false);
        press(languages, code);
        EXPECT_TRUE(messageShown(root));
        EXPECT_EQ(code->text(), "xx2");
        std::vector<FloatingQuickMessageView*> shown;
        for (View* view : root->subViews()) {
            if (auto* message = dynamic_cast<FloatingQuickMessageView*>(view))
                shown.push_back(message);
        }
        for (FloatingQuickMessageView* message : shown)
            message->close();
    }
    code->setStringValue(String("pt"), 0, false);
    press(languages, code);
    EXPECT_FALSE(messageShown(root));
    EXPECT_EQ(code->text(), "pt");
    List* list = model->languages();
    auto* last = dynamic_cast<Dictionary*>(list->objectAtPosNoRetain(4));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->objectAsString("__lang", String()), "pt");
    list->release();
    model->release();
}

// The format page's sizes and switches go into the model and decide the exported pictures.
TEST_F(MBHTMLModelEditControllerTest, TheFormatPageScalesTheExportedPictures)
{
    ASSERT_NO_FATAL_FAILURE(newModelForATrip());
    MBHTMLModel* model = editor->editedModel();
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(editor->pages()->numberOfTabs(), 6);
    EXPECT_EQ(editor->field("imageScaleWidth")->text(), "640");
    EXPECT_TRUE(editor->toggle("imageScaleOn")->isDown());
    EXPECT_FALSE(editor->toggle("movieScaleOn")->isDown());

    const std::pair<const char*, const char*> edits[] = { { "imageScaleWidth", "32" }, { "imageScaleHeight", "32" },
        { "imageQualityField", "abc" } };
    for (const auto& [key, text] : edits) {
        editor->field(key)->setStringValue(String(text), 0, false);
        press(editor, editor->field(key));
        EXPECT_EQ(model->objectAsString(key, String()), text) << key;
    }
    // Scaled to exactly the pixels given, not within them.
    PopupButton* mode = editor->popup("imageScaleMode");
    EXPECT_EQ(mode->selectionAsString(), "Maximal Width/Height");
    mode->setDoubleValue(1, 0, false);
    press(editor, mode);
    Object* record = model->object("imageScaleMode");
    ASSERT_NE(dynamic_cast<Dictionary*>(record), nullptr);
    EXPECT_EQ(static_cast<Dictionary*>(record)->objectAsInt("index", -1), 1);
    EXPECT_EQ(static_cast<Dictionary*>(record)->objectAsString("string", String()), "Scale Pixels");
    record->release();
    // Convert To follows Scale and Watermark: checked and fixed while either is checked.
    Button* convert = editor->toggle("imageConvertOn");
    EXPECT_FALSE(convert->enabled);
    const std::tuple<const char*, bool, bool, bool> steps[] = { { "imageScaleOn", false, true, true },
        { "imageConvertOn", false, true, false }, { "imageWatermarkOn", true, false, true },
        { "imageWatermarkOn", false, true, true } };
    for (const auto& [key, down, convertEnabled, convertDown] : steps) {
        editor->toggle(key)->setDown(down, false);
        press(editor, editor->toggle(key));
        EXPECT_EQ(convert->enabled, convertEnabled) << key << " " << down;
        EXPECT_EQ(convert->isDown(), convertDown) << key << " " << down;
    }
    EXPECT_EQ(model->objectAsInt("imageConvertOn", 0), 1);
    editor->toggle("imageScaleOn")->setDown(true, false);
    press(editor, editor->toggle("imageScaleOn"));
    editor->toggle("movieWriteSoundChannel")->setDown(false, false);
    press(editor, editor->toggle("movieWriteSoundChannel"));
    EXPECT_EQ(model->objectAsInt("movieWriteSoundChannel", 1), 0);

    std::string destination = f.home / "out";
    exportAs("Scaled", destination);
    ASSERT_TRUE(eventually([&] { return runEnded(root, { dialog->window(), editor->window() }); }, exportRunSeconds));
    std::set<std::string> sizes;
    for (const auto& entry : fs::recursive_directory_iterator(destination + "/scaled")) {
        std::string extension = entry.path().extension();
        if (extension != ".jpg" && extension != ".png")
            continue;
        std::string size = f.home / "size.txt";
        ASSERT_EQ(runCapturing({ "identify", "-format", "%wx%h", entry.path() }, size), 0);
        sizes.insert(contentOf(size));
    }
    EXPECT_TRUE(sizes.count("32x32")) << "no picture scaled to 32 x 32";

    // Another model shows its own choice, and the default where it has none.
    auto* other = new MBHTMLModel;
    other->retain();
    editor->showFor(other, root, nullptr);
    EXPECT_EQ(mode->selectionAsString(), "Maximal Width/Height");
    EXPECT_EQ(editor->field("imageScaleWidth")->text(), "640");
    other->release();
}

// A model whose preview size is gone (a models file's value that was no number is dropped as
// it is read) gets one size everywhere: the previews and the style sheet's column agree on it,
// the editor shows it, and an edit of another field keeps it.
TEST_F(MBHTMLModelEditControllerTest, AModelWithoutAPreviewSizeHasOneDefaultForPicturesPagesAndEditor)
{
    ASSERT_NO_FATAL_FAILURE(newModelForATrip());
    MBHTMLModel* model = editor->editedModel();
    ASSERT_NE(model, nullptr);
    model->setObject("previewImageWidth", new List);
    model->setObject("previewImageHeight", new Dictionary);
    GalleryModelBounds::bound(model);
    ASSERT_FALSE(model->keyExists("previewImageWidth"));
    editor->showFor(model, root, dialog.get());
    const std::pair<const char*, const char*> shown[] = { { "previewImageWidth", "160" },
        { "previewImageHeight", "120" } };
    for (const auto& [key, text] : shown)
        EXPECT_EQ(editor->field(key)->text().asCString(), text) << key;

    exportAs("Bare", f.home / "out");
    ASSERT_TRUE(eventually([&] { return runEnded(root, { dialog->window(), editor->window() }); }, exportRunSeconds));
    std::string gallery = f.home / "out/bare";
    EXPECT_NE(contentOf(gallery + "/css/standard.css").find("--qf-column: 160px;"), std::string::npos);
    int previews = 0;
    for (const auto& entry : fs::directory_iterator(gallery + "/previews")) {
        std::string size = f.home / "size.txt";
        ASSERT_EQ(runCapturing({ "identify", "-format", "%wx%h", entry.path() }, size), 0);
        EXPECT_EQ(contentOf(size), "160x120") << entry.path();
        ++previews;
    }
    EXPECT_EQ(previews, 1);

    // An edit of another field writes the sizes the editor showed.
    editor->field("modelName")->setStringValue(String("Edited"), 0, false);
    press(editor, editor->field("modelName"));
    for (const auto& [key, text] : shown)
        EXPECT_EQ(model->objectAsString(key, String()).asCString(), text) << key;
}
