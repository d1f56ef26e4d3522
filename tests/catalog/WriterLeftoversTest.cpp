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
    auto make = [](const std::string& path, bool older) {
        std::ofstream(path) << "bytes";
        if (older) {
            timespec times[2] = { { 0, UTIME_OMIT }, { WriterLeftovers::runStart() - 60, 0 } };
            utimensat(AT_FDCWD, path.c_str(), times, 0);
        }
        return path;
    };
    const std::string hex = "0123456789abcdef";
    struct Case {
        std::string path;
        bool older;
        bool removed;
    };
    const Case cases[] {
        { folder / (".photo.tiff." + hex + ".tmp"), true, true },
        // The sidecar's own temporary file.
        { folder / (".photo.xmp." + hex + ".tmp"), true, true },
        // Made during this run: a write may be under way.
        { folder / (".shot.jpg." + hex + ".tmp"), false, false },
        // Of a file the catalogue does not hold, or in a folder where it holds none.
        { folder / (".other.jpg." + hex + ".tmp"), true, false },
        { elsewhere / (".photo.tiff." + hex + ".tmp"), true, false },
        // Names of other patterns.
        { folder / ".photo.tiff.0123.tmp", true, false },
        { folder / (".photo.tiff." + std::string(16, 'G') + ".tmp"), true, false },
        { folder / ("photo.tiff." + hex + ".tmp"), true, false },
        { folder / "photo.tiff", true, false },
    };
    for (const Case& test : cases)
        make(test.path, test.older);
    std::vector<String> files { String((folder / "photo.tiff").c_str()), String((folder / "shot.jpg").c_str()) };

    std::vector<String> removed = WriterLeftovers::removeBeside(files);
    for (const Case& test : cases)
        EXPECT_EQ(!std::filesystem::exists(test.path), test.removed) << test.path;
    EXPECT_EQ(removed.size(), 2u);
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
