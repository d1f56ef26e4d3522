#include "platform/linux/ZipEntryReader.h"
#include "platform/linux/ZipLibrary.h"

#include "platform/TemporaryFolder.h"
#include "support/MappedLibrary.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace orvel;

namespace {

// A process with every library of the program maps neither libzip nor the crypto library it
// brings until an archive is read: the start no longer loads and relocates them.
TEST(ZipLibraryTest, IsLoadedByTheFirstArchiveNotByTheStart)
{
    for (const char* library : { "libzip.so", "libcrypto.so" })
        EXPECT_FALSE(libraryMapped(library)) << library;

    TemporaryFolder folder;
    std::string notAnArchive = folder.path() + "/plain.key";
    std::string copy = folder.path() + "/Thumbnail.jpg";
    std::string error;
    EXPECT_FALSE(ZipEntryReader::extract(notAnArchive, "QuickLook/Thumbnail.jpg", copy, 1 << 20, error));
    EXPECT_EQ(error, notAnArchive + ": not a zip file that can be read");
    EXPECT_FALSE(std::filesystem::exists(copy));

    EXPECT_EQ(ZipLibrary::loadProblem(), "");
    EXPECT_TRUE(libraryMapped("libzip.so"));
}

} // namespace
