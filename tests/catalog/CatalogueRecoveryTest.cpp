/*
 * Checks the recovery copy a catalogue writes beside its own file: when it is due, when it is
 * written, kept or removed, and which catalogues get a thread to write it. Two flags run through
 * the tests: isDirty says the catalogue file is out of date, isRecoveryDirty says the copy is. A
 * written copy clears just the second, a save clears both. The open mark, the recovery mode and
 * the measured save time are covered too; the last two are static, so tests set them before
 * relying on them.
 */
#include "CatalogueFixture.h"

#include "catalog/MediaBrowserRecoveryThread.h"
#include "media/AppIntrospect.h"
#include "media/Eventually.h"

#include <filesystem>

using namespace orvel;

namespace {

class CatalogueRecoveryTest : public CatalogueFileTestBase {
protected:
    // The copy's name is the catalogue's name with .backup added, so two catalogues of one name
    // share a copy.
    std::string backupOf(const char* name) const { return pathOf((std::string(name) + ".backup").c_str()); }
};

} // namespace

TEST_F(CatalogueRecoveryTest, TheScheduleFollowsTheDurationOfTheLastSave)
{
    struct Case {
        double lastSave;
        double interval;
    };
    // The pause grows with the cost of saving: 60 seconds plus the last save below 3 seconds, then
    // 300 plus the last save, so 2.999 gives 62.999 and 5.5 gives 305.5. From 6.0 on the result is
    // -1, which is no length of time.
    const Case cases[] { { 0.0, 60.0 }, { 2.999, 62.999 }, { 3.0, 303.0 }, { 5.5, 305.5 }, { 6.0, -1.0 }, { 20.0, -1.0 } };
    for (const Case& test : cases)
        EXPECT_DOUBLE_EQ(MediaBrowserRecoveryThread::interval(test.lastSave), test.interval) << test.lastSave;
}

TEST_F(CatalogueRecoveryTest, ASignalWritesTheCopyOnlyWhenTheCatalogueChanged)
{
    // Zero serves as "no wake-up measured yet"; the waits below watch for the thread to replace
    // it.
    MediaBrowserRecoveryThread::saveTimeDuration.store(0.0);
    MediaBrowserLibrary* used = fixture("Used");
    used->launchRecoveryMode();
    // A second launch has to leave the catalogue with a thread that still answers signals.
    used->launchRecoveryMode();
    ASSERT_TRUE(used->hasRecoveryThread());

    used->signalRecoverySave();
    Thread::sleep(0.1);
    EXPECT_FALSE(std::filesystem::exists(backupOf("Used"))) << "nothing changed since the catalogue was made";

    // Each wake-up measures itself, also one that wrote nothing.
    ASSERT_TRUE(eventually([] { return MediaBrowserRecoveryThread::saveTimeDuration.load() > 0.0; }));
    // Reset before the signal, so that the next wait can end only with a new measurement.
    // Resetting after it could wipe out the thread's result and leave the wait to run out.
    MediaBrowserRecoveryThread::saveTimeDuration.store(0.0);
    used->setDirty();
    used->signalRecoverySave();
    ASSERT_TRUE(eventually([] { return MediaBrowserRecoveryThread::saveTimeDuration.load() > 0.0; }));
    EXPECT_FALSE(used->isRecoveryDirty());
    EXPECT_TRUE(used->isDirty()) << "the catalogue file itself is still out of date";
    EXPECT_TRUE(checkFileEOFValid(String(backupOf("Used").c_str())));

    // Loading the copy into another catalogue shows that it is complete, which a valid file ending
    // alone would not.
    MediaBrowserLibrary* restored = catalogue("Restored");
    ASSERT_TRUE(restored->load(String(backupOf("Used").c_str()), String()));
    EXPECT_EQ(contentOf(restored), contentOf(used));
}

TEST_F(CatalogueRecoveryTest, ClosingACatalogueKeepsACopyOnlyOfChangesThatCouldNotBeSaved)
{
    MediaBrowserLibrary* closing = fixture("Closing");
    closing->setLoadState(LibraryLoaded);
    closing->launchRecoveryMode();
    closing->markOpen();
    closing->setDirty();
    // The copy must exist before closing, or its absence afterwards would not show that terminate
    // removed it.
    closing->saveRecoveryFile();
    ASSERT_TRUE(checkFileEOFValid(String(backupOf("Closing").c_str())));
    // More changes, then the user quits without saving them.
    closing->setDirty();
    // This is what sets the first catalogue apart from the second: both close with changes, but
    // only here were they given up.
    closing->discardUnsavedChanges();
    closing->terminate();
    EXPECT_FALSE(closing->hasRecoveryThread());
    EXPECT_FALSE(std::filesystem::exists(backupOf("Closing"))) << "a later crash would bring the changes back";
    EXPECT_FALSE(closing->markOpenExists()) << "a loaded catalogue that closes drops its open mark";

    // Changes that could not be saved (and were not discarded) stay in the copy.
    MediaBrowserLibrary* unsaved = fixture("Unsaved");
    unsaved->setLoadState(LibraryLoaded);
    unsaved->setDirty();
    // No thread was launched and no copy asked for, so terminate itself has to write this one.
    unsaved->terminate();
    EXPECT_TRUE(checkFileEOFValid(String(backupOf("Unsaved").c_str())));

    // A catalogue that is not loaded (a placeholder handing over to its loaded copy) leaves the
    // files it shares with that copy.
    MediaBrowserLibrary* placeholder = fixture("Placeholder");
    placeholder->setDirty();
    placeholder->saveRecoveryFile();
    placeholder->terminate();
    EXPECT_TRUE(std::filesystem::exists(backupOf("Placeholder")));
}

TEST_F(CatalogueRecoveryTest, ACopyAfterASaveHoldsNothingNewAndACrashLeavesTheCatalogueUnmodified)
{
    // The folder of the running marker may not exist yet in a test environment, and creating it
    // again does no harm.
    std::filesystem::create_directories(std::filesystem::path(AppIntrospect::runningMarkerPath().asCString()).parent_path());
    startRunAfter(true);
    MediaBrowserLibrary* saved = fixture("Saved");
    saved->setLoadState(LibraryLoaded);
    saved->setDirty();
    ASSERT_TRUE(saved->save());
    EXPECT_FALSE(saved->isDirty());
    EXPECT_FALSE(saved->isRecoveryDirty());
    // The recovery beat after the save writes nothing newer than the saved file, also when a
    // preview brought the program what it derives from the files in the meantime.
    saved->saveRecoveryFile();
    EXPECT_FALSE(std::filesystem::exists(backupOf("Saved")));
    saved->setDerivedDirty();
    saved->saveRecoveryFile();
    EXPECT_FALSE(std::filesystem::exists(backupOf("Saved"))) << "derived data alone made a copy";

    // Killed then started again: the catalogue is as saved, with nothing to save.
    startRunAfter(false);
    // A second object of the same name reads the file that the first one saved. The first stays
    // alive, so their contents can be compared.
    MediaBrowserLibrary* reopened = catalogue("Saved");
    reopened->load(false);
    // The run is ended before the checks, so a failing one does not leave it open.
    AppIntrospect::finish();
    EXPECT_EQ(contentOf(reopened), contentOf(saved));
    EXPECT_FALSE(reopened->isDirty());
}

TEST_F(CatalogueRecoveryTest, AFailedCopyIsTriedAgain)
{
    MediaBrowserLibrary* blocked = fixture("Blocked");
    // A folder where the copy should go: the copy cannot be written.
    std::filesystem::create_directory(backupOf("Blocked"));
    blocked->setDirty();
    blocked->saveRecoveryFile();
    // A failed write must leave the flag set, since the next attempt depends on it; clearing it
    // too early would lose the changes from the copy without notice.
    EXPECT_TRUE(blocked->isRecoveryDirty());
    std::filesystem::remove(backupOf("Blocked"));
    blocked->saveRecoveryFile();
    EXPECT_FALSE(blocked->isRecoveryDirty());
    EXPECT_TRUE(checkFileEOFValid(String(backupOf("Blocked").c_str())));
}

TEST_F(CatalogueRecoveryTest, OpenMarks)
{
    MediaBrowserLibrary* marked = catalogue("Marked");
    EXPECT_FALSE(marked->markOpenExists());
    marked->load(false);
    EXPECT_EQ(contentsOf(pathOf("Marked.openmark")), "1");
    marked->unmarkOpen();
    // The mark is already gone, and removing it again must do no harm.
    marked->unmarkOpen();
    EXPECT_FALSE(marked->markOpenExists());
    // A catalogue never loaded keeps the mark that an earlier run left.
    marked->markOpen();
    marked->terminate();
    EXPECT_TRUE(marked->markOpenExists());
}

TEST_F(CatalogueRecoveryTest, ACatalogueLoadedInTheBackgroundGetsItsThreadInRecoveryMode)
{
    // The same handover is run with the mode off and on, so a thread launched regardless of the
    // mode would fail the first round.
    for (bool mode : { false, true }) {
        MediaBrowserLibrary::setRecoveryMode(mode);
        auto* placeholder = new MediaBrowserLibrary;
        placeholder->setName(String("Placeholder"));
        placeholder->setLoadState(LibraryLoadingInBackground);
        MediaBrowserLibrary::addLibrary(placeholder);
        MediaBrowserLibrary::setCurrentLibrary(placeholder);
        MediaBrowserLibrary* copy = newCatalogue("Placeholder");
        placeholder->setLoadingCopy(copy);
        // From here the placeholder is what keeps the copy alive until the copy takes its place as
        // the current catalogue.
        copy->release();
        // The handover replaces the placeholder while its own method is still running, so an extra
        // reference keeps it valid until the release below.
        placeholder->retain();
        placeholder->notifyLibraryLoaded();
        EXPECT_EQ(MediaBrowserLibrary::itsCurrentLibrary, copy);
        EXPECT_EQ(copy->hasRecoveryThread(), mode) << mode;
        placeholder->release();
        // Keeps the copy valid past terminateAll, so it can still be asked whether its thread has
        // ended.
        copy->retain();
        MediaBrowserLibrary::setCurrentLibrary(static_cast<MediaBrowserLibrary*>(nullptr));
        MediaBrowserLibrary::terminateAll();
        EXPECT_FALSE(copy->hasRecoveryThread());
        copy->release();
    }
    // The mode is static and would otherwise carry over into later tests.
    MediaBrowserLibrary::setRecoveryMode(false);
}

TEST_F(CatalogueRecoveryTest, ALoadedCatalogueMadeCurrentGetsItsThreadInRecoveryMode)
{
    // The mode has to be on before the catalogue becomes current: nothing here calls
    // launchRecoveryMode, so the thread must come from that change.
    MediaBrowserLibrary::setRecoveryMode(true);
    MediaBrowserLibrary* loaded = fixture("Loaded");
    loaded->setLoadState(LibraryLoaded);
    MediaBrowserLibrary::addLibrary(loaded);
    MediaBrowserLibrary::setCurrentLibrary(loaded);
    EXPECT_TRUE(loaded->hasRecoveryThread());
    MediaBrowserLibrary::setCurrentLibrary(static_cast<MediaBrowserLibrary*>(nullptr));
    MediaBrowserLibrary::terminateAll();
    EXPECT_FALSE(loaded->hasRecoveryThread());
    MediaBrowserLibrary::setRecoveryMode(false);
}
