#include "BatchTestSupport.h"
#include "support/TestPrerequisite.h"

#include "batch/MBBatchApplyMetadata.h"
#include "batch/MediaRelink.h"
#include "batch/MetadataWriteFailures.h"
#include "core/FileFaults.h"
#include "media/MediaTestSupport.h"
#include "metadata/MBMetadata.h"
#include "metadata/MetadataFieldID.h"
#include "metadata/XMPManager.h"

#include "support/WithoutFileRightsOverride.h"

#include <cstdlib>

using namespace orvel;

namespace {

// Runs a command and gives its output, without the last line break.
std::string outputOf(const std::string& command)
{
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (size_t count = fread(buffer, 1, sizeof buffer, pipe))
            text.append(buffer, count);
        pclose(pipe);
    }
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

class MBBatchApplyMetadataTest : public BatchTest {
protected:
    static void SetUpTestSuite() { XMPManager::init(); }

    std::string jpeg(const std::string& name)
    {
        std::string path = files / name;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        EXPECT_EQ(std::system(("convert -size 24x16 xc:teal '" + path + "'").c_str()), 0);
        return path;
    }

    // What a panel hands the job: an item of its own with the path, the record with the fields the
    // user changed, and the size.
    MediaBrowserFile* handed(const std::string& path, std::initializer_list<std::pair<int, std::string>> values)
    {
        auto* record = new MBMetadata;
        for (auto& [id, text] : values)
            record->setEdited(id, MBMetadata::stringToKey(String(text.c_str())));
        MediaBrowserFile* entry = newItem(path.c_str());
        entry->setMetadata(record);
        entry->fileSize = std::filesystem::exists(path) ? (long long)std::filesystem::file_size(path) : 10;
        return entry;
    }

    // Starts the job on the items and waits for its end; the job is held by the test.
    MBBatchApplyMetadata* write(std::vector<MediaBrowserFile*> entries, double silentSeconds = 3.0)
    {
        List& list = listOf(std::move(entries));
        // The worker reads the items under the catalogue's lock: the test holds the job first.
        catalogue->lock(true);
        auto* job = new MBBatchApplyMetadata(root, catalogue, list);
        job->retain();
        job->silentSeconds = silentSeconds;
        held.push_back(job);
        catalogue->unlock(true);
        EXPECT_TRUE(eventually([&] { return !inTree(job) && !job->workerRunning(); }));
        return job;
    }

    static std::map<int, std::string> xmpOf(const std::string& path)
    {
        std::vector<PreviewMetadata> entries;
        XMPManager::extractToPreviewMetadata(String(path.c_str()), entries);
        std::map<int, std::string> values;
        for (const PreviewMetadata& entry : entries)
            values[entry.id] = entry.value.asCString();
        return values;
    }
};

} // namespace

TEST_F(MBBatchApplyMetadataTest, JpegFilesGetXmpAndIptcAndOtherFilesASidecar)
{
    std::string photo = jpeg("photo.JPG");
    std::string other = file("scan.dat", "not an image");
    MediaBrowserFile* catalogued = item(photo, 1);
    catalogued->captions().cutWidth = 120;
    catalogue->clearDirty();

    MBBatchApplyMetadata* job = write({
        handed(photo,
            { { StaticMetadata_IPTCXapRating, "4" }, { StaticMetadata_IPTCKeywords, "sea;sky" },
                { StaticMetadata_DCSUBJECT, "sea;sky" }, { StaticMetadata_IPTCCaptionAbstract, "Harbour" } }),
        handed(other, { { StaticMetadata_IPTCXapRating, "2" } }),
    });

    EXPECT_TRUE(reported().empty());
    // A short job never shows its window.
    EXPECT_FALSE(job->isVisible());
    EXPECT_EQ(xmpOf(photo)[StaticMetadata_IPTCXapRating], "4");
    EXPECT_EQ(xmpOf(photo)[StaticMetadata_DCSUBJECT], "sea;sky");
    EXPECT_FALSE(std::filesystem::exists(files / "photo.xmp"));
    EXPECT_FALSE(std::filesystem::exists(files / "photo_TempBackup.jpg"));
    EXPECT_EQ(contentsOf(other), "not an image");
    EXPECT_EQ(xmpOf(other)[StaticMetadata_IPTCXapRating], "2");
    EXPECT_TRUE(std::filesystem::exists(files / "scan.xmp"));
    // The catalogue's own item takes the new size of the file, which the catalogue must save.
    EXPECT_EQ(catalogued->fileSize, (long long)std::filesystem::file_size(photo));
    EXPECT_EQ(catalogued->captionCutWidth(), 0);
    EXPECT_TRUE(catalogue->isDirty());
    EXPECT_EQ(std::system(("identify '" + photo + "' >/dev/null 2>&1").c_str()), 0);
    EXPECT_EQ(catalogue->workingThreads(), 0);
    REQUIRE_PREREQUISITE(haveProgram("exiftool"), "exiftool");
    EXPECT_EQ(outputOf("exiftool -s3 -sep '|' -IPTC:Keywords '" + photo + "'"), "sea|sky");
    EXPECT_EQ(outputOf("exiftool -s3 -IPTC:Caption-Abstract '" + photo + "'"), "Harbour");
    EXPECT_EQ(outputOf("exiftool -s3 -XMP-xmp:Rating '" + photo + "'"), "4");
}

TEST_F(MBBatchApplyMetadataTest, AFileThatCannotTakeTheMetadataIsListedAndLeftUntouched)
{
    std::string whole = jpeg("whole.jpg");
    std::string wholeBytes = contentsOf(whole);
    // Cut inside its headers, long before the image data.
    std::string cut = file("cut.jpg", wholeBytes.substr(0, 30));
    std::string garbage = file("garbage.jpg", "these are no JPEG bytes");
    std::string missing = files / "missing.jpg";
    std::string sequence = folder("seq") + "/(* IMAGE SEQUENCE)";
    std::string written = jpeg("written.jpg");
    auto fields = { std::pair<int, std::string> { StaticMetadata_IPTCKeywords, "sea" } };

    write({ handed(cut, fields), handed(garbage, fields), handed(missing, fields), handed(sequence, fields),
        handed(written, fields), handed(cut, fields) });

    EXPECT_EQ(reported(), (std::vector<std::string> { cut, garbage, missing, sequence }));
    // Each with why, none with an empty reason.
    for (const std::string& row : reportRows())
        EXPECT_NE(row.find(": "), std::string::npos) << row;
    EXPECT_EQ(contentsOf(cut), wholeBytes.substr(0, 30));
    EXPECT_EQ(contentsOf(garbage), "these are no JPEG bytes");
    for (const char* sidecar : { "cut.xmp", "garbage.xmp", "missing.xmp", "seq.xmp" })
        EXPECT_FALSE(std::filesystem::exists(files / sidecar)) << sidecar;
    EXPECT_FALSE(std::filesystem::exists(missing));
    // The keyword is an IPTC-IIM field: it goes into the file's IPTC block.
    REQUIRE_PREREQUISITE(haveProgram("exiftool"), "exiftool");
    EXPECT_EQ(outputOf("exiftool -s3 -IPTC:Keywords '" + written + "'"), "sea");
}

TEST_F(MBBatchApplyMetadataTest, AFileOnAReadOnlyDiskIsListedAndLeftUntouched)
{
    if (!mountOwnFileSystem("locked", false))
        GTEST_SKIP() << "no second file system can be mounted here";
    std::string photo = home / "locked/photo.jpg";
    ASSERT_EQ(std::system(("convert -size 24x16 xc:teal '" + photo + "'").c_str()), 0);
    std::string before = contentsOf(photo);
    ASSERT_EQ(mount(nullptr, (home / "locked").c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr), 0);

    write({ handed(photo, { { StaticMetadata_IPTCXapRating, "5" } }) });

    EXPECT_EQ(reportRows(), (std::vector<std::string> { "photo.jpg: The disk is read-only      (" + photo + " )" }));
    EXPECT_EQ(contentsOf(photo), before);
}

// A file the user may not write is listed with the system's reason, as copies and moves give it,
// and stays among the edits not written until a write takes them all.
TEST_F(MBBatchApplyMetadataTest, AFileTheUserMayNotWriteIsListedWithWhyUntilAWriteTakesIt)
{
    MetadataWriteFailures::clear();
    std::string locked = jpeg("locked.jpg");
    std::string open = jpeg("open.jpg");
    std::string before = contentsOf(locked);
    std::filesystem::permissions(locked, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    {
        // Root writes any file: the job's thread starts without that right.
        test_support::WithoutFileRightsOverride asAnOrdinaryUser;
        ASSERT_TRUE(geteuid() != 0 || asAnOrdinaryUser.dropped());
        write({ handed(locked, { { StaticMetadata_IPTCHeadline, "Harbour" } }),
            handed(open, { { StaticMetadata_IPTCHeadline, "Harbour" } }) });
    }
    const std::string reason = "The system did not allow it (permission denied)";
    EXPECT_EQ(reportRows(), (std::vector<std::string> { "locked.jpg: " + reason + "      (" + locked + " )" }));
    EXPECT_EQ(contentsOf(locked), before);
    std::vector<MetadataWriteFailures::Failure> failures = MetadataWriteFailures::list();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].path, String(locked.c_str()));
    EXPECT_EQ(failures[0].reason, String(reason.c_str()));
    root->deleteAllSubViews();

    std::filesystem::permissions(locked, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    write({ handed(locked, { { StaticMetadata_IPTCHeadline, "Harbour" } }) });
    EXPECT_TRUE(reported().empty());
    EXPECT_TRUE(MetadataWriteFailures::list().empty());
}

TEST_F(MBBatchApplyMetadataTest, AJobThatRunsLongerThanItsSilentTimeShowsItsWindow)
{
    std::string photo = jpeg("photo.jpg");
    MBBatchApplyMetadata* job = write({ handed(photo, { { StaticMetadata_IPTCXapRating, "1" } }) }, 0);

    EXPECT_TRUE(job->isVisible());
    EXPECT_EQ(xmpOf(photo)[StaticMetadata_IPTCXapRating], "1");
}

TEST_F(MBBatchApplyMetadataTest, WritesStartedWhileOneRunsFollowInTheOrderMade)
{
    std::string photo = jpeg("rated.jpg");
    // The first job waits for the catalogue while the next ones are made behind it: however
    // their threads get going, the file keeps the last rating.
    catalogue->lock(true);
    std::vector<MBBatchApplyMetadata*> jobs;
    for (const char* rating : { "1", "2", "3", "4", "5" }) {
        auto* job = new MBBatchApplyMetadata(root, catalogue, listOf({ handed(photo, { { StaticMetadata_IPTCXapRating, rating } }) }));
        job->retain();
        held.push_back(job);
        jobs.push_back(job);
    }
    catalogue->unlock(true);
    for (MBBatchApplyMetadata* job : jobs)
        EXPECT_TRUE(eventually([&] { return !inTree(job) && !job->workerRunning(); }));
    EXPECT_TRUE(reported().empty());
    EXPECT_EQ(xmpOf(photo)[StaticMetadata_IPTCXapRating], "5");
}

TEST_F(MBBatchApplyMetadataTest, AWriteWhoseFileTheProgramMovedBeforeItsTurnGoesWhereTheFileWent)
{
    std::string photo = jpeg("early.jpg");
    std::string out = folder("out");
    std::string moved = out + "/early.jpg";
    MediaBrowserFile* catalogued = item(photo);
    // The job is made, then waits for the catalogue while the program moves its file.
    catalogue->lock(true);
    auto* job = new MBBatchApplyMetadata(root, catalogue, listOf({ handed(photo, { { StaticMetadata_IPTCXapRating, "4" } }) }));
    job->retain();
    held.push_back(job);
    RelinkOutcome outcome = moveCataloguedFile(catalogue, String(photo.c_str()), String(moved.c_str()),
        String(photo.c_str()), String(moved.c_str()));
    catalogue->unlock(true);
    ASSERT_TRUE(outcome.moved);
    EXPECT_TRUE(eventually([&] { return !inTree(job) && !job->workerRunning(); }));

    EXPECT_TRUE(reported().empty());
    EXPECT_EQ(xmpOf(moved)[StaticMetadata_IPTCXapRating], "4");
    // Nothing is made anew where the file was.
    EXPECT_FALSE(std::filesystem::exists(photo));
    EXPECT_EQ(catalogued->url(), String(moved.c_str()));
    EXPECT_EQ(catalogued->fileSize, (long long)std::filesystem::file_size(moved));
}

TEST_F(MBBatchApplyMetadataTest, OnlyTheFieldsTheUserChangedReachTheFile)
{
    std::string photo = jpeg("kept.jpg");
    MediaBrowserFile* entry = handed(photo, { { StaticMetadata_IPTCXapRating, "2" } });
    // A value the record holds from reading the file, which the user did not touch.
    auto* record = entry->getFileMetadata();
    record->fields[StaticMetadata_PSCITY] = MBMetadata::stringToKey(String("Read long ago"));
    write({ entry });

    EXPECT_TRUE(reported().empty());
    auto written = xmpOf(photo);
    EXPECT_EQ(written[StaticMetadata_IPTCXapRating], "2");
    EXPECT_EQ(written.count(StaticMetadata_PSCITY), 0u);
}

TEST_F(MBBatchApplyMetadataTest, AFileAnotherProgramKeepsWritingDuringTheWriteIsListedWithWhy)
{
    REQUIRE_PREREQUISITE(haveProgram("exiftool"), "exiftool");
    std::string photo = jpeg("busy.jpg");
    // A service for the picture, which the server asks to read it again.
    auto* pictures = new ExtensionService("ImageService", ".jpg", MediaTypeImage);
    servicesHandedToServer().insert(pictures);
    MediaServer::server()->launchService(pictures);
    FileFaults::changeBeforeReplace(
        [](const std::string& target) {
            ASSERT_EQ(std::system(("exiftool -q -overwrite_original -XMP-photoshop:City=Kiel '" + target + "'").c_str()), 0);
        },
        10, "busy.jpg");
    write({ handed(photo, { { StaticMetadata_PSHEADLINE, "Harbour" } }) });
    FileFaults::clear();

    EXPECT_EQ(reported(), (std::vector<std::string> { photo }));
    auto rows = reportRows();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_NE(rows[0].find("another program"), std::string::npos) << rows[0];
    EXPECT_EQ(outputOf("exiftool -s3 -XMP-photoshop:City '" + photo + "'"), "Kiel");
    EXPECT_EQ(outputOf("exiftool -s3 -XMP-photoshop:Headline '" + photo + "'"), "");
    // The file is read again, so that the program shows what the other program wrote.
    Media* reread = MediaServer::server()->getMedia(MediaServer::server()->urlToID(String(photo.c_str()), false),
        MediaRequestLookupOnly);
    EXPECT_NE(reread, nullptr);
    if (reread)
        reread->release();
}
