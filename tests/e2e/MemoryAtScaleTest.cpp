// What a slideshow loaded goes when the show ends: a user's show of many pictures no longer
// leaves every one of them decoded in memory.

#include "e2e/support/PictureShow.h"
#include "e2e/support/ProcessMemory.h"

#include <gtest/gtest.h>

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
