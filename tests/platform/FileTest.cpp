/*
 * Checks File against real files in a temporary folder, then the FreeImage callbacks over a block
 * of memory. The disk is mostly prepared and inspected with writeText, contentsOf and
 * std::filesystem rather than through File itself, so that a mistake in File does not cancel
 * itself out. Several tests open one File object again and again, so what an earlier open left
 * behind would show in a later one.
 */
#include "platform/TemporaryFolder.h"

#include "core/Data.h"
#include "platform/linux/File.h"
#include "core/FileSystemPath.h"
#include "platform/linux/FreeImageIO.h"

#include <gtest/gtest.h>

using orvel::File;
using orvel::String;

namespace fs = std::filesystem;

namespace {

String path(const std::string& bytes) { return orvel::decodeFileSystemName(bytes); }

// Moves the stream to the start and leaves it after the last byte read, so a caller that cares
// about the position must set it again. The result is cut to the count that read returned.
std::string readAll(File& file)
{
    std::string bytes(size_t(file.size()), '\0');
    file.setPosition(0, orvel::StreamFromStart);
    bytes.resize(size_t(file.read(bytes.data(), (long long)bytes.size())));
    return bytes;
}

TEST(FileTest, OpenCreatesErasesOrKeepsAsAsked)
{
    TemporaryFolder folder;
    std::string name = folder / "file";
    File file;

    EXPECT_FALSE(file.open(path(name), FileReadOnly, false, false));
    // The third argument asks for creation and the fourth for erasing. Opening only to read
    // creates nothing, even when creation is asked for.
    EXPECT_FALSE(file.open(path(name), FileReadOnly, true, false));
    EXPECT_FALSE(fs::exists(name));

    ASSERT_TRUE(file.open(path(name), FileReadWrite, true, false));
    EXPECT_EQ(file.size(), 0);
    file.write("0123456789", 10);
    file.close();

    // Creation asked for on a file that exists keeps its bytes, and a file opened with FileWrite
    // can be read as well.
    ASSERT_TRUE(file.open(path(name), FileWrite, true, false));
    EXPECT_EQ(file.position(), 0);
    EXPECT_EQ(readAll(file), "0123456789");
    // The offset counts back from the end as a positive number: 10 - 5 = 5. The FreeImage seek
    // below takes a negative one instead.
    file.setPosition(5, orvel::StreamFromEnd);
    EXPECT_EQ(file.position(), 5);
    file.close();

    ASSERT_TRUE(file.open(path(name), FileReadWrite, true, true));
    EXPECT_EQ(file.size(), 0);
    file.close();
    EXPECT_EQ(fs::file_size(name), 0u);

    // A folder does not open as a file, and a missing parent folder is not created.
    EXPECT_FALSE(file.open(path(folder.path()), FileReadOnly, false, false));
    EXPECT_FALSE(file.open(path(folder / "missing/file"), FileReadWrite, true, false));
}

TEST(FileTest, WritesInTheMiddleKeepTheBytesAround)
{
    TemporaryFolder folder;
    writeText(folder / "file", "0123456789");
    {
        File file;
        ASSERT_TRUE(file.open(path(folder / "file"), FileReadWrite, false, false));
        file.setPosition(3, orvel::StreamFromStart);
        file.write("abc", 3);
        EXPECT_EQ(file.size(), 10);
        // The destructor writes out what is still buffered.
    }
    EXPECT_EQ(contentsOf(folder / "file"), "012abc6789");

    File file;
    ASSERT_TRUE(file.open(path(folder / "file"), FileReadWrite, false, false));
    file.setSize(4);
    file.close();
    EXPECT_EQ(contentsOf(folder / "file"), "012a");
}

TEST(FileTest, ReadsAtAPlaceLeaveTheStreamWhereItWas)
{
    TemporaryFolder folder;
    std::string bytes;
    // 7 and 26 share no factor, so the letters repeat only after 26 bytes and a read from a
    // slightly wrong place gives other text.
    for (int index = 0; index < 100'000; ++index)
        bytes += char('a' + index * 7 % 26);
    writeText(folder / "file", bytes);
    File file;
    ASSERT_TRUE(file.open(path(folder / "file"), FileReadOnly, false, false));
    // After this one-byte read the stream stands at 4. The last read must therefore give byte 4,
    // "c", after the "v" of byte 3, whatever the reads in between did.
    file.setPosition(3, orvel::StreamFromStart);
    char first = 0;
    file.read(&first, 1);

    char part[10] { };
    EXPECT_EQ(file.readAt(part, 10, 50'000), 10);
    EXPECT_EQ(std::string(part, 10), bytes.substr(50'000, 10));
    EXPECT_EQ(file.readAt(part, 10, 99'995), 5) << "short at the end";
    // A place past the end gives 0 bytes; -1 is what a closed file gives.
    EXPECT_EQ(file.readAt(part, 10, 200'000), 0);
    // Whole, in one part or many (more than bytes, too): exactly the bytes, or false when the
    // file ends first.
    for (int threads : { 1, 3, 8 }) {
        std::string read(bytes.size(), '\0');
        EXPECT_TRUE(file.readAllAt(read.data(), (long long)read.size(), 0, threads)) << threads;
        EXPECT_TRUE(read == bytes) << threads;
        // From byte 1 only 99,999 bytes are left of the 100,000 asked for.
        EXPECT_FALSE(file.readAllAt(read.data(), (long long)read.size(), 1, threads)) << threads;
    }
    char few[2] { };
    EXPECT_TRUE(file.readAllAt(few, 2, 7, 8));
    EXPECT_EQ(std::string(few, 2), bytes.substr(7, 2));
    char next = 0;
    file.read(&next, 1);
    EXPECT_EQ(std::string({ first, next }), bytes.substr(3, 2)) << "the stream did not move";

    File closed;
    EXPECT_EQ(closed.readAt(part, 10, 0), -1);
    EXPECT_FALSE(closed.readAllAt(part, 10, 0, 2));
}

TEST(FileTest, CreatingNeverFollowsADanglingLink)
{
    TemporaryFolder folder;
    // The link's target does not exist. A plain open with creation would follow the link and make
    // "elsewhere".
    fs::create_symlink(folder / "elsewhere", folder / "link");
    File file;
    EXPECT_FALSE(file.open(path(folder / "link"), FileReadWrite, true, false));
    EXPECT_FALSE(fs::exists(folder / "elsewhere"));
}

TEST(FileTest, DecomposedAndNonUTF8NamesOpenThroughTheNamesTheProgramHolds)
{
    TemporaryFolder folder;
    writeText(folder / "Cafe\xCC\x81.txt", "decomposed");
    // The byte FF never occurs in UTF-8, so the listed name must still lead back to this file.
    writeText(folder / "raw-\xFF.txt", "raw");

    File file;
    ASSERT_TRUE(file.open(path(folder / "Caf\xC3\xA9.txt"), FileReadOnly, false, false));
    EXPECT_EQ(readAll(file), "decomposed");

    std::vector<String> names;
    ASSERT_TRUE(File::folderItems(path(folder.path()), names));
    for (const String& name : names) {
        ASSERT_TRUE(file.open(String(path(folder.path() + "/"), name), FileReadOnly, false, false)) << name.asCString();
        EXPECT_FALSE(readAll(file).empty());
    }
}

TEST(FileTest, WholeFileIsReplacedOnlyWhenComplete)
{
    TemporaryFolder folder;
    writeText(folder / "page.html", "old");
    EXPECT_TRUE(File::writeWholeFile(path(folder / "page.html"), "new", 3));
    EXPECT_EQ(contentsOf(folder / "page.html"), "new");

    std::string error;
    EXPECT_FALSE(File::writeWholeFile(path(folder / "missing/page.html"), "new", 3, &error));
    EXPECT_FALSE(error.empty());
}

} // namespace

namespace {

TEST(FreeImageIOTest, CallbacksMoveThroughTheDataInWholeItems)
{
    std::string bytes(100, 'x');
    orvel::Data data(bytes.data(), 100, false);
    EXPECT_EQ(orvel::FIfunc_SeekProc(&data, -4, SEEK_END), 0);
    EXPECT_EQ(orvel::FIfunc_TellProc(&data), 96);
    orvel::FIfunc_SeekProc(&data, 90, SEEK_SET);
    char buffer[12];
    // From 90 ten bytes are left, which make two whole items of four. The position still ends at
    // 100, not 98, so going back 10 gives 90.
    EXPECT_EQ(orvel::FIfunc_ReadProc(buffer, 4, 3, &data), 2u);
    EXPECT_EQ(orvel::FIfunc_ReadProc(buffer, 0, 3, &data), 0u);
    orvel::FIfunc_SeekProc(&data, -10, SEEK_CUR);
    EXPECT_EQ(orvel::FIfunc_TellProc(&data), 90);
}

} // namespace
