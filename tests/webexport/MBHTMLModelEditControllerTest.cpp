#include "WebExportTestSupport.h"

#include "media/FreeImageTestSupport.h"
#include "ui/Button.h"
#include "ui/Caption.h"
#include "ui/ColumnListView.h"
#include "ui/ControlMessage.h"
#include "ui/FloatingMessageView.h"
#include "ui/FloatingQuickMessageView.h"
#include "ui/RootView.h"
#include "ui/TextField.h"
#include "webexport/GallerySources.h"
#include "webexport/MBHTMLModelEditController.h"
#include "webexport/MBHTMLModelExportController.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace orvel;

namespace fs = std::filesystem;

namespace {

class WholeCatalogue : public GallerySources {
public:
    explicit WholeCatalogue(MediaBrowserLibrary* library)
        : library(library)
    {
    }
    MediaBrowserLibrary* currentCatalogue() override
    {
        library->retain();
        return library;
    }
    std::vector<MediaBrowserGroup*> selectedGroups() override { return {}; }
    std::vector<MediaBrowserFile*> gridFiles(bool) override { return {}; }
    MediaBrowserLibrary* library;
};

void press(MessageHandler* handler, Control* control)
{
    ControlMessage report(ControlValueChanged, control);
    handler->handle(&report);
}

class MBHTMLModelEditControllerTest : public testing::Test {
protected:
    void SetUp() override
    {
        images.start();
        MBHTMLModel::init();
        root = new RootView;
        root->retain();
        root->setFrame({ 0, 0, 1200, 800 });
        editor = MBHTMLModelEditController::sharedController();
    }
    void TearDown() override
    {
        editor->hide();
        editor->window()->unlink();
        dialog.reset();
        root->release();
        MBHTMLModel::dirty = false;
        MBHTMLModel::cleanup();
    }

    FreeImageServerFixture images;
    WebExportFixture f;
    WholeCatalogue sources { f.library };
    RootView* root { nullptr };
    MBHTMLModelEditController* editor { nullptr };
    std::unique_ptr<MBHTMLModelExportController> dialog;
};

std::string contentOf(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

// The road: a new model from the export dialog, a field changed in the editor, and an
// export with it.
TEST_F(MBHTMLModelEditControllerTest, ANewModelChangedInTheEditorIsExportedWithTheChange)
{
    std::string photo = f.home / "photo.png";
    ASSERT_TRUE(runTool({ "convert", "-size", "64x48", "gradient:", photo }));
    f.group("Trip", { f.item(1, 2, photo) });
    dialog = std::make_unique<MBHTMLModelExportController>(&sources);
    dialog->show(root);
    press(dialog.get(), dialog->newModelButton);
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

    dialog->exportCompleteCatalog->setDown(true, false);
    dialog->galleryName->setStringValue(String("Holiday"), 0, false);
    std::string destination = f.home / "out";
    fs::create_directories(destination);
    dialog->exportInto(String(destination.c_str()));
    auto runWindow = [&]() -> View* {
        for (View* view : root->subViews()) {
            if (view != dialog->window() && view != editor->window() && dynamic_cast<FloatingMessageView*>(view)
                && !dynamic_cast<FloatingQuickMessageView*>(view))
                return view;
        }
        return nullptr;
    };
    ASSERT_TRUE(eventually([&] { return runWindow() && !runWindow()->isVisible(); }));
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
