/*
 * Checks the pane that shows the catalogue and preview database folders and runs the preview
 * optimiser. The folder tests pass a dialog answer to the controller and compare the stored paths
 * with the text fields. The optimiser tests start a run, which works on its own thread, and wait
 * with ended() before they read the controls. The media server is shared by the whole process, so
 * it is cleaned up on both sides of each test, and the controller is deleted before that happens.
 */
#include "PreferencePaneFixture.h"
#include "media/Eventually.h"

#include "app/MBDatabasePrefsController.h"
#include "media/MediaPreview.h"
#include "media/MediaPreviewCache.h"
#include "media/MediaServer.h"
#include "platform/linux/DataFolders.h"
#include "platform/linux/SysDialogBoxMessage.h"
#include "render/Canvas.h"
#include "ui/ProgressBar.h"
#include "ui/TextField.h"

#include <filesystem>
#include <fstream>

using namespace orvel;
using namespace orvel::test;

namespace fs = std::filesystem;

namespace {

class MBDatabasePrefsControllerTest : public PreferencePaneFixture {
protected:
    void SetUp() override
    {
        PreferencePaneFixture::SetUp();
        // Cleaning up here as well as in TearDown() keeps a preview cache opened elsewhere in the
        // process from reaching this test.
        MediaServer::cleanup();
    }
    void TearDown() override
    {
        // The controller goes first, so that a run it started is dealt with before the server and
        // its preview cache are cleaned up.
        delete controller;
        MediaServer::cleanup();
        PreferencePaneFixture::TearDown();
    }

    MBDatabasePrefsController* make()
    {
        controller = new MBDatabasePrefsController(nullptr, pane);
        return controller;
    }

    void answer(bool ok, std::vector<String> paths, const char* identifier)
    {
        // This takes the place of the reply from a folder dialog, with the identifier saying which
        // folder was asked for. It lives on the stack, so the controller must be done with it when
        // handle() returns.
        SysDialogBoxMessage message;
        message.ok = ok;
        message.paths = std::move(paths);
        message.identifier = identifier;
        controller->handle(&message);
    }

    static std::string text(TextField* field) { return field->stringValue(0).asCString(); }

    MBDatabasePrefsController* controller { nullptr };
};

TEST_F(MBDatabasePrefsControllerTest, ShowsTheFoldersInTheDataFolderByDefault)
{
    make();
    ASSERT_NE(controller->catalogField(), nullptr);
    ASSERT_NE(controller->databaseField(), nullptr);
    std::string data = appPersistentDataPath().asCString();
    // The data path may come with or without a final slash; "/x/data" and "/x/data/" both lead to
    // "/x/data/Catalogs".
    if (data.back() != '/')
        data += '/';
    EXPECT_EQ(text(controller->catalogField()), data + "Catalogs");
    EXPECT_EQ(text(controller->databaseField()), data + "PreviewDatabase");
    EXPECT_TRUE(controller->catalogField()->isReadOnly());
    EXPECT_TRUE(controller->databaseField()->isReadOnly());
    EXPECT_FALSE(controller->optimizeArea()->isVisible());
    EXPECT_TRUE(controller->optimizeButton()->enabled);
    EXPECT_TRUE(controller->rootView()->linked());
}

TEST_F(MBDatabasePrefsControllerTest, ShowsTheStoredFolders)
{
    Preferences::setStringValue("MBCatalogPath", "/srv/catalogues");
    Preferences::setStringValue("MBDatabasePath", "/srv/previews");
    make();
    // A stored path is shown unchanged, without the "Catalogs" or "PreviewDatabase" that the
    // default adds to the data folder.
    EXPECT_EQ(text(controller->catalogField()), "/srv/catalogues");
    EXPECT_EQ(text(controller->databaseField()), "/srv/previews");
}

TEST_F(MBDatabasePrefsControllerTest, AChosenFolderIsStoredByItsRequest)
{
    struct Case {
        const char* request;
        bool ok;
        std::vector<String> paths;
        const char* catalogs;
        const char* databases;
    };
    // The first path counts and further ones are ignored. A refused dialog, or an accepted one
    // without paths, must change neither folder.
    const Case cases[] = {
        { "databases", true, { "/new/previews" }, "", "/new/previews" },
        { "catalogs", true, { "/new/catalogues", "/ignored" }, "/new/catalogues", "" },
        // Any other request names the catalogue folder.
        { "unexpected", true, { "/other" }, "/other", "" },
        { "databases", false, {}, "", "" },
        { "catalogs", true, {}, "", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.request);
        // Both keys are reset for each case, so a path stored by the case before cannot pass for a
        // result of this one.
        Preferences::setStringValue("MBCatalogPath", "");
        Preferences::setStringValue("MBDatabasePath", "");
        make();
        answer(c.ok, c.paths, c.request);
        // The fallback "?" matches no expected value, so a key that went missing fails the
        // comparison.
        EXPECT_EQ(Preferences::stringValue("MBCatalogPath", "?").asCString(), std::string(c.catalogs));
        EXPECT_EQ(Preferences::stringValue("MBDatabasePath", "?").asCString(), std::string(c.databases));
        EXPECT_EQ(text(controller->catalogField()), c.catalogs);
        EXPECT_EQ(text(controller->databaseField()), c.databases);
        delete controller;
        // Cleared so that TearDown() does not delete the same controller again after the last
        // case.
        controller = nullptr;
    }
}

// The catalogues in use stay where they are until the next start: nothing is moved or erased.
TEST_F(MBDatabasePrefsControllerTest, ANewFolderLeavesTheOldFilesAlone)
{
    fs::create_directories(home / "old");
    std::ofstream(home / "old/Library.tyd") << "catalogue";
    Preferences::setStringValue("MBCatalogPath", (home / "old").c_str());
    make();
    answer(true, { String((home / "new").c_str()) }, "catalogs");
    EXPECT_TRUE(fs::exists(home / "old/Library.tyd"));
    // Choosing a folder stores its path without creating the folder.
    EXPECT_FALSE(fs::exists(home / "new"));
    EXPECT_EQ(Preferences::stringValue("MBCatalogPath", "").asCString(), home / "new");
}

// Adds an open preview cache to the pane's fixture, for the tests that run the optimiser.
class MBDatabaseOptimizeTest : public MBDatabasePrefsControllerTest {
protected:
    void SetUp() override
    {
        MBDatabasePrefsControllerTest::SetUp();
        // This must follow the base SetUp(), whose server cleanup would otherwise undo it.
        MediaServer::server()->initPreviewCache(String((home / "previews").c_str()), "PreviewDatabase.tyc");
    }

    void store(const std::string& path)
    {
        auto* record = new MediaPreview;
        // The test holds its own reference across addPreview() and gives it up afterwards; from
        // then on the record depends on what the cache keeps.
        record->retain();
        record->mediaType = MediaTypeImage;
        record->width = 64;
        record->height = 48;
        auto* canvas = new Canvas;
        canvas->setSize(128, 128);
        record->setCanvas(canvas);
        MediaServer::server()->previewCache()->addPreview(String(path.c_str()), record, nullptr, nullptr);
        record->release();
    }

    bool hasPreview(const std::string& path)
    {
        MediaPreview* found = MediaServer::server()->previewCache()->findPreview(String(path.c_str()));
        if (found)
            found->release();
        // Only the pointer is tested, not the record behind it, because the reference has just
        // been given back.
        return found;
    }

    bool ended()
    {
        // The run ends on another thread, so the flag is polled. Callers assert the result, since
        // the controls have their final state only once the run is over.
        return eventually([this] { return !controller->isOptimizing(); });
    }
};

TEST_F(MBDatabaseOptimizeTest, ARunReportsItsProgressAndKeepsThePreviewsOfPresentFiles)
{
    std::string photo = home / "photo.jpg";
    // The file has to exist on disk, because the test is about a preview whose file is still
    // present.
    std::ofstream(photo) << "pixels";
    store(photo);
    make();
    click(controller->optimizeButton());
    ASSERT_TRUE(ended());
    // The last report comes from the last of the 16 shards; the area hides before 1.
    EXPECT_GE(controller->progressBar()->doubleValue(0), 15.0 / 16.0);
    // With 16 shards the bar ends at 15/16 = 0.9375 or a little above, short of 1.
    EXPECT_LT(controller->progressBar()->doubleValue(0), 1.0);
    EXPECT_FALSE(controller->optimizeArea()->isVisible());
    EXPECT_TRUE(controller->optimizeButton()->enabled);
    EXPECT_TRUE(fs::exists(photo));
    EXPECT_TRUE(hasPreview(photo));
}

TEST_F(MBDatabaseOptimizeTest, AbortStopsTheRunAndTheNextOneStartsAfresh)
{
    make();
    ASSERT_NE(controller->abortButton(), nullptr);
    controller->optimizeDatabases();
    click(controller->abortButton());
    ASSERT_TRUE(ended());
    // The handler's result tells the optimiser whether to go on. After an abort it stays false,
    // even once the run has ended.
    EXPECT_FALSE(controller->cacheOptimizerProgessHandler(0.25));
    EXPECT_FALSE(controller->optimizeArea()->isVisible());
    EXPECT_TRUE(controller->optimizeButton()->enabled);

    controller->optimizeDatabases();
    // Starting a new run clears the earlier abort, so the same handler now answers true.
    EXPECT_TRUE(controller->cacheOptimizerProgessHandler(0.5));
    ASSERT_TRUE(ended());
}

// The optimiser reports to the pane from its own thread until it ends.
TEST_F(MBDatabaseOptimizeTest, ThePaneOutlivesARunUnderWay)
{
    // There is nothing to compare here: the test passes if no round crashes or hangs. Twenty
    // rounds let the deletion meet the run at different points of its work.
    for (int i = 0; i < 20; ++i) {
        make();
        controller->optimizeDatabases();
        delete controller;
        controller = nullptr;
    }
}

} // namespace
