#include "BatchTestSupport.h"

#include "batch/MBBatchSearchMissingFiles.h"

using namespace orvel;

namespace {

class MBBatchSearchMissingFilesTest : public BatchTest {
protected:
    MBBatchSearchMissingFiles* searchJob(std::vector<MediaBrowserFile*> items)
    {
        return new MBBatchSearchMissingFiles(root, catalogue, listOf(std::move(items)));
    }
    // The catalogue path of a file that is nowhere at that place.
    std::string gone(const std::string& path) { return (home / "old") + "/" + path; }
    void expectLinked(MediaBrowserFile* entry, int urlID, const std::string& path)
    {
        EXPECT_EQ(entry->url(), String(path.c_str()));
        EXPECT_EQ(entry->urlID(), urlID);
        EXPECT_EQ(MediaServer::server()->urlToID(String(path.c_str()), false), urlID);
    }
};

} // namespace

TEST_F(MBBatchSearchMissingFilesTest, AMovedFileIsFoundByTheLongestTailAndItsSize)
{
    RecordingListener listener;
    catalogue->registerChangeListener(&listener);
    // The copy that keeps the old folder's name wins over a shallower one with the bare name.
    file("x/a.jpg", "12345");
    std::string kept = file("deep/er/2008/a.jpg", "12345");
    // The right name with another size is passed over.
    file("b.jpg", "123");
    std::string sized = file("z/b.jpg", "1234567");
    std::string present = file("here.jpg", "here");

    MediaBrowserFile* moved = item(gone("2008/a.jpg"), 5);
    MediaBrowserFile* resized = item(gone("b.jpg"), 7);
    MediaBrowserFile* untouched = item(present, 4);
    int movedID = moved->urlID();
    int resizedID = resized->urlID();
    run(searchJob({ moved, resized, untouched }), files.path());

    expectLinked(moved, movedID, kept);
    expectLinked(resized, resizedID, sized);
    EXPECT_EQ(untouched->url(), String(present.c_str()));
    std::vector<std::string> calls = listener.calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "moved:" + kept + "#" + std::to_string(movedID)), 1);
    EXPECT_TRUE(reported().empty());
    // Nothing moved on disk.
    EXPECT_EQ(contentsOf(files / "x/a.jpg"), "12345");
    EXPECT_EQ(catalogue->workingThreads(), 0);
    catalogue->unregisterChangeListener(&listener);
}

TEST_F(MBBatchSearchMissingFilesTest, WithoutARecordedSizeTheFirstCandidateIsTaken)
{
    // Two folders of one level hold the file: either may be taken, but one is.
    std::string one = file("p/c.jpg", "one");
    std::string two = file("q/c.jpg", "two");
    MediaBrowserFile* entry = item(gone("c.jpg"), 0);
    run(searchJob({ entry }), files.path());

    std::string found = entry->url().asCString();
    EXPECT_TRUE(found == one || found == two) << found;
    EXPECT_TRUE(reported().empty());
}

TEST_F(MBBatchSearchMissingFilesTest, ItemsNotFoundAreReportedOnceInListOrderAndKeepTheirPaths)
{
    file("d.jpg", "wrong size");
    std::string sequencePath = gone("shots/(* IMAGE SEQUENCE)");
    MediaBrowserFile* first = item(gone("nowhere.jpg"), 3);
    MediaBrowserFile* sized = item(gone("d.jpg"), 3);
    // The marker alone as a tail would take the searched folder itself for the sequence.
    MediaBrowserFile* sequence = item(sequencePath, 0);
    run(searchJob({ first, sized, first, sequence }), files.path());

    EXPECT_EQ(reported(), (std::vector<std::string> { gone("nowhere.jpg"), gone("d.jpg"), sequencePath }));
    EXPECT_EQ(first->url(), String(gone("nowhere.jpg").c_str()));
    EXPECT_EQ(sequence->url(), String(sequencePath.c_str()));
}

TEST_F(MBBatchSearchMissingFilesTest, AnImageSequenceIsFoundAsItsFolderAndStaysASequence)
{
    std::string shots = folder("2009/shots");
    file("2009/shots/f1.png", "12");
    file("2009/shots/f2.png", "34");
    MediaBrowserFile* sequence = item(gone("shots/(* IMAGE SEQUENCE)"), 4);
    int urlID = sequence->urlID();
    run(searchJob({ sequence }), files.path());

    expectLinked(sequence, urlID, shots + "/(* IMAGE SEQUENCE)");
    EXPECT_TRUE(reported().empty());
}

TEST_F(MBBatchSearchMissingFilesTest, TheWalkListsEveryFolderOnceShallowestFirstAndSurvivesLinkCycles)
{
    folder("a/b/c");
    folder("d");
    file("a/file.jpg");
    std::filesystem::create_directory_symlink(files / "a", files / "a/b/up");

    MBBatchSearchMissingFiles* job = searchJob({ });
    std::vector<SearchFolder> folders;
    job->addPath(String(files.path().c_str()), folders);
    std::sort(folders.begin(), folders.end(), comparePathByLevel);
    job->close();

    std::vector<std::string> paths;
    for (auto& [level, path] : folders) {
        EXPECT_EQ(level, path.countChar('/'));
        paths.push_back(path.asCString());
    }
    ASSERT_EQ(paths.size(), 5u);
    EXPECT_EQ(paths.front(), files.path());
    EXPECT_EQ(std::set<std::string>(paths.begin(), paths.end()),
        (std::set<std::string> { files.path(), files / "a", files / "d", files / "a/b", files / "a/b/c" }));
    EXPECT_TRUE(std::is_sorted(folders.begin(), folders.end(), comparePathByLevel));
}

// A folder named in Latin-1 ("été"), not UTF-8, with a link back to it inside: the walk knows it
// again through the link and lists each folder once.
TEST_F(MBBatchSearchMissingFilesTest, AFolderWhoseNameIsNotUTF8IsKnownAgainThroughALink)
{
    std::string summer = folder("\xe9t\xe9/b");
    std::filesystem::create_directory_symlink(files / "\xe9t\xe9", summer + "/up");

    MBBatchSearchMissingFiles* job = searchJob({ });
    std::vector<SearchFolder> folders;
    job->addPath(String(files.path().c_str()), folders);
    job->close();

    ASSERT_EQ(folders.size(), 3u);
    std::set<std::string> paths;
    for (auto& [level, path] : folders)
        paths.insert(stringToPOSIX(path));
    EXPECT_EQ(paths, (std::set<std::string> { files.path(), files / "\xe9t\xe9", summer }));
}
