#include "WebExportTestSupport.h"

#include "core/Integer.h"
#include "media/FreeImageTestSupport.h"
#include "platform/linux/MenuItem.h"
#include "ui/Button.h"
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
#include <gtest/gtest.h>

using namespace orvel;

namespace fs = std::filesystem;

namespace {

// The browser window's selections, as a test sets them.
class Selections : public GallerySources {
public:
    // The pointer is kept without a reference. It comes from the fixture's f, which is declared
    // before the sources and therefore outlives them.
    explicit Selections(MediaBrowserLibrary* library)
        : library(library)
    {
    }
    MediaBrowserLibrary* currentCatalogue() override
    {
        // The caller gets a reference of its own and has to release it; groups and files are
        // handed out without one.
        library->retain();
        return library;
    }
    std::vector<MediaBrowserGroup*> selectedGroups() override { return groups; }
    std::vector<MediaBrowserFile*> gridFiles(bool selectedOnly) override { return selectedOnly ? selected : shown; }

    MediaBrowserLibrary* library;
    std::vector<MediaBrowserGroup*> groups;
    std::vector<MediaBrowserFile*> shown;
    std::vector<MediaBrowserFile*> selected;
};

class MBHTMLModelExportControllerTest : public testing::Test {
protected:
    void SetUp() override
    {
        images.start();
        MBHTMLModel::init();
        root = new RootView;
        // Balanced by the release in TearDown, which comes after the editor's window is unlinked
        // and the dialog destroyed, since both may still be in this view.
        root->retain();
        root->setFrame({ 0, 0, 1000, 700 });
        dialog = std::make_unique<MBHTMLModelExportController>(&sources);
    }
    void TearDown() override
    {
        // New Model opens the shared editor in this root view.
        MBHTMLModelEditController::sharedController()->hide();
        MBHTMLModelEditController::sharedController()->window()->unlink();
        dialog.reset();
        root->release();
        // The flag is static and would otherwise carry over into the next test.
        MBHTMLModel::dirty = false;
        MBHTMLModel::cleanup();
    }

    int quickMessages() const
    {
        int count = 0;
        // Each view adds 0 or 1. Hidden messages count too, as long as they are still in the root,
        // so tests compare running totals.
        for (View* view : root->subViews())
            count += dynamic_cast<FloatingQuickMessageView*>(view) != nullptr;
        return count;
    }

    FreeImageServerFixture images;
    WebExportFixture f;
    Selections sources { f.library };
    RootView* root { nullptr };
    std::unique_ptr<MBHTMLModelExportController> dialog;
};

} // namespace

TEST_F(MBHTMLModelExportControllerTest, TheMenuCommandShowsTheDialogWithItsModels)
{
    MenuItem item(MBHTMLModelExportController::exportMenuID, String("Export HTML..."), false, 0, 0, orvel_LanguageAny);
    // Disabled by hand, so that only the dialog's update can have enabled it again.
    item.enabled = false;
    dialog->updateMenuItem(&item);
    EXPECT_TRUE(item.enabled);
    // A command that is not the dialog's own is answered with false.
    EXPECT_FALSE(dialog->handleMenuMessage(-115, root));
    EXPECT_TRUE(dialog->handleMenuMessage(MBHTMLModelExportController::exportMenuID, root));
    EXPECT_EQ(dialog->window()->rootView(), root);
    EXPECT_TRUE(dialog->window()->isVisible());
    ASSERT_GT(dialog->nObjects(nullptr), 0);
    EXPECT_EQ(dialog->galleryName->text(), tableText(407));
    // Nothing selected: neither Edit nor Export.
    EXPECT_FALSE(dialog->exportButton->enabled.load());
}

TEST_F(MBHTMLModelExportControllerTest, ModelsAreMadeReorderedRenamedAndDeleted)
{
    dialog->show(root);
    int before = dialog->nObjects(nullptr);
    MBHTMLModel::dirty = false;
    ControlMessage press(ControlValueChanged, dialog->newModelButton);
    dialog->handle(&press);
    ASSERT_EQ(dialog->nObjects(nullptr), before + 1);
    EXPECT_TRUE(MBHTMLModel::dirty);
    int selected = -1;
    // Fills its argument. Positions count from 0, so the new model at the end has the number of
    // models there were before.
    dialog->modelList()->selection(selected);
    EXPECT_EQ(selected, before);
    EXPECT_TRUE(dialog->exportButton->enabled.load());

    Object* made = dialog->object(nullptr, before);
    dialog->renameObject(nullptr, made, String(""));
    // The fallback "x" tells an empty name that was stored from a name that is missing.
    EXPECT_EQ(static_cast<Dictionary*>(made)->objectAsString("modelName", String("x")), "");
    dialog->renameObject(nullptr, made, String("Mine"));

    // A drop that leaves one model twice gives the second place an independent copy.
    Object* first = dialog->object(nullptr, 0);
    // The list is replaced as a whole by these three entries, and models not named here drop out.
    dialog->objectsReplacedBy(dialog->modelList(), { made, first, made });
    ASSERT_EQ(dialog->nObjects(nullptr), 3);
    Object* copy = dialog->object(nullptr, 2);
    EXPECT_NE(copy, made);
    EXPECT_EQ(static_cast<Dictionary*>(copy)->objectAsString("modelName", String()), "Mine");
    static_cast<Dictionary*>(copy)->setObject("modelName", new String("Copy"));
    EXPECT_EQ(static_cast<Dictionary*>(made)->objectAsString("modelName", String()), "Mine");

    dialog->modelList()->setMultiSelection(std::set<int> { 0, 2 });
    dialog->objectsDeleteSelection(dialog->modelList(), nullptr);
    ASSERT_EQ(dialog->nObjects(nullptr), 1);
    Object* left = dialog->object(nullptr, 0);
    EXPECT_EQ(left, first);
    // One release for each call of object(). left and first are the same model fetched twice, so
    // it is rightly released twice.
    for (Object* held : { made, first, copy, left })
        held->release();
}

// What Export checks, by source: an empty choice says what is missing and exports nothing.
TEST_F(MBHTMLModelExportControllerTest, ExportNeedsSomethingToPublish)
{
    dialog->show(root);
    EXPECT_FALSE(dialog->checkCanExportNow()); // no model selected
    dialog->modelList()->setSelection(0);

    MediaBrowserFile* photo = f.item(1, 2, f.home / "photo.png");
    MediaBrowserGroup* trip = f.group("Trip", { photo });
    // The root group alone does not count as a choice. The total of one message also shows that
    // the first check, without a model, put up none.
    sources.groups = { f.library->rootGroup() };
    EXPECT_FALSE(dialog->checkCanExportNow());
    EXPECT_EQ(quickMessages(), 1);
    sources.groups = { trip };
    EXPECT_TRUE(dialog->checkCanExportNow());

    // From here on the selected clips count; the group "Trip" is still selected but no longer
    // helps.
    dialog->exportSelectedClips->setDown(true, false);
    EXPECT_FALSE(dialog->checkCanExportNow());
    EXPECT_EQ(quickMessages(), 2);
    sources.selected = { photo };
    EXPECT_TRUE(dialog->checkCanExportNow());

    dialog->exportCompleteCatalog->setDown(true, false);
    EXPECT_TRUE(dialog->checkCanExportNow());
}

// The whole road: choose the catalogue, name the gallery, answer the folder panel; the run
// writes the gallery there.
TEST_F(MBHTMLModelExportControllerTest, ExportWritesTheGalleryIntoTheChosenFolder)
{
    std::string photo = f.home / "photo.png";
    ASSERT_TRUE(runTool({ "convert", "-size", "64x48", "gradient:", photo }));
    f.group("Trip", { f.item(1, 2, photo) });
    dialog->show(root);
    dialog->modelList()->setSelection(0);
    dialog->exportCompleteCatalog->setDown(true, false);
    dialog->galleryName->setStringValue(String("Holiday"), 0, false);
    std::string destination = f.home / "out";
    fs::create_directories(destination);

    dialog->exportInto(String(destination.c_str()));
    // The run's progress window is hidden when it has ended.
    auto runWindow = [&]() -> View* {
        // Searched again at each poll. Quick messages are left out by type, because they have to
        // be told apart from the run's window.
        for (View* view : root->subViews()) {
            if (view != dialog->window() && dynamic_cast<FloatingMessageView*>(view)
                && !dynamic_cast<FloatingQuickMessageView*>(view))
                return view;
        }
        return nullptr;
    };
    // Before the run's window exists the condition is false, so the wait cannot end too early. The
    // ASSERT keeps the file checks from running on an unfinished gallery.
    ASSERT_TRUE(eventually([&] { return runWindow() && !runWindow()->isVisible(); }, exportRunSeconds));
    // The gallery gets a folder of its own in the destination, named in lower case: "Holiday"
    // becomes "holiday".
    EXPECT_TRUE(fs::exists(destination + "/holiday/index.html"));
    EXPECT_TRUE(fs::exists(destination + "/holiday/css/standard.css"));
    EXPECT_TRUE(fs::exists(destination + "/holiday/previews/photo.png"));
}
