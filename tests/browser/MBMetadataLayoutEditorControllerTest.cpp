/*
 * Drives the metadata layout editor page against two in-memory catalogues and checks which
 * catalogue, layout and field ids an edit ends up in. Drops onto the page's lists go straight into
 * objectsDropped, and button clicks arrive as control messages carrying a tag. A drop is only
 * marked as pending, and mainThreadSpendTime writes it back, so the tests step that tick by hand.
 * The fixture makes the first catalogue current, and each test builds the editor itself once its
 * starting layouts are in place.
 */
#include "browser/panes/MBMetadataLayoutEditorController.h"
#include "browser/panes/MBPaneHost.h"
#include "browser/panes/MBTempMetadataLayoutDesc.h"
#include "catalog/CatalogTestSupport.h"
#include "core/MenuMessage.h"
#include "media/MediaServer.h"
#include "metadata/MetadataFieldID.h"
#include "ui/Button.h"
#include "ui/ControlMessage.h"
#include "ui/ListView.h"
#include "ui/PopupButton.h"
#include "ui/PullDownMenu.h"
#include "ui/RootView.h"
#include "ui/SplitView.h"
#include "ui/TextField.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace orvel;

namespace {

std::string text(const String& s) { return s.asCString(); }

// Turns each notice into a word that tests can compare: (false, false) is logged as "keep" and
// (true, true) as "reset+fields".
class LayoutHost : public MBPaneHost {
public:
    void customLayoutsChanged(bool resetChoice, bool fields) override
    {
        calls.push_back(std::string(resetChoice ? "reset" : "keep") + (fields ? "+fields" : ""));
    }
    std::vector<std::string> calls;
};

class LayoutEditorTest : public testing::Test {
protected:
    void SetUp() override
    {
        MediaServer::cleanup();
        first = listed("First", "Client");
        second = listed("Second", "Other");
        // The same name under another id in the second catalogue.
        second->registerUserMetadataField(String("Client"), true, false);
        MediaBrowserLibrary::setCurrentLibrary(first);
        // The first catalogue has just this one user field, so front() is the id of "Client".
        client = first->userFieldIDs().front();
        window = new RootView;
        window->retain();
        window->setFrame({ 0, 0, 800, 600 });
        page = new View;
        page->setFrame({ 0, 0, 700, 500 });
        page->link(window);
    }
    void TearDown() override
    {
        // The editor works on a page linked into the window, so it goes before the window is
        // released. Deleting is harmless when a test made no editor, as the pointer is then null.
        delete editor;
        window->release();
        // The catalogues are released after this call, so the fixture's pointers are still valid
        // while the library list is taken down.
        MediaBrowserLibrary::terminateAll();
        first->release();
        second->release();
    }

    static MediaBrowserLibrary* listed(const char* name, const char* field)
    {
        MediaBrowserLibrary* catalogue = newCatalogue(name);
        catalogue->setLoadState(LibraryLoaded);
        MediaBrowserLibrary::addLibrary(catalogue);
        catalogue->registerUserMetadataField(String(field), true, false);
        return catalogue;
    }
    // Called by the tests rather than by SetUp, because the editor takes the current catalogue and
    // its layouts when it is built.
    void makeEditor() { editor = new MBMetadataLayoutEditorController(&host, page); }
    // Stands in for a pressed button: the tag alone selects the action. The control lives on the
    // stack, so the message must be fully handled before this returns.
    void click(int tag)
    {
        Control control;
        control.setTag(tag);
        ControlMessage message(ControlValueChanged, &control);
        editor->handle(&message);
    }
    // Reads the ids in list order. objectAtPos hands out a reference, which is given back on each
    // pass.
    std::vector<int> idsOf(List& fields)
    {
        std::vector<int> ids;
        for (int i = 0; i < fields.length(); ++i) {
            Object* item = fields.objectAtPos(i);
            ids.push_back(static_cast<MBTempMetadataLayoutDesc*>(item)->metadataID);
            item->release();
        }
        return ids;
    }
    // On a match the item is returned with its reference still held, so the caller must release it
    // or pass it to drop. Items passed over are released here, and null means the id is not in the
    // list.
    Object* availableItem(int id)
    {
        for (int i = 0; i < editor->availableFields.length(); ++i) {
            Object* item = editor->availableFields.objectAtPos(i);
            if (static_cast<MBTempMetadataLayoutDesc*>(item)->metadataID == id)
                return item;
            item->release();
        }
        return nullptr;
    }
    // Takes over the caller's reference to the item, which must not be null. The item is not
    // removed from the list it came from; a test that needs this calls objectsReplacedBy.
    void drop(ListView* list, Object* item)
    {
        editor->objectsDropped(list, 0, { item }, 0, nullptr);
        item->release();
    }

    MediaBrowserLibrary* first { nullptr };
    MediaBrowserLibrary* second { nullptr };
    int client { 0 };
    RootView* window { nullptr };
    View* page { nullptr };
    LayoutHost host;
    MBMetadataLayoutEditorController* editor { nullptr };
};

TEST_F(LayoutEditorTest, LayoutsAreAddedFilledRenamedAndRemoved)
{
    makeEditor();
    EXPECT_FALSE(editor->splitView->isVisible());
    click(MBMetadataLayoutEditorController::addTag);
    ASSERT_EQ(first->customLayouts().size(), 1u);
    EXPECT_EQ(text(first->customLayouts()[0].name), "Untitled");
    EXPECT_TRUE(editor->splitView->isVisible());
    // A new layout holds no fields yet, so the notice comes without "+fields".
    EXPECT_EQ(host.calls.back(), "keep");
    EXPECT_TRUE(idsOf(editor->layoutFields).empty());
    ASSERT_EQ(idsOf(editor->availableFields).front(), StaticMetadata_Name);
    Object* clientItem = availableItem(client);
    ASSERT_NE(clientItem, nullptr);
    EXPECT_EQ(text(clientItem->asString()), "Client (User Metadata)");
    clientItem->release();

    // Dragged onto the empty layout list: written back at the next tick.
    drop(editor->layoutList, availableItem(StaticMetadata_Width));
    EXPECT_TRUE(editor->writeBackPending());
    editor->mainThreadSpendTime();
    EXPECT_FALSE(editor->writeBackPending());
    EXPECT_EQ(first->customLayouts()[0].metadata, std::vector<int> { StaticMetadata_Width });
    // A field is in one of the two lists at a time, so using Width takes it out of the available
    // ones.
    EXPECT_EQ(availableItem(StaticMetadata_Width), nullptr);
    EXPECT_TRUE(first->isDirty());
    EXPECT_EQ(host.calls.back(), "keep+fields");

    // Back onto the available list: at its place in the catalogue's order.
    Object* width = editor->layoutFields.objectAtPos(0);
    // Plays the other half of the drag, where the source list reports what it has left. The
    // reference to width was taken before this, so the item outlives its row until drop releases
    // it.
    editor->objectsReplacedBy(editor->layoutList, { });
    drop(editor->availableList, width);
    std::vector<int> available = idsOf(editor->availableFields);
    // Name, Type, Codec, FPS, File Path, then Width.
    EXPECT_EQ(available[5], StaticMetadata_Width);
    editor->mainThreadSpendTime();
    EXPECT_TRUE(first->customLayouts()[0].metadata.empty());

    // Unlike a drop, a new name reaches the catalogue at once, with no tick in between. The
    // add-all and remove-all buttons below do the same.
    editor->layoutNameField->setStringValue(String("Mine"), 0, true);
    EXPECT_EQ(text(first->customLayouts()[0].name), "Mine");
    click(MBMetadataLayoutEditorController::addAllTag);
    EXPECT_EQ(first->customLayouts()[0].metadata.size(), idsOf(editor->layoutFields).size());
    EXPECT_TRUE(idsOf(editor->availableFields).empty());
    click(MBMetadataLayoutEditorController::removeAllTag);
    EXPECT_TRUE(first->customLayouts()[0].metadata.empty());
    // Removing the last layout leaves nothing to edit, so the host is told to reset its choice and
    // the split view hides.
    click(MBMetadataLayoutEditorController::removeTag);
    EXPECT_TRUE(first->customLayouts().empty());
    EXPECT_EQ(host.calls.back(), "reset+fields");
    EXPECT_FALSE(editor->splitView->isVisible());
}

TEST_F(LayoutEditorTest, WriteBacksGoOnlyToTheCatalogueTheLayoutsCameFrom)
{
    // Set before the editor exists, so that it finds layout "A" when it is built and shows its
    // fields.
    first->customLayouts() = { CustomMetadataLayout(String("A"), { StaticMetadata_Name }) };
    makeEditor();
    EXPECT_EQ(idsOf(editor->layoutFields), std::vector<int> { StaticMetadata_Name });

    // The current catalogue changes before the tick: the change still goes to the first.
    drop(editor->layoutList, availableItem(StaticMetadata_Type));
    MediaBrowserLibrary::setCurrentLibrary(second);
    editor->mainThreadSpendTime();
    // The write-back follows the catalogue remembered by the editor, not the current one, and Type
    // lands behind the Name that was already there.
    EXPECT_EQ(first->customLayouts()[0].metadata, (std::vector<int> { StaticMetadata_Name, StaticMetadata_Type }));
    EXPECT_TRUE(second->customLayouts().empty());

    // After the switch the page takes the second's layouts; a change made before is dropped.
    MediaBrowserLibrary::setCurrentLibrary(first);
    editor->reset();
    drop(editor->layoutList, availableItem(StaticMetadata_Codec));
    MediaBrowserLibrary::setCurrentLibrary(second);
    // This reset comes while the Codec drop is still pending, and discards it along with the first
    // catalogue's layouts.
    editor->reset();
    EXPECT_FALSE(editor->writeBackPending());
    editor->mainThreadSpendTime();
    // Name and Type from the earlier tick remain; a third entry would mean that the dropped Codec
    // had been written after all.
    EXPECT_EQ(first->customLayouts()[0].metadata.size(), 2u);
    EXPECT_TRUE(second->customLayouts().empty());
    EXPECT_EQ(editor->sourceCatalogue(), second);
    EXPECT_FALSE(editor->splitView->isVisible());
}

TEST_F(LayoutEditorTest, ACopyToAnotherCatalogueMatchesPersonalFieldsByName)
{
    first->customLayouts() = { CustomMetadataLayout(String("A"), { client, StaticMetadata_Name }) };
    makeEditor();
    // The menu is filled when it is about to open, so its items can't be read before this call.
    // Row 0 is "Second", since the current catalogue is not offered as a target for its own
    // layout.
    editor->pullDownMenuWillOpen(editor->copyToCatalogMenu);
    ASSERT_NE(editor->copyToCatalogMenu->itemIndexToString(0), String());
    EXPECT_EQ(text(editor->copyToCatalogMenu->itemIndexToString(0)), "Second");
    // The argument is not the menu row: "Second" stands in row 0 but is reached with 1.
    editor->copyCurrentLayoutToCatalog(1);
    ASSERT_EQ(second->customLayouts().size(), 1u);
    // The second catalogue registered "Other" and then "Client", so the matching field is its last
    // one.
    int secondClient = second->userFieldIDs().back();
    // The personal field changes to the target's own id, while the built-in Name keeps its id. The
    // order of the fields is kept.
    EXPECT_EQ(second->customLayouts()[0].metadata, (std::vector<int> { secondClient, StaticMetadata_Name }));
    EXPECT_TRUE(second->isDirty());
    // No catalogue has the number 7, so the call changes nothing.
    editor->copyCurrentLayoutToCatalog(7);
    EXPECT_EQ(second->customLayouts().size(), 1u);
}

} // namespace

namespace {

TEST_F(LayoutEditorTest, WithoutACurrentCatalogueThePageIsEmpty)
{
    // Both catalogues stay listed; there is just no current one for the editor to take layouts
    // from.
    MediaBrowserLibrary::setCurrentLibrary(nullptr);
    makeEditor();
    EXPECT_FALSE(editor->splitView->isVisible());
    // With no source catalogue the button and the tick must both do nothing, rather than reach for
    // a catalogue that is not there.
    click(MBMetadataLayoutEditorController::addAllTag);
    editor->mainThreadSpendTime();
    EXPECT_TRUE(first->customLayouts().empty());
    EXPECT_TRUE(idsOf(editor->availableFields).empty());
}

} // namespace
