/*
 * Fills a catalogue's ignoredFiles by hand, starts the import-error thread on a bare MediaBrowser
 * and checks which paths come back among the catalogue's items. Each test waits for the pass to
 * end before it reads any result. The library list, the ignored ids and the delay-import flag are
 * static state of MediaBrowserLibrary, so the fixture sets them up again before each pass.
 */
#include "browser/MediaBrowser.h"
#include "app/QFImportErrorActionThread.h"
#include "catalog/CatalogTestSupport.h"
#include "core/Thread.h"
#include "media/MediaServer.h"

#include <atomic>

using namespace orvel;

namespace {

void setAside(MediaBrowserGroup* group, const char* path)
{
    MediaBrowserFile* item = newItem(path);
    item->retain();
    group->ignoredFiles.insert(item);
}

bool holds(MediaBrowserLibrary* catalogue, const char* path)
{
    for (auto& [urlID, item] : catalogue->items())
        if (item->url() == String(path))
            return true;
    return false;
}

class ImportErrorActionTest : public CatalogueListTest {
protected:
    void SetUp() override
    {
        MediaBrowserLibrary::setIgnoredURLIDs({});
        // Must be on before the thread starts: waitForThePass takes its clearing as a sign of the
        // end, and without it the wait could return before the thread has counted itself in.
        MediaBrowserLibrary::setDelayImportMode(true);
        current = newCatalogue("Current");
        group = addGroup(current, current->rootGroup(), "G");
        setAside(group, "/crashed/a.jpg");
        setAside(group, "/crashed/b.jpg");
        current->setLoadState(LibraryLoaded);
        MediaBrowserLibrary::addLibrary(current);
        MediaBrowserLibrary::setCurrentLibrary(current);
        browser.previewCalibrator = [this] { calibrated.fetch_add(1); };
    }
    void TearDown() override
    {
        // The fixture keeps its own count until the base has torn down, so current stays valid
        // that long.
        CatalogueListTest::TearDown();
        current->release();
        MediaBrowserLibrary::setIgnoredURLIDs({});
    }
    // The pass ends by giving back its count on the current catalogue.
    void waitForThePass()
    {
        // The flag covers the time before the thread takes its count, the count the time until it
        // gives it back.
        while (current->workingThreads() > 0 || MediaBrowserLibrary::isDelayImportMode())
            Thread::sleep(0.001);
    }

    MediaBrowser browser;
    MediaBrowserLibrary* current { nullptr };
    MediaBrowserGroup* group { nullptr };
    std::atomic<int> calibrated { 0 };
};

} // namespace

TEST_F(ImportErrorActionTest, RetryAndIgnorePutBackAllButTheIgnoredFiles)
{
    struct Case {
        bool ignore;
        std::vector<String> files;
        bool aBack, bBack;
    };
    const Case cases[] = {
        { false, {}, true, true },
        // A retry never ignores, whatever paths come with it.
        { false, { String("/crashed/b.jpg") }, true, true },
        { true, { String("/crashed/b.jpg") }, true, false },
        { true, {}, true, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "ignore " << c.ignore << " files " << c.files.size());
        // The framework has already run SetUp once, so each case first undoes the previous state;
        // the last SetUp is undone by the framework's own TearDown.
        TearDown();
        calibrated = 0;
        SetUp();
        QFImportErrorActionThread::start(&browser, c.files, c.ignore);
        waitForThePass();
        EXPECT_EQ(holds(current, "/crashed/a.jpg"), c.aBack);
        EXPECT_EQ(holds(current, "/crashed/b.jpg"), c.bBack);
        EXPECT_TRUE(current->isDirty());
        EXPECT_EQ(calibrated.load(), 1);
        EXPECT_EQ(current->workingThreads(), 0);
        int bID = MediaServer::server()->urlToID(String("/crashed/b.jpg"), false);
        // Only a file left out gets its id ignored: in the third case b stays away and its id is
        // listed, while in the second the same path comes with ignore false and does neither.
        EXPECT_EQ(MediaBrowserLibrary::isIgnoredURLID(bID), !c.bBack);
    }
}

TEST_F(ImportErrorActionTest, WaitsWhileACatalogueLoadsAndSkipsTheUnloaded)
{
    MediaBrowserLibrary* loading = newCatalogue("Loading");
    setAside(addGroup(loading, loading->rootGroup(), "L"), "/crashed/c.jpg");
    loading->setLoadState(LibraryLoadingInBackground);
    MediaBrowserLibrary::addLibrary(loading);
    std::atomic<int> stateSeen { -1 };
    // Replaces the counter from SetUp to record also the state the other catalogue had when the
    // pass reached this call.
    browser.previewCalibrator = [&] {
        stateSeen = loading->loadState();
        calibrated.fetch_add(1);
    };

    QFImportErrorActionThread::start(&browser, {}, false);
    // The thread may only act once nothing loads; this catalogue then ends up not loaded.
    loading->setLoadState(LibraryNotLoaded);
    waitForThePass();

    EXPECT_EQ(stateSeen.load(), int(LibraryNotLoaded));
    EXPECT_TRUE(holds(current, "/crashed/a.jpg"));
    EXPECT_FALSE(holds(loading, "/crashed/c.jpg"));
    EXPECT_FALSE(loading->isDirty());
    loading->release();
}
