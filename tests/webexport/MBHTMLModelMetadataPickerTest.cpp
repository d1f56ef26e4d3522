#include "GalleryChecks.h"
#include "ModelEditorTestSupport.h"

#include "browser/panes/MBTempMetadataLayoutDesc.h"
#include "media/FreeImageTestSupport.h"
#include "metadata/MetadataFieldID.h"
#include "platform/linux/ApplicationService.h"
#include "platform/linux/Event.h"
#include "platform/linux/Window.h"
#include "render/GLTestSupport.h"
#include "ui/ListTestSupport.h"
#include "ui/Button.h"
#include "ui/ControlMessage.h"
#include "ui/FloatingMessageView.h"
#include "ui/FloatingQuickMessageView.h"
#include "ui/ListView.h"
#include "ui/PopupButton.h"
#include "ui/RootView.h"
#include "ui/TabView.h"
#include "ui/TextField.h"
#include "webexport/GallerySources.h"
#include "webexport/MBHTMLModelEditController.h"
#include "webexport/MBHTMLModelExportController.h"
#include "webexport/MBHTMLModelMetadataPicker.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>

using namespace orvel;
using orvel::gallery::contentOf;

namespace fs = std::filesystem;

namespace {

constexpr int rowHeight = 20;
const char* const codecMark = "codec-of-the-trip";

std::vector<int> idsOf(List& fields) { return MetadataFieldLists::fieldIDsOf(fields); }

std::vector<int> storedIDs(MBHTMLModel* model, const char* key)
{
    std::vector<int> ids;
    Object* stored = model->object(key);
    if (auto* list = dynamic_cast<List*>(stored)) {
        for (int i = 0; i < list->length(); ++i)
            if (auto* id = dynamic_cast<Integer*>(list->objectAtPosNoRetain(i)))
                ids.push_back(int(id->value()));
    }
    if (stored)
        stored->release();
    return ids;
}

std::vector<int> without(std::vector<int> ids, std::initializer_list<int> removed)
{
    for (int id : removed)
        ids.erase(std::remove(ids.begin(), ids.end(), id), ids.end());
    return ids;
}

// The editor of a new model made in the export dialog, shown in a real window so that drags go
// through the window's own drag and drop; the current catalogue has one picture and a user field.
class MBHTMLModelMetadataPickerTest : public testing::Test {
protected:
    void SetUp() override
    {
        ORVEL_REQUIRE_GL();
        images.start();
        MBHTMLModel::init();
        std::string photo = f.home / "photo.png";
        ASSERT_TRUE(runTool({ "convert", "-size", "64x48", "gradient:", photo }));
        MediaBrowserFile* picture = f.item(1, 2, photo);
        picture->setVideoCodec(codecMark);
        f.group("Trip", { picture });
        f.library->registerUserMetadataField(String("Client"), true, false);
        client = f.library->userFieldIDs().front();
        f.library->setLoadState(LibraryLoaded);
        MediaBrowserLibrary::setCurrentLibrary(f.library);
        catalogueFields = MetadataFieldLists::catalogueFields(f.library);

        window = new Window;
        window->init({ 50, 50, 1250, 850 }, "editor", WindowTypeNormal, false, 0, 0);
        root = window->rootView();
        root->setFrame({ 0, 0, 1200, 800 });
        root->renderThreadSpendTime();
        dialog = std::make_unique<MBHTMLModelExportController>(&sources);
        dialog->show(root);
        press(dialog.get(), dialog->newModelButton);
        editor = MBHTMLModelEditController::sharedController();
        model = editor->editedModel();
        ASSERT_NE(model, nullptr);
        clips = editor->clipMetadataPicking.picker;
        media = editor->mediaMetadataPicking.picker;
        showMetadataPage();
        MBHTMLModel::dirty = false;
    }
    void TearDown() override
    {
        if (!window)
            return;
        root->finishDrag(true, nullptr, nullptr);
        root->finishAnyAbortingDrag();
        editor->hide();
        editor->window()->unlink();
        dialog.reset();
        window->die();
        Window::mainThreadPeriodical();
        MediaBrowserLibrary::setCurrentLibrary(nullptr);
        MBHTMLModel::dirty = false;
        MBHTMLModel::cleanup();
    }

    void showMetadataPage()
    {
        TabView* pages = editor->pages();
        View* pane = editor->clipMetadataPane;
        for (int index = 0; index < pages->numberOfTabs(); ++index) {
            View* page = pages->contentView(index);
            bool found = page == pane->superView();
            page->release();
            if (found) {
                pages->setCurrentTab(index, true, false);
                return;
            }
        }
        FAIL() << "no Metadata page";
    }

    // The window point of a list's row; rows past the last one lie below it, over its scroll view.
    static void rowPoint(ListView* list, int row, int& x, int& y)
    {
        Rectangle abs = list->superView()->absRect();
        x = int(abs.left) + 40;
        y = int(abs.top) + row * rowHeight + rowHeight / 2;
    }

    // Presses on a row, drags it over a row of `to` and lets it go there.
    void dragRow(ListView* from, int row, ListView* to, int targetRow)
    {
        int x = 0;
        int y = 0;
        rowPoint(from, row, x, y);
        orvel::test::startListDrag(from, x, y);
        ASSERT_TRUE(root->dragInProgress());
        rowPoint(to, targetRow, x, y);
        ASSERT_TRUE(window->dragUpdate(x, y)) << "the list takes the field";
        EXPECT_FALSE(window->dragRelease(x, y));
    }

    // The next main tick, where the picker writes the model.
    static void tick() { ApplicationService::mainThreadSpendTime(); }

    FreeImageServerFixture images;
    WebExportFixture f;
    WholeCatalogue sources { f.library };
    int client { 0 };
    std::vector<int> catalogueFields;
    Window* window { nullptr };
    RootView* root { nullptr };
    std::unique_ptr<MBHTMLModelExportController> dialog;
    MBHTMLModelEditController* editor { nullptr };
    MBHTMLModel* model { nullptr };
    MBHTMLModelMetadataPicker* clips { nullptr };
    MBHTMLModelMetadataPicker* media { nullptr };
};

} // namespace

// Fields dragged over, reordered and dragged back: the model's list follows on the next tick,
// and the available list is always the catalogue's other fields in the catalogue's order.
TEST_F(MBHTMLModelMetadataPickerTest, DraggedFieldsBecomeTheModelsOrderedChoice)
{
    ASSERT_GE(catalogueFields.size(), 4u);
    EXPECT_FALSE(model->keyExists("clipMetadataList"));
    EXPECT_TRUE(idsOf(clips->chosenFields).empty());
    EXPECT_EQ(idsOf(clips->availableFields), catalogueFields);

    // Over: appended below the last chosen field; written at the tick, not during the drag.
    const int first = catalogueFields[2];
    dragRow(clips->availableList, 2, clips->chosenList, 0);
    EXPECT_FALSE(model->keyExists("clipMetadataList"));
    EXPECT_TRUE(clips->writeBackPending());
    tick();
    EXPECT_FALSE(clips->writeBackPending());
    EXPECT_EQ(storedIDs(model, "clipMetadataList"), std::vector<int> { first });
    EXPECT_TRUE(MBHTMLModel::dirty);
    EXPECT_EQ(idsOf(clips->availableFields), without(catalogueFields, { first }));

    const int second = catalogueFields[0];
    dragRow(clips->availableList, 0, clips->chosenList, 1);
    tick();
    EXPECT_EQ(storedIDs(model, "clipMetadataList"), (std::vector<int> { first, second }));

    // Reordered inside the chosen list.
    dragRow(clips->chosenList, 1, clips->chosenList, 0);
    tick();
    EXPECT_EQ(storedIDs(model, "clipMetadataList"), (std::vector<int> { second, first }));

    // Back: the field leaves the choice and returns at its place in the catalogue's order.
    dragRow(clips->chosenList, 1, clips->availableList, 0);
    EXPECT_EQ(idsOf(clips->availableFields), without(catalogueFields, { second })) << "in order at the drop";
    tick();
    EXPECT_EQ(storedIDs(model, "clipMetadataList"), std::vector<int> { second });
    EXPECT_EQ(idsOf(clips->availableFields), without(catalogueFields, { second }));

    // Deleting in the available list lasts until the rebuild.
    clips->availableList->setMultiSelection(std::set<int> { 0, 1 });
    clips->objectsDeleteSelection(clips->availableList, nullptr);
    EXPECT_EQ(clips->availableFields.length(), int(catalogueFields.size()) - 3);
    tick();
    EXPECT_EQ(idsOf(clips->availableFields), without(catalogueFields, { second }));

    // The media pages' choice is apart.
    EXPECT_FALSE(model->keyExists("mediaMetadataList"));
    EXPECT_EQ(idsOf(media->availableFields), catalogueFields);

    // A drop still waiting for its tick when another model is shown belongs to the first one.
    dragRow(clips->availableList, 0, clips->chosenList, 1);
    auto* other = new MBHTMLModel;
    other->retain();
    editor->showFor(other, root, dialog.get());
    EXPECT_EQ(storedIDs(model, "clipMetadataList").size(), 2u);
    tick();
    EXPECT_FALSE(other->keyExists("clipMetadataList"));
    EXPECT_TRUE(idsOf(clips->chosenFields).empty());
    editor->showFor(model, root, dialog.get());
    other->release();
}

TEST_F(MBHTMLModelMetadataPickerTest, AddAllRemoveAllAndTheModePopup)
{
    const MBHTMLModelEditController::MetadataPicking& picking = editor->mediaMetadataPicking;
    EXPECT_TRUE(editor->clipMetadataPane->isVisible());
    EXPECT_FALSE(editor->mediaMetadataPane->isVisible());
    PopupButton* mode = editor->popup("metadataModeDisplay");
    ASSERT_NE(mode, nullptr);
    mode->setDoubleValue(1, 0, false);
    press(editor, mode);
    EXPECT_FALSE(editor->clipMetadataPane->isVisible());
    EXPECT_TRUE(editor->mediaMetadataPane->isVisible());

    press(editor, picking.addAll);
    EXPECT_EQ(storedIDs(model, "mediaMetadataList"), catalogueFields);
    EXPECT_TRUE(idsOf(media->availableFields).empty());
    EXPECT_TRUE(MBHTMLModel::dirty);
    press(editor, picking.removeAll);
    EXPECT_TRUE(model->keyExists("mediaMetadataList"));
    EXPECT_TRUE(storedIDs(model, "mediaMetadataList").empty());
    EXPECT_EQ(idsOf(media->availableFields), catalogueFields);
    EXPECT_FALSE(model->keyExists("clipMetadataList"));

    // Another model shown: the mode comes back to the clip pages.
    auto* other = new MBHTMLModel;
    other->retain();
    editor->showFor(other, root, dialog.get());
    EXPECT_TRUE(editor->clipMetadataPane->isVisible());
    EXPECT_FALSE(editor->mediaMetadataPane->isVisible());
    editor->showFor(model, root, dialog.get());
    other->release();
}

// Each chosen field is named after the catalogue's name and its group; a stored id that the
// catalogue lacks stays chosen, and the catalogue's user fields follow a change.
TEST_F(MBHTMLModelMetadataPickerTest, ChosenFieldsAreNamedByGroupAndFollowTheCatalogue)
{
    const int unknownGroup = metadataFieldID(9, 1);
    const int iptc = metadataFieldID(MetadataGroup_IPTC, 0x0205);
    auto* stored = new List;
    for (int id : { client, iptc, unknownGroup, StaticMetadata_Name })
        stored->add(new Integer(id));
    model->setObject("clipMetadataList", stored);
    clips->buildLists();
    ASSERT_EQ(clips->chosenFields.length(), 4);
    struct Case {
        int row;
        std::string suffix;
    };
    for (const Case& c : { Case { 0, "Client (User Metadata)" }, Case { 1, " (IPTC)" }, Case { 2, " ()" },
             Case { 3, " (File Info)" } }) {
        Object* item = clips->chosenFields.objectAtPos(c.row);
        std::string name = static_cast<MBTempMetadataLayoutDesc*>(item)->name.asCString();
        item->release();
        EXPECT_TRUE(name.size() >= c.suffix.size() && name.compare(name.size() - c.suffix.size(), c.suffix.size(), c.suffix) == 0)
            << c.row << ": " << name;
    }
    EXPECT_EQ(idsOf(clips->availableFields), without(catalogueFields, { client, StaticMetadata_Name }));

    // A new user field reaches the shown editor's pickers.
    f.library->registerUserMetadataField(String("Place"), true, false);
    editor->metadataFieldsChanged();
    EXPECT_EQ(idsOf(media->availableFields), MetadataFieldLists::catalogueFields(f.library));
    EXPECT_EQ(idsOf(clips->chosenFields), (std::vector<int> { client, iptc, unknownGroup, StaticMetadata_Name }));
}

// The road of the issue: fields chosen in the picker are the ones the exported pages show.
TEST_F(MBHTMLModelMetadataPickerTest, AnExportShowsThePickedFields)
{
    auto codecRow = std::find(catalogueFields.begin(), catalogueFields.end(), StaticMetadata_Codec);
    ASSERT_NE(codecRow, catalogueFields.end());
    int row = int(codecRow - catalogueFields.begin());
    dragRow(clips->availableList, row, clips->chosenList, 0);
    PopupButton* mode = editor->popup("metadataModeDisplay");
    ASSERT_NE(mode, nullptr);
    mode->setDoubleValue(1, 0, false);
    press(editor, mode);
    dragRow(media->availableList, row, media->chosenList, 0);
    tick();
    EXPECT_EQ(storedIDs(model, "clipMetadataList"), std::vector<int> { StaticMetadata_Codec });
    EXPECT_EQ(storedIDs(model, "mediaMetadataList"), std::vector<int> { StaticMetadata_Codec });

    std::string destination = f.home / "out";
    fs::create_directories(destination);
    dialog->exportCompleteCatalog->setDown(true, false);
    dialog->galleryName->setStringValue(String("Trip"), 0, false);
    dialog->exportInto(String(destination.c_str()));
    ASSERT_TRUE(eventually([&] { return runEnded(root, { dialog->window(), editor->window() }); }, exportRunSeconds));
    std::string clipPages;
    std::string mediaPages;
    for (const auto& entry : fs::recursive_directory_iterator(destination)) {
        std::string name = entry.path().filename().string();
        if (entry.path().extension() == ".html")
            (name.rfind("clip_", 0) == 0 ? mediaPages : clipPages) += contentOf(entry.path());
    }
    EXPECT_NE(clipPages.find(codecMark), std::string::npos) << clipPages;
    EXPECT_NE(mediaPages.find(codecMark), std::string::npos) << mediaPages;
}
