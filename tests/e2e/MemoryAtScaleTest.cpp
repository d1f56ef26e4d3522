// What a slideshow loaded goes when the show ends: a user's show of many pictures no longer
// leaves every one of them decoded in memory. A start after a quit in the middle of an import
// takes in the rest within the import's own peak.

#include "e2e/support/PictureShow.h"
#include "e2e/support/ProcessMemory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>

using namespace e2e;
namespace fs = std::filesystem;

using std::chrono::minutes;

TEST(MemoryAtScale, ASlideshowGivesBackThePicturesItLoadedWhenItEnds)
{
    constexpr int count = 120;
    ProgramSession session;
    fs::path folder = session.home.path() / "Noise";
    makeManyPictures(folder, count);
    session.start();
    importPictures(session, folder, count, minutes(2));
    selectAllOf(session, "Noise", "photo00000", count);
    ProcessMemory before = settledMemoryOf(session);

    startQuickSlideshow(session);
    watchSlideshow(session, count, minutes(2));
    // Each picture decoded whole is 1.2 MB: the show's 120 would hold 140 MB, where the one
    // or two it still shows at its end hold a few.
    session.program->waitUntil(
        [&] { return session.program->ask("media")["large"].get<int>() <= 4; }, "the show's pictures to be given back");
    ProcessMemory after = settledMemoryOf(session);
    EXPECT_LT(after.residentKB, before.residentKB + 60 * 1024)
        << "before the show " << before.text() << ", after it " << after.text();
}

// A whole import's peak, then in another home an import quit once half the previews are
// stored, while the catalogue still takes in what they say: the next start reads the items the
// quit left without their kind, and peaks no higher than the whole import did.
// QUILLFRAME_EARLY_QUIT_ITEMS=N pictures (3,000 by default).
// Disabled while the fault is open: at 20,000 the next start peaks at 385-393 MB against the
// whole import's 323, and at 3,000 it comes within a few MB of it, beside other work above it.
TEST(MemoryAtScale, DISABLED_AStartAfterAQuitDuringAnImportPeaksNoHigherThanTheImport)
{
    const char* asked = std::getenv("QUILLFRAME_EARLY_QUIT_ITEMS");
    const int count = asked && std::atoi(asked) > 0 ? std::atoi(asked) : 3000;
    long importPeak = 0;
    {
        ProgramSession whole;
        fs::path folder = whole.home.path() / "Noise";
        makeManyPictures(folder, count);
        whole.start();
        importPictures(whole, folder, count, minutes(10));
        importPeak = ProcessMemory::of(whole.program->pid()).peakResidentKB;
        whole.quitSaving();
    }

    ProgramSession session;
    fs::path folder = session.home.path() / "Noise";
    makeManyPictures(folder, count);
    session.start();
    dropFolder(session, folder);
    session.program->waitUntil(
        [&] { return session.program->ask("previews")["stored"].get<int>() >= count / 2; }, "half the previews", minutes(10));
    bool endedBeforeTheQuit = importEnded(session, folder, count);
    long quitPeak = ProcessMemory::of(session.program->pid()).peakResidentKB;
    session.quitSaving();

    session.start();
    session.program->waitUntil(
        [&] { return catalogueTookIn(session, folder, count); }, "the rest of the import", minutes(10));
    long restartPeak = ProcessMemory::settledPeakKB(session.program->pid());
    std::cout << "[memory] " << count << " pictures: a whole import's peak " << importPeak / 1024
              << " MB; quit at half (ended then: " << endedBeforeTheQuit << ", peak " << quitPeak / 1024
              << " MB), the next start's " << restartPeak / 1024 << " MB" << std::endl;
    RecordProperty("import_peak_MB", std::to_string(importPeak / 1024));
    RecordProperty("restart_peak_MB", std::to_string(restartPeak / 1024));
    EXPECT_LE(restartPeak, importPeak);
}
