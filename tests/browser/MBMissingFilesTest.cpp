/*
 * Checks the background test for files that have gone from the disk, using real files in a
 * temporary folder. isMissing answers at once from what is known and may queue a question for the
 * checker's thread, so the tests ask, wait until nothing is pending, and ask again. The recheck
 * time given to watch decides whether a known answer is soon asked again (0) or kept (3600).
 */
#include "../media/Eventually.h"

#include "browser/MBMissingFiles.h"
#include "platform/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>

using namespace orvel;
namespace fs = std::filesystem;

namespace {

// Paths by URL id, as the media server would give them.
class MissingFilesTest : public testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directories(folder / "Sequence");
        std::ofstream(folder / "here.jpg") << "picture\n";
        // Id 2 names a file that is never created. Id 3 names no real file either, so only its
        // folder can show that the sequence is there.
        paths = { { 1, folder / "here.jpg" }, { 2, folder / "gone.jpg" },
            { 3, folder / "Sequence" / "(* IMAGE SEQUENCE)" }, { 4, "" } };
    }
    void watch(double recheckSeconds)
    {
        checker = std::make_unique<MBMissingFiles>(nullptr, recheckSeconds);
        // The checker's thread may call this while the test runs, hence the lock. Even a lookup
        // can change the map, as the index operator inserts an empty path for an unknown id.
        checker->pathOf = [this](int urlID) {
            std::lock_guard hold(pathsLock);
            return String(paths[urlID].c_str());
        };
    }
    // Asks until the thread has answered, then answers as the cells would read it.
    bool answered(int urlID)
    {
        checker->isMissing(urlID);
        EXPECT_TRUE(eventually([&] { return checker->pendingCount() == 0; }));
        return checker->isMissing(urlID);
    }

    TemporaryFolder temporary;
    fs::path folder { fs::path(temporary.path()) / "Pictures" };
    std::mutex pathsLock;
    std::map<int, std::string> paths;
    // Declared last and so destroyed first: its thread has ended before the paths and their lock
    // go away.
    std::unique_ptr<MBMissingFiles> checker;
};

TEST_F(MissingFilesTest, AFileIsMissingOnceTheThreadFoundItGone)
{
    watch(0);
    EXPECT_FALSE(checker->isMissing(2)) << "nothing known before the thread looked";
    struct Case {
        int urlID;
        bool missing;
        const char* what;
    } cases[] = {
        { 1, false, "a file on the disk" },
        { 2, true, "a file that is not" },
        { 3, false, "an image sequence, by its folder" },
        { 4, false, "an id without a path" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(answered(c.urlID), c.missing) << c.what;

    // Moved behind the program's back, and back again.
    fs::rename(folder / "here.jpg", folder / "moved.jpg");
    // An answer may still be the old one just after the rename, so the question is repeated until
    // it turns.
    EXPECT_TRUE(eventually([&] { return answered(1); }));
    fs::rename(folder / "moved.jpg", folder / "here.jpg");
    EXPECT_TRUE(eventually([&] { return !answered(1); }));
    fs::remove_all(folder / "Sequence");
    EXPECT_TRUE(eventually([&] { return answered(3); }));
}

TEST_F(MissingFilesTest, AnAnswerIsKeptUntilTheRecheckTime)
{
    watch(3600);
    EXPECT_FALSE(answered(1));
    fs::remove(folder / "here.jpg");
    // Drawing asks every frame: the disk is not asked again before the recheck time.
    checker->isMissing(1);
    // Nothing pending means that the ask above was met from the kept answer, although the file is
    // already gone.
    EXPECT_EQ(checker->pendingCount(), 0u);
    EXPECT_FALSE(checker->isMissing(1));
}

} // namespace
