// Edits stored but not written into their files are told apart, at the next run, as the store
// reads their records back: those are the ones a crash left unwritten.

#include "MetadataStoreSupport.h"
#include "metadata/LeftUnwrittenEdits.h"
#include "metadata/MetadataFieldID.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <thread>

using namespace orvel;

TEST(LeftUnwrittenEditsTest, RecordsReadBackWithUnwrittenEditsAreNotedAndNoOthers)
{
    MetadataStoreFixture fixture;
    int edited = fixture.idOf("/pictures/edited.jpg");
    int written = fixture.idOf("/pictures/written.jpg");
    for (int id : { edited, written }) {
        auto* record = new MBMetadata;
        record->setEdited(StaticMetadata_IPTCXapRating, MBMetadata::stringToKey(String("4")));
        if (id == written)
            record->unwrittenFields.clear();
        fixture.store()->setMetadataForURL(id, record);
    }
    EXPECT_TRUE(LeftUnwrittenEdits::take().empty()) << "set in this run, the writer has them already";

    fixture.reopen();
    fixture.recordOf(edited);
    fixture.recordOf(written);
    EXPECT_EQ(LeftUnwrittenEdits::take(), std::vector<int> { edited });
    EXPECT_TRUE(LeftUnwrittenEdits::take().empty());
}

// An edit left unwritten carries when it was made, so that a file another program changed
// later is not overwritten with it at the next start.
TEST(LeftUnwrittenEditsTest, TheTimeOfTheEditsSurvivesTheStoreAndALaterWriteOfTheFileMovesIt)
{
    MetadataStoreFixture fixture;
    TemporaryFolder files;
    std::string path = files / "photo.jpg";
    std::ofstream(path) << "bytes";
    int id = fixture.idOf(path);
    auto* record = new MBMetadata;
    record->setEdited(StaticMetadata_IPTCXapRating, MBMetadata::stringToKey(String("3")));
    long long edited = record->unwrittenSince;
    ASSERT_GT(edited, 0);
    fixture.store()->setMetadataForURL(id, record);
    fixture.reopen();
    EXPECT_EQ(fixture.recordOf(id).unwrittenSince, edited);

    // The writer put another value into the file than the one now edited: the edit stays
    // unwritten and is newer than that write.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    fixture.store()->markWritten(id, { { StaticMetadata_IPTCXapRating, MBMetadata::stringToKey(String("2")) } });
    MBMetadata after = fixture.recordOf(id);
    EXPECT_EQ(after.unwrittenFields, std::set<int> { StaticMetadata_IPTCXapRating });
    EXPECT_GT(after.unwrittenSince, edited);
    LeftUnwrittenEdits::take();
}

TEST(LeftUnwrittenEditsTest, AFileOrSidecarChangedAfterTheEditsIsNewer)
{
    TemporaryFolder files;
    const std::string path = files / "photo.jpg";
    const std::string sidecar = files / "photo.xmp";
    MBMetadata record;
    record.setEdited(StaticMetadata_IPTCXapRating, MBMetadata::stringToKey(String("4")));
    auto stamp = [&](const std::string& file, double offset) {
        std::ofstream(file) << "bytes";
        long long at = record.unwrittenSince + (long long)(offset * 1e9);
        timespec times[2] = { { 0, UTIME_OMIT }, { at / 1000000000, at % 1000000000 } };
        utimensat(AT_FDCWD, file.c_str(), times, 0);
    };
    struct Case {
        const char* what;
        double fileOffset;
        double sidecarOffset; // 0: no sidecar
        bool newer;
    } cases[] {
        { "the file changed after the edit", 1, 0, true },
        { "the file changed a millisecond after", 0.001, 0, true },
        { "the file older than the edit", -1, 0, false },
        { "the sidecar changed after the edit", -1, 1, true },
        { "file and sidecar older", -1, -1, false },
    };
    for (const Case& test : cases) {
        std::filesystem::remove(sidecar);
        stamp(path, test.fileOffset);
        if (test.sidecarOffset != 0)
            stamp(sidecar, test.sidecarOffset);
        EXPECT_EQ(LeftUnwrittenEdits::fileIsNewer(record, String(path.c_str())), test.newer) << test.what;
    }
    MBMetadata unknown = record;
    unknown.unwrittenSince = 0;
    EXPECT_FALSE(LeftUnwrittenEdits::fileIsNewer(unknown, String(path.c_str()))) << "a time not known";
    EXPECT_FALSE(LeftUnwrittenEdits::fileIsNewer(record, String((files / "gone.jpg").c_str()))) << "no file";
}
