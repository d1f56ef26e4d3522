#include "CatalogueFixture.h"

#include "catalog/ParallelItemsWriter.h"
#include "core/Data.h"
#include "metadata/MBMetadata.h"

#include <cstdint>
#include <set>
#include <string>

using namespace orvel;

namespace {

// Items enough that their records are written in three ranges or more.
constexpr int largeItemCount = 30000;

// FNV-1a: a digest of the bytes, to compare with those the writer gave before it wrote ranges.
uint64_t digestOf(const std::string& bytes)
{
    uint64_t digest = 0xcbf29ce484222325ull;
    for (unsigned char byte : bytes)
        digest = (digest ^ byte) * 0x100000001b3ull;
    return digest;
}

class ParallelItemsWriterTest : public CatalogueFileTestBase {
protected:
    void TearDown() override
    {
        ParallelItemsWriter::setEnabledForTesting(true);
        CatalogueFileTestBase::TearDown();
    }

    // Many items of every kind, and a few set aside, so that every pool and every kind of record
    // is renumbered somewhere.
    MediaBrowserLibrary* large()
    {
        auto [filled, many] = manyItems("Large", largeItemCount);
        // Set aside: one held by the catalogue and a group, one by a group only.
        MediaBrowserFile* loose = newItem("/Set/aside/loose.jpg");
        loose->retain();
        loose->retain();
        filled->ignoredFiles().insert(loose);
        many->ignoredFiles.insert(loose);
        MediaBrowserFile* grouped = newItem("/Set/aside/grouped.mov");
        grouped->retain();
        many->ignoredFiles.insert(grouped);
        return filled;
    }

    static std::string binaryOf(MediaBrowserLibrary* catalogue, bool inRanges)
    {
        ParallelItemsWriter::setEnabledForTesting(inRanges);
        Data content;
        content.mode = StreamModeBinary;
        catalogue->write(content);
        return std::string(reinterpret_cast<const char*>(content.bytes()), size_t(content.size()));
    }

    // A catalogue read from the bytes, the items of `setAside` set aside again; null when the
    // bytes do not read.
    MediaBrowserLibrary* readBack(const std::string& bytes, std::initializer_list<const char*> setAside)
    {
        Data content(bytes.data(), (long long)bytes.size(), false);
        content.mode = StreamModeBinary;
        content.setPosition(0, StreamFromStart);
        MediaBrowserLibrary* copy = catalogue("Copy");
        for (const char* path : setAside)
            MediaServer::introspectFailledMediaID.insert(MediaServer::server()->urlToID(String(path), false));
        bool read = copy->read(content);
        MediaServer::introspectFailledMediaID.clear();
        if (read)
            expectCatalogueInvariants(copy);
        return read ? copy : nullptr;
    }
};

} // namespace

TEST_F(ParallelItemsWriterTest, RecordsWrittenInRangesAreThoseWrittenOneByOne)
{
    MediaBrowserLibrary* original = large();
    int rangedBefore = ParallelItemsWriter::rangedWritesForTesting();
    std::string inRanges = binaryOf(original, true);
    ASSERT_EQ(ParallelItemsWriter::rangedWritesForTesting(), rangedBefore + 1) << "written in ranges";
    std::string oneByOne = binaryOf(original, false);
    EXPECT_EQ(ParallelItemsWriter::rangedWritesForTesting(), rangedBefore + 1);
    EXPECT_EQ(inRanges.size(), oneByOne.size());
    EXPECT_TRUE(inRanges == oneByOne);
    // What the writer gave for this catalogue before it wrote in ranges, its pools then put in
    // the order of their texts.
    EXPECT_EQ(digestOf(oneByOne), 0x3a5821308470c412ull) << std::hex << digestOf(oneByOne);

    // The items set aside stay aside while their media still fails.
    MediaBrowserLibrary* copy = readBack(inRanges, { "/Set/aside/loose.jpg", "/Set/aside/grouped.mov" });
    ASSERT_TRUE(copy);
    EXPECT_EQ(contentOf(copy), contentOf(original));
}

TEST_F(ParallelItemsWriterTest, ItemsSetAsideTwiceUnderOneIdLeaveTheNumbersOfTheOthers)
{
    MediaBrowserLibrary* original = catalogue("Twice");
    MediaBrowserGroup* group = addGroup(original, original->rootGroup(), "Group", { "/kept/a.jpg" });
    // Two objects of one path, the catalogue's and the group's, and one set aside after them.
    auto setAside = [](std::set<MediaBrowserFile*>& set, const char* path) {
        MediaBrowserFile* item = newItem(path);
        item->retain();
        set.insert(item);
    };
    setAside(original->ignoredFiles(), "/aside/twice.jpg");
    setAside(group->ignoredFiles, "/aside/twice.jpg");
    setAside(group->ignoredFiles, "/aside/after.jpg");

    MediaBrowserLibrary* copy = readBack(binaryOf(original, true), { "/aside/twice.jpg", "/aside/after.jpg" });
    ASSERT_TRUE(copy);
    std::set<std::string> aside;
    for (MediaBrowserFile* item : copy->rootGroup()->subgroups[0]->ignoredFiles)
        aside.insert(item->url().asCString());
    EXPECT_EQ(aside, (std::set<std::string> { "/aside/twice.jpg", "/aside/after.jpg" }));
}
