/*
 * Runs one user scenario through the preview grid, the three panes and the catalogue exchange,
 * over a catalogue of three files. Browser is at once the grid's content source and the panes'
 * host: a selection made in the grid comes back through gridSelectionChanged, and the search
 * pane's conditions go to the grid through gradConditions. SetUp fills in the level, the selected
 * row and the grid before it makes the panes, which get a pointer to Browser. The steps of the
 * test build on one another: the value saved first is what the search finds, and the group made
 * from that search is what the export carries.
 */
#include "browser/MBCatalogueExchange.h"
#include "browser/PaneTestSupport.h"
#include "browser/panes/MBApplyMetadataController.h"
#include "browser/panes/MBInfoController.h"
#include "browser/panes/MBPaneHost.h"
#include "browser/panes/MBSearchController.h"
#include "catalog/CatalogTestSupport.h"
#include "core/List.h"
#include "media/MediaServer.h"
#include "media/MediaType.h"
#include "metadata/MBMetadata.h"
#include "metadata/MetadataFieldID.h"
#include "ui/ControlMessage.h"
#include "ui/TextField.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace orvel;

namespace {

std::string text(const String& s) { return s.asCString(); }

// The browser window with its three panes, as its controller would wire them: the grid reads
// the search pane's conditions, its selection reaches the metadata and info panes, and new smart
// groups go under the folders panel's level.
class Browser : public SearchingFolderSources, public MBPaneHost {
public:
    MBPreviewController* previewController() override { return grid; }
    void gridSelectionChanged() override
    {
        // The pane pointers are null before SetUp makes the panes and after TearDown deletes them,
        // while the grid is alive in both spans.
        if (metadata)
            metadata->updateFieldSelectionChanged();
        if (info) {
            // The mode is set before buildFields so that the fields are built for the selected
            // files.
            info->summaryMode = MBInfoController::SummaryFiles;
            info->buildFields();
        }
    }
    void newSmartFolder(const String& name, const std::vector<MediaFileFindConditionBlock>& blocks) override
    {
        // Name, type and conditions are filled in before the group joins the tree, so a thread
        // that waits for the lock finds it complete.
        auto* group = new MediaBrowserGroup(level->catalogue(), level);
        group->name = name;
        group->type = SMARTGROUP;
        group->conditions = blocks;
        // As the folders panel does: the summary thread reads the tree under the read lock.
        level->catalogue()->lock(true);
        level->appendSubgroup(group);
        level->catalogue()->unlock(true);
        // Fills the group with the files that match its conditions, after the lock is given back.
        // The test counts them straight after createSmartFolder, without waiting.
        group->rebuildSmartFolder();
    }

    MBPreviewController* grid { nullptr };
    MBApplyMetadataController* metadata { nullptr };
    MBInfoController* info { nullptr };
};

class PanesScenarioTest : public testing::Test {
protected:
    void SetUp() override
    {
        MediaServer::cleanup();
        catalogue = newCatalogue("Trip");
        catalogue->setLoadState(LibraryLoaded);
        MediaBrowserLibrary::addLibrary(catalogue);
        MediaBrowserLibrary::setCurrentLibrary(catalogue);
        catalogue->registerUserMetadataField(String("Mood"), true, false);
        // The catalogue chooses the field's ID. The panes' text fields and the items' user
        // metadata are both keyed by it, so the test looks everything up through this number.
        mood = catalogue->userFieldIDs().front();
        addGroup(catalogue, catalogue->rootGroup(), "All", { "/m/a.jpg", "/m/b.jpg", "/m/c.mov" });
        for (const char* path : { "/m/a.jpg", "/m/b.jpg", "/m/c.mov" }) {
            MediaBrowserFile* item = itemOf(catalogue, path);
            item->mediaType = std::string(path).ends_with(".mov") ? MediaTypeMovie : MediaTypeImage;
            item->setMetadata(new MBMetadata);
        }
        browser.level = catalogue->rootGroup();
        // Row 0 of the root level is the group "All", so the grid shows its three files.
        browser.rows = { 0 };
        browser.grid = &window.grid;
        browser.metadata = new MBApplyMetadataController(metadataZone(), &browser);
        browser.search = new MBSearchController(findZone(), &browser);
        browser.info = new MBInfoController(window.zone, &browser, &window.grid);
        // Comes last, when the search pane that supplies the grid's conditions is in place.
        window.grid.calibrate(false, false);
    }
    void TearDown() override
    {
        // The panes go while the catalogue is still alive. Their pointers are cleared because the
        // grid lives on until the fixture itself is destroyed, and Browser's callbacks test them
        // for null.
        delete browser.metadata;
        delete browser.search;
        delete browser.info;
        browser.metadata = nullptr;
        browser.search = nullptr;
        browser.info = nullptr;
        MediaBrowserLibrary::terminateAll();
        catalogue->release();
    }

    View* zoneAt(Rectangle frame)
    {
        auto* zone = new View;
        zone->setFrame(frame);
        zone->link(window.window);
        return zone;
    }
    View* metadataZone() { return zoneAt({ 300, 300, 600, 700 }); }
    View* findZone() { return zoneAt({ 0, 300, 300, 700 }); }
    // An item without the field and one whose value prints as nothing both give "".
    std::string moodOf(const char* path)
    {
        MediaBrowserFile* item = itemOf(catalogue, path);
        auto value = item->userMetadata.find(mood);
        return value == item->userMetadata.end() ? "" : text(MBMetadata::keyToString(value->second));
    }

    MediaBrowserLibrary* catalogue { nullptr };
    int mood { 0 };
    // Declared before the window, whose grid keeps a pointer to it: members are destroyed in
    // reverse order, so the grid goes first.
    Browser browser;
    PaneWindow window { &browser };
};

TEST_F(PanesScenarioTest, EditTwoFilesSearchMakeASmartGroupAndExchangeTheCatalogue)
{
    // Two files selected in the grid: the metadata pane takes the edit and saves it into both.
    window.grid.listView()->setMultiSelection(std::set<int> { 0, 1 });
    // Passes the selection on by hand, so that the metadata pane knows of rows 0 and 1, a.jpg and
    // b.jpg, before the edit is saved.
    window.grid.notifySelectionChanged(window.grid.listView());
    browser.metadata->fieldTextFields.at(mood)->setStringValue(String("calm"), 0, true);
    // The message is handed straight to the pane as if its save button had sent it, and the values
    // are in the items when handle returns.
    ControlMessage save(ControlValueChanged, browser.metadata->saveButton);
    browser.metadata->handle(&save);
    EXPECT_EQ(moodOf("/m/a.jpg"), "calm");
    EXPECT_EQ(moodOf("/m/b.jpg"), "calm");
    EXPECT_EQ(moodOf("/m/c.mov"), "");
    // The summary runs on a thread of its own, so its pass counter is polled instead of being read
    // once.
    ASSERT_TRUE(eventually([&] { return browser.info->passCount.load() > 0; }));

    // The search pane finds them by the new value; the grid follows; a smart group keeps it.
    browser.search->valueFields.at(mood)->setStringValue(String("cal"), 0, true);
    // "cal" matches "calm" as a part of the value, which keeps a and b. The movie has no mood and
    // drops out.
    EXPECT_EQ(window.shown(), "a b");
    ASSERT_TRUE(browser.search->canCreateSmartFolder());
    browser.search->createSmartFolder();
    // newSmartFolder appends to the root level, so the new group is the last one, after "All".
    MediaBrowserGroup* smart = catalogue->rootGroup()->subgroups.back();
    EXPECT_EQ(text(smart->name), "Untitled");
    EXPECT_EQ(smart->files().size(), 2u);

    // Exported and imported, the catalogue comes back with its groups and values.
    std::filesystem::path file = std::filesystem::path(testing::TempDir()) / "PanesScenario.xml";
    String error;
    ASSERT_TRUE(MBCatalogueExchange::exportLibraryTo(catalogue, String(file.c_str()), error)) << text(error);
    MediaBrowserLibrary* imported = MBCatalogueExchange::importLibraryFrom(String(file.c_str()), error);
    // Removed before the result is checked, so that a failed import leaves no file behind.
    std::filesystem::remove(file);
    ASSERT_NE(imported, nullptr) << text(error);
    ASSERT_EQ(imported->rootGroup()->subgroups.size(), 2u);
    EXPECT_EQ(imported->rootGroup()->subgroups.back()->type, SMARTGROUP);
    int found = 0;
    // Counted under the same field ID as in the exported catalogue, so the ID has to survive the
    // round trip along with the values: two of the three items have one.
    for (auto& [id, item] : imported->items())
        found += item->userMetadata.count(mood) ? 1 : 0;
    EXPECT_EQ(found, 2);
}

} // namespace
