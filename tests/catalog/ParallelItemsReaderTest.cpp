#include "CatalogueFixture.h"

#include "catalog/ParallelItemsReader.h"
#include "catalog/ParallelItemsWriter.h"
#include "core/Data.h"
#include "metadata/MBMetadata.h"

#include <map>
#include <random>
#include <string>
#include <thread>

using namespace orvel;

namespace {

// Items enough that their records are read in three ranges or more.
constexpr int largeItemCount = 25000;

class ParallelItemsReaderTest : public CatalogueFileTestBase {
protected:
    void TearDown() override
    {
        ParallelItemsReader::setEnabledForTesting(true);
        CatalogueFileTestBase::TearDown();
    }

    MediaBrowserLibrary* large() { return manyItems("Large", largeItemCount).first; }

    // Whether the bytes read, and what they read into (written again), with the records read
    // in ranges or one by one.
    std::pair<bool, std::string> readWith(bool inRanges, const std::string& bytes)
    {
        ParallelItemsReader::setEnabledForTesting(inRanges);
        MediaBrowserLibrary* copy = catalogue(inRanges ? "In ranges" : "One by one");
        Data content(bytes.data(), (long long)bytes.size(), false);
        content.mode = StreamModeBinary;
        content.setPosition(0, StreamFromStart);
        bool read = copy->read(content);
        expectCatalogueInvariants(copy);
        return { read, binaryOf(copy) };
    }

    static std::string binaryOf(MediaBrowserLibrary* catalogue)
    {
        Data content;
        content.mode = StreamModeBinary;
        catalogue->write(content);
        return std::string(reinterpret_cast<const char*>(content.bytes()), size_t(content.size()));
    }
};

} // namespace

TEST_F(ParallelItemsReaderTest, RecordsReadInRangesGiveTheCatalogueTheyCameFrom)
{
    MediaBrowserLibrary* original = large();
    std::string bytes = binaryOf(original);
    int rangedBefore = ParallelItemsReader::rangedReadsForTesting();
    auto [read, written] = readWith(true, bytes);
    ASSERT_TRUE(read);
    MediaBrowserLibrary* inRanges = made.back();
    EXPECT_EQ(ParallelItemsReader::rangedReadsForTesting(), rangedBefore + 1) << "read in ranges";
    EXPECT_TRUE(written == bytes);
    // The text form holds what the binary one may not show (the items' own state).
    EXPECT_EQ(contentOf(inRanges), contentOf(original));
    // The paths, hashed on the reading threads, are found under the ids the server gave them.
    auto idsOf = [](MediaBrowserLibrary* catalogue) {
        std::vector<int> ids;
        for (const auto& entry : catalogue->items())
            ids.push_back(entry.first);
        return ids;
    };
    EXPECT_EQ(idsOf(inRanges), idsOf(original));
    EXPECT_TRUE(readWith(false, bytes) == std::make_pair(true, written));
}

// An item read holds its path in the media server, where the catalogue it came from holds it:
// what it read is its own only until the server names the path.
TEST_F(ParallelItemsReaderTest, ItemsReadShareTheServersCopiesOfTheirPaths)
{
    MediaBrowserLibrary* original = large();
    std::map<int, const void*> kept;
    for (const auto& [urlID, item] : original->items())
        kept[urlID] = item->urlUnits().data;
    std::string bytes = binaryOf(original);
    for (bool inRanges : { true, false }) {
        ASSERT_TRUE(readWith(inRanges, bytes).first);
        int shared = 0;
        for (const auto& [urlID, item] : made.back()->items()) {
            EXPECT_EQ(item->ownURLUnits().length, 0) << item->url().asCString();
            shared += kept[urlID] == item->urlUnits().data ? 1 : 0;
        }
        EXPECT_EQ(shared, int(original->items().size())) << (inRanges ? "in ranges" : "one by one");
    }
}

TEST_F(ParallelItemsReaderTest, DamagedRecordsReadAsTheyDoOneByOne)
{
    std::string bytes = binaryOf(large());
    // Damage anywhere in the later items, and a file cut short: each time the catalogue read is
    // the one the records read one by one give, or none on both sides.
    std::mt19937 random(20261228);
    std::uniform_int_distribution<size_t> position(bytes.size() / 4, bytes.size() - 64);
    // A user value's pool index out of the pool fails its record, in ranges as one by one.
    auto valueIndexAfter = [&](size_t from) { return bytes.find(std::string("\0\0\0\x03\0\0\0", 7), from) + 4; };
    const size_t valueIndexes[] = { valueIndexAfter(bytes.size() * 6 / 10), valueIndexAfter(bytes.size() * 85 / 100) };
    for (int round = 0; round < 10; ++round) {
        std::string damaged = bytes;
        if (round < 2)
            damaged.replace(valueIndexes[round], 4, "\x7F\xFF\xFF\xF0");
        else
            damaged[position(random)] = char(round % 2 ? 0xFF : 0x7F);
        if (round == 9)
            damaged.resize(damaged.size() * 3 / 4);
        auto inRanges = readWith(true, damaged);
        auto oneByOne = readWith(false, damaged);
        EXPECT_EQ(inRanges.first, oneByOne.first) << round;
        EXPECT_TRUE(inRanges.second == oneByOne.second) << round;
    }
}

// Catalogues read and written in ranges on several threads at once, each range on threads of
// its own, sound and damaged files among them: every one reads and writes what the records
// one by one give, whether its ranges count or fall back.
TEST_F(ParallelItemsReaderTest, CataloguesReadAndWrittenInRangesAtOnceMatchOneByOne)
{
    MediaBrowserLibrary* original = large();
    std::string bytes = binaryOf(original);
    std::string damaged = bytes;
    size_t valueIndex = damaged.find(std::string("\0\0\0\x03\0\0\0", 7), damaged.size() * 7 / 10) + 4;
    damaged.replace(valueIndex, 4, "\x7F\xFF\xFF\xF0");
    const std::pair<bool, std::string> expected[] = { readWith(false, bytes), readWith(false, damaged) };
    ASSERT_TRUE(expected[0].first);

    ParallelItemsReader::setEnabledForTesting(true);
    ParallelItemsWriter::setEnabledForTesting(true);
    int rangedReads = ParallelItemsReader::rangedReadsForTesting();
    int rangedWrites = ParallelItemsWriter::rangedWritesForTesting();
    constexpr int readers = 4;
    std::vector<MediaBrowserLibrary*> copies;
    for (int index = 0; index < readers; ++index)
        copies.push_back(catalogue(("Copy " + std::to_string(index)).c_str()));
    std::vector<std::pair<bool, std::string>> results(readers);
    std::vector<std::string> rewritten(2);
    std::vector<std::thread> threads;
    for (int index = 0; index < readers; ++index)
        threads.emplace_back([&, index] {
            const std::string& source = index % 2 ? damaged : bytes;
            Data content(source.data(), (long long)source.size(), false);
            content.mode = StreamModeBinary;
            content.setPosition(0, StreamFromStart);
            results[index].first = copies[index]->read(content);
            results[index].second = binaryOf(copies[index]);
        });
    for (std::string& text : rewritten)
        threads.emplace_back([&] { text = binaryOf(original); });
    for (std::thread& thread : threads)
        thread.join();

    for (int index = 0; index < readers; ++index) {
        EXPECT_EQ(results[index].first, expected[index % 2].first) << index;
        EXPECT_TRUE(results[index].second == expected[index % 2].second) << index;
        expectCatalogueInvariants(copies[index]);
    }
    for (const std::string& text : rewritten)
        EXPECT_TRUE(text == bytes);
    EXPECT_GE(ParallelItemsReader::rangedReadsForTesting(), rangedReads + readers / 2) << "the sound ones in ranges";
    EXPECT_GE(ParallelItemsWriter::rangedWritesForTesting(), rangedWrites + 2 + readers / 2) << "the writes of whole catalogues in ranges";
}
