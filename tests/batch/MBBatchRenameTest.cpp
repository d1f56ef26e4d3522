/*
 * Drives the batch rename form as a user would: fills in pattern, start and increment, presses the
 * button, then looks at the disk, the catalogue items and the report. The fixture has two ways in.
 * renameJob only builds and fills the form, for tests that expect it to stay open with a message;
 * runRename also presses the button and waits until the form is gone and the worker has stopped. A
 * refusal before any rename shows as a quick message, a move that fails later as a path in the
 * report. The counter helpers are tested alone, without a form.
 */
#include "BatchTestSupport.h"

#include "batch/MBBatchRename.h"
#include "ui/Button.h"
#include "ui/Caption.h"
#include "ui/FloatingQuickMessageView.h"
#include "ui/TextField.h"

using namespace orvel;

namespace {

class MBBatchRenameTest : public BatchTest {
protected:
    // Start and increment are passed as text so that a test can enter what is no number, such as
    // "abc". The pattern goes in through c_str() and so ends at its first zero; a pattern holding
    // one has to be set on the field afterwards.
    MBBatchRename* renameJob(std::vector<MediaBrowserFile*> items, const std::string& pattern, const char* start,
        const char* increment)
    {
        auto* job = new MBBatchRename(root, catalogue, listOf(std::move(items)));
        // The test's own reference: runRename still asks the job about its worker after the form
        // has left the tree.
        job->retain();
        held.push_back(job);
        job->newNameField->setStringValue(String(pattern.c_str()), 0, false);
        job->counterStartField->setStringValue(start, 0, false);
        job->incrementField->setStringValue(increment, 0, false);
        return job;
    }
    void runRename(std::vector<MediaBrowserFile*> items, const std::string& pattern, const char* start = "1",
        const char* increment = "1")
    {
        MBBatchRename* job = renameJob(std::move(items), pattern, start, increment);
        press(job->renameButton);
        // Both conditions are needed, as the files may only be looked at once the worker is done.
        // A failed ASSERT returns from this helper alone, and the calling test goes on.
        ASSERT_TRUE(eventually([&] { return !inTree(job) && !job->workerRunning(); }));
    }
    std::vector<std::string> namesIn(const std::string& path)
    {
        std::vector<std::string> names;
        for (auto& entry : std::filesystem::directory_iterator(path))
            names.push_back(entry.path().filename());
        // A directory is listed in no fixed order, so the names are sorted before they are
        // compared. The order is by byte: "10-x-10.TIF" comes before "9-x-9.tif".
        std::sort(names.begin(), names.end());
        return names;
    }
};

} // namespace

TEST(MBBatchRenameCounter, TheFirstTagFoundCountsAndTheCounterIsNeverShortened)
{
    // An empty "<>" is not passed over for a later tag: "A<>B<00>" yields no tag at all. Thirty
    // zeros and two brackets make 32 characters; with one zero more the text no longer counts as a
    // tag.
    const std::pair<std::string, const char*> tags[] = {
        { "File Name <0000>", "<0000>" },
        { "A<0>B<000>", "<0>" },
        { "A<>B<00>", "" },
        { "Holiday", "" },
        { "<" + std::string(30, '0') + ">", "" },
        { "<" + std::string(31, '0') + ">", "" },
    };
    // The 30-zero tag is the longest there is.
    EXPECT_EQ(MBBatchRename::counterTagOf(String(tags[4].first.c_str())).length(), 32);
    for (size_t i = 0; i < std::size(tags); ++i) {
        // The expected text of this row is left blank, because the tag was already checked by its
        // length above.
        if (i == 4)
            continue;
        EXPECT_EQ(MBBatchRename::counterTagOf(String(tags[i].first.c_str())), String(tags[i].second))
            << tags[i].first;
    }
    EXPECT_EQ(MBBatchRename::counterText(123, 1), String("123"));
    EXPECT_EQ(MBBatchRename::counterText(5, 3), String("005"));
    // The minus sign stands before the padding and does not count towards the width, so -5 at
    // width 3 takes four characters.
    EXPECT_EQ(MBBatchRename::counterText(-5, 3), String("-005"));
}

TEST_F(MBBatchRenameTest, ThePatternNamesEveryFileInItsFolder)
{
    struct Case {
        const char* pattern;
        const char* start;
        const char* increment;
        std::vector<std::string> files;
        std::vector<std::string> names;
    };
    // The counter follows the order of the job's list, while the expected names are sorted: from
    // 9, a.tif gets 9 and b.TIF gets 10. Repeats of the first tag are all filled in, but a
    // different later tag stays as typed, as "<000>" does after "<0>". Extensions keep their case.
    const Case cases[] = {
        { "File Name <0000>", "1", "1", { "a.jpg", "b.jpg" }, { "File Name 0001.jpg", "File Name 0002.jpg" } },
        { "Set<00>", "30", "-10", { "a.jpg", "b.jpg", "c.jpg" }, { "Set10.jpg", "Set20.jpg", "Set30.jpg" } },
        { "<0>-x-<0>", "9", "1", { "a.tif", "b.TIF" }, { "10-x-10.TIF", "9-x-9.tif" } },
        { "A<0>B<000>", "1", "1", { "a.jpg" }, { "A1B<000>.jpg" } },
        // Renamed last first: 2.jpg becomes 3.jpg before 1.jpg takes its name.
        { "<0>", "2", "1", { "1.jpg", "2.jpg", "noext" }, { "2.jpg", "3.jpg", "4" } },
        // A file that already has its new name is no failure.
        { "<0>", "1", "1", { "1.jpg", "b.jpg" }, { "1.jpg", "2.jpg" } },
    };
    int caseNumber = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        // With a folder per case, names left by one case cannot be taken in the next. The number
        // also gives the path for the content checks after the loop.
        std::string place = "case" + std::to_string(++caseNumber);
        std::vector<MediaBrowserFile*> items;
        for (const std::string& name : c.files)
            items.push_back(item(file(place + "/" + name, name)));
        runRename(items, c.pattern, c.start, c.increment);

        EXPECT_EQ(namesIn(files / place), c.names);
        EXPECT_TRUE(reported().empty());
        EXPECT_EQ(catalogue->workingThreads(), 0);
    }
    // The names alone would look the same if two files had changed places. Each file was written
    // with its old name as content, which shows that 2.jpg went to 3.jpg and 1.jpg to 2.jpg.
    EXPECT_EQ(contentsOf(files / "case5/3.jpg"), "2.jpg");
    EXPECT_EQ(contentsOf(files / "case5/2.jpg"), "1.jpg");
}

TEST_F(MBBatchRenameTest, SidecarsAndSequencesFollowAndItemsKeepTheirIds)
{
    std::string photo = file("a.JPG", "a");
    file("a.xmp", "<xmp/>");
    std::string sequence = folder("shots");
    file("shots/frame1.png", "1");
    MediaBrowserFile* photoItem = item(photo);
    // A sequence is catalogued as its folder plus a marker that has no file on disk, so the rename
    // must change the folder part and keep the marker.
    MediaBrowserFile* sequenceItem = item(sequence + "/(* IMAGE SEQUENCE)");
    int photoID = photoItem->urlID();

    // The photo is listed twice on purpose: the repeat uses up no number and causes no second
    // rename, so the sequence gets 06 and there is no N07.
    runRename({ photoItem, sequenceItem, photoItem }, "N<00>", "5");

    EXPECT_EQ(namesIn(files.path()), (std::vector<std::string> { "N05.JPG", "N05.xmp", "N06" }));
    EXPECT_EQ(photoItem->url(), String((files / "N05.JPG").c_str()));
    EXPECT_EQ(photoItem->urlID(), photoID);
    // The item and the server's path table are checked separately, since both have to lead from
    // the new path to the old id.
    EXPECT_EQ(MediaServer::server()->urlToID(photoItem->url(), false), photoID);
    EXPECT_EQ(sequenceItem->url(), String((files / "N06/(* IMAGE SEQUENCE)").c_str()));
    EXPECT_TRUE(reported().empty());
}

TEST_F(MBBatchRenameTest, ABadOrTakenNameIsRefusedInTheOpenFormBeforeAnythingIsRenamed)
{
    // Built from units with an explicit length, because a C string would end at the zero.
    const uint16_t zero[] = { 'N', 0, '<', '0', '>' };
    struct Case {
        const char* name;
        String pattern;
        const char* start;
        const char* increment;
        std::vector<std::string> files;
        std::string message;
    } cases[] = {
        // Before, "first.jpg" became "N1.jpg" and only "second.jpg" was listed.
        { "taken by a file outside the job", "N<0>", "1", "1", { "first.jpg", "second.jpg", "N2.jpg" },
            "\"N2.jpg\" is taken in its folder." },
        // With a falling counter "1.jpg" would go first, onto "2.jpg" still in place.
        { "a swap within the job", "<0>", "2", "-1", { "1.jpg", "2.jpg" }, "\"2.jpg\" is taken in its folder." },
        // Before, "first.jpg" became "N1.jpg" beside the other "N1.xmp", its own sidecar left behind.
        { "a sidecar's name taken", "N<0>", "1", "1", { "first.jpg", "first.xmp", "N1.xmp" },
            "\"N1.xmp\" is taken in its folder." },
        // Two sidecars trading names: "2.xmp" is still there when "1.xmp" is to take its name.
        { "a sidecar swap", "<0>", "2", "-1", { "1.tif", "1.xmp", "2.jpg", "2.xmp" }, "\"2.xmp\" is taken in its folder." },
        { "a way up", "../up<0>", "1", "1", { "keep.jpg" }, "keep.jpg: A file name cannot hold \"/\"." },
        { "a way down", "sub/in<0>", "1", "1", { "keep.jpg" }, "keep.jpg: A file name cannot hold \"/\"." },
        { "a whole path", "/tmp/abs<0>", "1", "1", { "keep.jpg" }, "keep.jpg: A file name cannot hold \"/\"." },
        { "a zero unit", String(zero, 5), "1", "1", { "keep.jpg" }, "keep.jpg: A file name cannot hold a zero character." },
        { "too long", String((std::string(252, 'x') + "<0>").c_str()), "1", "1", { "keep.jpg" },
            "keep.jpg: The new name is longer than 255 bytes." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string place = folder(c.name);
        // Gives "sub/in<0>" a real folder to land in, so that a missing folder cannot be what
        // stops the rename.
        folder(std::string(c.name) + "/sub");
        std::vector<MediaBrowserFile*> items;
        for (const std::string& name : c.files) {
            std::string path = file(std::string(c.name) + "/" + name, name);
            // N2.jpg and the sidecars exist on disk but are not in the job. They can get in its
            // way only if the check looks at the folder and not just at the list.
            if (name != "N2.jpg" && !name.ends_with(".xmp"))
                items.push_back(item(path));
        }
        // The pattern is set on the field directly, as passing it through renameJob would cut it
        // at the zero.
        MBBatchRename* job = renameJob(items, "", c.start, c.increment);
        job->newNameField->setStringValue(c.pattern, 0, false);
        press(job->renameButton);

        EXPECT_EQ(quickMessage(), c.message);
        EXPECT_TRUE(inTree(job));
        EXPECT_TRUE(job->newNameField->isVisible());
        EXPECT_FALSE(job->workerRunning());
        EXPECT_EQ(catalogue->workingThreads(), 0);
        std::vector<std::string> expected = c.files;
        expected.push_back("sub");
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(namesIn(place), expected);
        // Content equals name for every file, so a swap or an overwrite would show even where the
        // list of names is unchanged.
        for (const std::string& name : c.files)
            EXPECT_EQ(contentsOf(place + "/" + name), name);
        EXPECT_TRUE(std::filesystem::is_empty(place + "/sub"));
        // Where "../up<0>" would have put keep.jpg, seen from the case's folder.
        EXPECT_FALSE(std::filesystem::exists(files / "up1.jpg"));
        EXPECT_FALSE(std::filesystem::exists("/tmp/abs1.jpg"));
        // A refused form stays open, so it is removed before the next case builds its own.
        root->deleteAllSubViews();
    }
}

TEST_F(MBBatchRenameTest, AMoveThatFailsAllTheSameIsListedAndTheOthersRenamed)
{
    std::string first = file("first.jpg", "1");
    // Its file went away behind the catalogue's back.
    std::string gone = files / "gone.jpg";
    MediaBrowserFile* goneItem = item(gone);
    // N2.jpg is free, so the check beforehand finds nothing wrong and the failure comes only at
    // the move. By then the job is under way: first.jpg still becomes N1.jpg, and the missing file
    // keeps its path.
    runRename({ item(first), goneItem }, "N<0>");
    EXPECT_EQ(namesIn(files.path()), (std::vector<std::string> { "N1.jpg" }));
    EXPECT_EQ(goneItem->url(), String(gone.c_str()));
    EXPECT_EQ(reported(), (std::vector<std::string> { gone }));
}

TEST_F(MBBatchRenameTest, AZeroIncrementKeepsTheFormAndABadTagClosesIt)
{
    std::string photo = file("photo.jpg");
    // Text without a leading number and an empty field count as zero, which would give all files
    // the same number.
    for (const char* increment : { "0", "abc", "" }) {
        SCOPED_TRACE(increment);
        MBBatchRename* job = renameJob({ item(photo) }, "N<0>", "1", increment);
        press(job->renameButton);
        EXPECT_EQ(quickMessage(), "Increment field cannot be zero");
        EXPECT_TRUE(inTree(job));
        EXPECT_TRUE(job->newNameField->isVisible());
        EXPECT_FALSE(job->workerRunning());
        EXPECT_EQ(catalogue->workingThreads(), 0);
        root->deleteAllSubViews();
    }
    for (const char* pattern : { "A<>B<00>", "Holiday" }) {
        SCOPED_TRACE(pattern);
        // "5abc" reads as 5 and passes the increment check, so the tag is what stops the job.
        // Unlike a zero increment this closes the form, which is why runRename can wait for it.
        runRename({ item(photo) }, pattern, "1", "5abc");
        EXPECT_EQ(quickMessage(), "Bad Counter Tag");
        EXPECT_TRUE(std::filesystem::exists(photo));
        EXPECT_EQ(catalogue->workingThreads(), 0);
        root->deleteAllSubViews();
    }
}
