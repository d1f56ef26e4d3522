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

    // The fixture and a group of many items. Names, values and codecs come back in later items
    // and some first appear there, folders run across where ranges split, and a few items are
    // set aside, so that every pool and every kind of record is renumbered somewhere.
    MediaBrowserLibrary* large()
    {
        MediaBrowserLibrary* filled = fixture("Large");
        MediaBrowserGroup* many = addGroup(filled, filled->rootGroup(), "Many");
        many->sortID = filled->takeGroupSorterID();
        for (int index = 0; index < largeItemCount; ++index) {
            std::string path = "/Pictures/" + std::to_string(index / 700) + "/IMG_" + std::to_string(index % 9000) + ".jpg";
            MediaBrowserFile* item = filled->subscribeFile(newItem(path.c_str()), false);
            item->mediaType = index % 5 ? MediaTypeImage : MediaTypeMovie;
            item->width = 1000 + index % 7;
            item->rate = index % 6;
            item->creationDate = Date { 1 + index % 28, 1 + index % 12, 2000 + index % 20, index % 60, index % 60, index % 24 };
            if (index % 3 == 0)
                item->userMetadata[3] = MBMetadata::stringToKey(String(("Person " + std::to_string(index % 40)).c_str()));
            if (index % 4 == 0)
                item->userMetadata[4] = MBMetadata::stringToKey(String(("Place " + std::to_string(index / 1000)).c_str()));
            if (index % 11 == 0)
                item->videoCodec = String(("Codec " + std::to_string(index / 2500)).c_str());
            if (index % 17 == 0)
                item->soundCodec = String("AAC");
            if (index % 997 == 0)
                item->alternativeImages = std::vector<int> { MediaServer::server()->urlToID(String((path + ".alt").c_str()), false) };
            if (index % 13 == 0)
                item->manualPositions[many->sortID] = index;
            item->retain();
            ++item->nGroup;
            many->content[item->urlID()] = item;
            if (index % 5000 == 1) {
                item->retain();
                filled->itsLastImportFiles()[item->urlID()] = item;
            }
        }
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
    // What the writer gave for this catalogue before it wrote in ranges.
    EXPECT_EQ(digestOf(oneByOne), 0xd14258036056a85eull) << std::hex << digestOf(oneByOne);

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
