// What a write of metadata cut short by a crash leaves beside the files goes at the next load;
// nothing else in those folders is touched.

#include "catalog/WriterLeftovers.h"
#include "core/SafeFileWriter.h"
#include "platform/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>

using namespace orvel;

TEST(WriterLeftoversTest, OnlyTheWritersOwnOlderTemporaryNamesBesideTheFilesGo)
{
    TemporaryFolder folder;
    TemporaryFolder elsewhere;
    // Made `age` seconds before this run started; 0 for a file made during the run.
    auto make = [](const std::string& path, double age) {
        std::ofstream(path) << "bytes";
        if (age > 0) {
            timespec start = WriterLeftovers::runStart();
            long long nanoseconds = start.tv_sec * 1000000000LL + start.tv_nsec - (long long)(age * 1e9);
            timespec times[2] = { { 0, UTIME_OMIT }, { nanoseconds / 1000000000, nanoseconds % 1000000000 } };
            utimensat(AT_FDCWD, path.c_str(), times, 0);
        }
        return path;
    };
    const std::string hex = "0123456789abcdef";
    struct Case {
        std::string path;
        double age;
        bool removed;
    };
    const Case cases[] {
        { folder / (".photo.tiff." + hex + ".tmp"), 60, true },
        // The sidecar's own temporary file.
        { folder / (".photo.xmp." + hex + ".tmp"), 60, true },
        // Left by a run killed just before this one started, within the same second.
        { folder / (".shot.jpg.fedcba9876543210.tmp"), 0.001, true },
        // Made during this run: a write may be under way.
        { folder / (".shot.jpg." + hex + ".tmp"), 0, false },
        // Of a file the catalogue does not hold, or in a folder where it holds none.
        { folder / (".other.jpg." + hex + ".tmp"), 60, false },
        { elsewhere / (".photo.tiff." + hex + ".tmp"), 60, false },
        // Names of other patterns.
        { folder / ".photo.tiff.0123.tmp", 60, false },
        { folder / (".photo.tiff." + std::string(16, 'G') + ".tmp"), 60, false },
        { folder / ("photo.tiff." + hex + ".tmp"), 60, false },
        { folder / "photo.tiff", 60, false },
    };
    for (const Case& test : cases)
        make(test.path, test.age);
    std::vector<String> files { String((folder / "photo.tiff").c_str()), String((folder / "shot.jpg").c_str()) };

    std::vector<String> removed = WriterLeftovers::removeBeside(files);
    for (const Case& test : cases)
        EXPECT_EQ(!std::filesystem::exists(test.path), test.removed) << test.path;
    EXPECT_EQ(removed.size(), 3u);
}

TEST(WriterLeftoversTest, TheWritersTemporaryNamesAreRecognisedForLongNamesToo)
{
    TemporaryFolder folder;
    std::string longName(250, 'n');
    for (const std::string& name : { std::string("photo.tiff"), longName }) {
        SafeFileWriter writer(folder / name);
        ASSERT_TRUE(writer.open());
        std::string made = std::filesystem::path(writer.temporaryPath()).filename();
        EXPECT_TRUE(SafeFileWriter::isTemporaryNameFor(made, name)) << made;
        EXPECT_FALSE(SafeFileWriter::isTemporaryNameFor(made, "other.tiff")) << made;
        writer.abandon();
    }
}
