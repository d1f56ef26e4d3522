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
    MBBatchRename* renameJob(std::vector<MediaBrowserFile*> items, const std::string& pattern, const char* start,
        const char* increment)
    {
        auto* job = new MBBatchRename(root, catalogue, listOf(std::move(items)));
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
        ASSERT_TRUE(eventually([&] { return !inTree(job) && !job->workerRunning(); }));
    }
    std::vector<std::string> namesIn(const std::string& path)
    {
        std::vector<std::string> names;
        for (auto& entry : std::filesystem::directory_iterator(path))
            names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
    // The text of the quick message box on show; empty when there is none.
    std::string quickMessage()
    {
        ReadLockHold hold(View::structLock());
        for (View* view : root->subViews()) {
            auto* box = dynamic_cast<FloatingQuickMessageView*>(view);
            for (View* inner : box ? box->contentView->subViews() : std::list<View*> { })
                if (auto* caption = dynamic_cast<Caption*>(inner))
                    return caption->caption().asCString();
        }
        return { };
    }
};

} // namespace

TEST(MBBatchRenameCounter, TheFirstTagFoundCountsAndTheCounterIsNeverShortened)
{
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
        if (i == 4)
            continue;
        EXPECT_EQ(MBBatchRename::counterTagOf(String(tags[i].first.c_str())), String(tags[i].second))
            << tags[i].first;
    }
    EXPECT_EQ(MBBatchRename::counterText(123, 1), String("123"));
    EXPECT_EQ(MBBatchRename::counterText(5, 3), String("005"));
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
        std::string place = "case" + std::to_string(++caseNumber);
        std::vector<MediaBrowserFile*> items;
        for (const std::string& name : c.files)
            items.push_back(item(file(place + "/" + name, name)));
        runRename(items, c.pattern, c.start, c.increment);

        EXPECT_EQ(namesIn(files / place), c.names);
        EXPECT_TRUE(reported().empty());
        EXPECT_EQ(catalogue->workingThreads(), 0);
    }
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
    MediaBrowserFile* sequenceItem = item(sequence + "/(* IMAGE SEQUENCE)");
    int photoID = photoItem->urlID();

    runRename({ photoItem, sequenceItem, photoItem }, "N<00>", "5");

    EXPECT_EQ(namesIn(files.path()), (std::vector<std::string> { "N05.JPG", "N05.xmp", "N06" }));
    EXPECT_EQ(photoItem->url(), String((files / "N05.JPG").c_str()));
    EXPECT_EQ(photoItem->urlID(), photoID);
    EXPECT_EQ(MediaServer::server()->urlToID(photoItem->url(), false), photoID);
    EXPECT_EQ(sequenceItem->url(), String((files / "N06/(* IMAGE SEQUENCE)").c_str()));
    EXPECT_TRUE(reported().empty());
}

TEST_F(MBBatchRenameTest, NamesThatAreTakenOrLeaveTheFolderAreListedAndTheOthersRenamed)
{
    std::string first = file("first.jpg", "1");
    std::string second = file("second.jpg", "2");
    file("N2.jpg", "not the job's");
    runRename({ item(first), item(second) }, "N<0>");
    EXPECT_EQ(namesIn(files.path()), (std::vector<std::string> { "N1.jpg", "N2.jpg", "second.jpg" }));
    EXPECT_EQ(contentsOf(files / "N2.jpg"), "not the job's");
    EXPECT_EQ(reported(), (std::vector<std::string> { second }));
    root->deleteAllSubViews();

    std::string keep = file("place/keep", "k");
    folder("place/sub");
    // The counter tag puts digits in every name, so only a "/" can lead out of the folder.
    for (const char* pattern : { "../up<0>", "sub/in<0>", "/tmp/abs<0>" }) {
        SCOPED_TRACE(pattern);
        runRename({ item(keep) }, pattern);
        EXPECT_EQ(namesIn(files / "place"), (std::vector<std::string> { "keep", "sub" }));
        EXPECT_TRUE(std::filesystem::is_empty(files / "place/sub"));
        EXPECT_FALSE(std::filesystem::exists(files / "up1"));
        EXPECT_FALSE(std::filesystem::exists("/tmp/abs1"));
        EXPECT_EQ(reported(), (std::vector<std::string> { keep }));
        root->deleteAllSubViews();
    }
}

TEST_F(MBBatchRenameTest, AZeroIncrementKeepsTheFormAndABadTagClosesIt)
{
    std::string photo = file("photo.jpg");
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
        runRename({ item(photo) }, pattern, "1", "5abc");
        EXPECT_EQ(quickMessage(), "Bad Counter Tag");
        EXPECT_TRUE(std::filesystem::exists(photo));
        EXPECT_EQ(catalogue->workingThreads(), 0);
        root->deleteAllSubViews();
    }
}
