/*
 * Drives FormattedStream over a file held in memory: chunks are written, resized, renamed,
 * compressed, moved and deleted, then the header is saved and the file is loaded again. Many tests
 * check exact offsets and free blocks, counting from byte 16, where data begins behind the file
 * header. Space given up by a chunk that the saved header still names becomes free with the next
 * writeHeader(), so the order of saves and changes decides what a test sees. The last tests load
 * hand-made, damaged and shortened files and expect a refusal to write.
 */
#include "core/FormattedStreamSupport.h"

#include "core/Data.h"
#include "core/FormattedStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>

using namespace orvel;
using namespace orvel::testing;

namespace {

constexpr uint32_t PREV = fourCC("PREV");
constexpr uint32_t META = fourCC("META");

Bytes bytesOf(const Data& data)
{
    return Bytes(data.bytes(), data.bytes() + data.size());
}

// A container kept in memory with its header inside, reopened at will.
class InMemoryContainer : public ::testing::Test {
protected:
    FormattedStream& open()
    {
        // The container works on m_file directly, so what it writes can be inspected there byte by
        // byte.
        m_container = std::make_unique<FormattedStream>(&m_file, String());
        return *m_container;
    }
    FormattedStream& reopen()
    {
        // The old container has to go before the new one is made. The assignment in open() builds
        // the new object first, so without this reset two containers would work on m_file for a
        // moment, and the old one would end after the new one had loaded.
        m_container.reset();
        return open();
    }
    FormattedStream& container() { return *m_container; }
    Data& file() { return m_file; }

    std::optional<FSBlock> freeBlockAt(long long offset)
    {
        // Finds a block by its exact start; an offset inside a larger free block gives nothing.
        for (const FSBlock& block : container().freeBlockList()) {
            if (block.offset == offset)
                return block;
        }
        return std::nullopt;
    }
    FSChunk* chunk(uint32_t type, int32_t id)
    {
        // Looked up anew at each call, because a pointer taken before reopen() would belong to a
        // destroyed container.
        return container().getChunk(container().getChunkTypeNode(type), id);
    }

    // Members are destroyed in reverse order, so m_file has to stand before m_container, which
    // points to it.
    Data m_file;
    std::unique_ptr<FormattedStream> m_container;
};

TEST_F(InMemoryContainer, NewContainerWritesOnlyItsFileHeader)
{
    open();
    // The last eight bytes are the header's offset; they stay zero as long as no header has been
    // saved.
    const uint8_t expected[16] = { 0, 0, 0, 0, 'O', 'R', 'V', '3', 0, 0, 0, 0, 0, 0, 0, 0 };
    ASSERT_EQ(file().size(), 16);
    EXPECT_EQ(std::memcmp(file().bytes(), expected, 16), 0);
    EXPECT_EQ(container().format, 3);
    EXPECT_FALSE(container().refusesWrites());
}

TEST_F(InMemoryContainer, ChunkStreamPositionsAndReads)
{
    FormattedStream& fs = open();
    fs.openChunk(PREV, 5);
    EXPECT_EQ(fs.size(), 0);
    Bytes ten = patternBytes(10, 1);
    EXPECT_EQ(fs.write(ten.data(), 10), 10);
    EXPECT_EQ(fs.size(), 10);
    EXPECT_EQ(fs.position(), 10);

    uint8_t four[4];
    fs.setPosition(8, StreamFromStart);
    // A read that cannot be met in full takes nothing: two bytes are left behind position 8, four
    // are asked for, and the position stays.
    EXPECT_EQ(fs.read(four, 4), 0);
    EXPECT_EQ(fs.position(), 8);
    // Positions past the end stop at the size, here 10. Offsets from the end count backwards, so 3
    // gives 7, while an offset from the current position is added, so -2 then gives 5.
    fs.setPosition(100, StreamFromStart);
    EXPECT_EQ(fs.position(), 10);
    fs.setPosition(3, StreamFromEnd);
    EXPECT_EQ(fs.position(), 7);
    fs.setPosition(-2, StreamFromCurrent);
    EXPECT_EQ(fs.position(), 5);
    ASSERT_EQ(fs.read(four, 4), 4);
    EXPECT_EQ(std::memcmp(four, ten.data() + 5, 4), 0);
}

TEST_F(InMemoryContainer, WritePastTheEndGrowsToTheWritesEnd)
{
    FormattedStream& fs = open();
    putChunk(fs, PREV, 1, patternBytes(10, 2));
    fs.openChunk(PREV, 1);
    // Four of the eight bytes replace old ones at 6 to 9 and four extend the chunk to 14.
    fs.setPosition(6, StreamFromStart);
    Bytes eight = patternBytes(8, 3);
    fs.write(eight.data(), 8);
    EXPECT_EQ(fs.size(), 14);
    Bytes expected = patternBytes(10, 2);
    expected.resize(6);
    expected.insert(expected.end(), eight.begin(), eight.end());
    EXPECT_EQ(readChunk(fs, PREV, 1), expected);
}

TEST_F(InMemoryContainer, NamesAndIds)
{
    FormattedStream& fs = open();
    for (int32_t id : { 0, 1, 3 })
        putChunk(fs, PREV, id, patternBytes(4, id));
    int32_t id = -5;
    // An unknown name creates a chunk under the lowest unused id. With 0, 1 and 3 taken that is 2,
    // and it is reported through the pointer.
    fs.openChunk(PREV, String("holiday.jpg"), &id);
    EXPECT_EQ(id, 2);
    fs.closeChunk();

    // Two chunks of one name: deleting the indexed one hands the name to the other.
    fs.renameChunk(PREV, 0, "same");
    fs.renameChunk(PREV, 3, "same");
    fs.openChunk(PREV, String("same"), &id);
    // Of two chunks with one name, the one renamed last is found.
    EXPECT_EQ(id, 3);
    fs.deleteChunk(PREV, 3);
    fs.openChunk(PREV, String("same"), &id);
    EXPECT_EQ(id, 0);
    fs.closeChunk();

    fs.writeHeader();
    FormattedStream& again = reopen();
    // After loading, lookups by name have to work from the names saved in the header.
    again.openChunk(PREV, String("holiday.jpg"), &id);
    EXPECT_EQ(id, 2);
    again.openChunk(PREV, String("same"), &id);
    EXPECT_EQ(id, 0);
}

TEST_F(InMemoryContainer, TheLastChunkOfATypeTakesTheTypeAlong)
{
    FormattedStream& fs = open();
    putChunk(fs, PREV, 1, patternBytes(20, 1));
    putChunk(fs, META, 1, patternBytes(20, 2));
    fs.deleteChunk(META, 1);
    EXPECT_EQ(fs.getChunkTypeNode(META), nullptr);
    fs.writeHeader();
    FormattedStream& again = reopen();
    EXPECT_EQ(again.getChunkTypeNode(META), nullptr);
    // The header has a chunk type of its own, which must not show up among the loaded types.
    EXPECT_EQ(again.getChunkTypeNode(FormattedStream::headerChunkType), nullptr);
    ASSERT_EQ(again.chunkTypeList().size(), 1u);
    EXPECT_EQ(readChunk(again, PREV, 1), patternBytes(20, 1));
}

TEST_F(InMemoryContainer, CompressedChunksRoundTrip)
{
    FormattedStream& fs = open();
    Bytes same(1000, 'x');
    fs.openChunk(PREV, 1);
    fs.setChunkCompression(PREV, 1, 1);
    fs.write(same.data(), 1000);
    fs.closeChunk();
    // The size in the chunk table is the stored one, so a thousand equal bytes must take less than
    // 1000 there although readers still see 1000.
    EXPECT_LT(chunk(PREV, 1)->size, 1000);
    EXPECT_GT(chunk(PREV, 1)->size, 12);

    // Contents of 1 to 3 bytes need a zip block of their own.
    for (int32_t id = 2; id <= 4; ++id) {
        fs.openChunk(PREV, id);
        fs.setChunkCompression(PREV, id, 1);
        // Ids 2 to 4 get contents of 1, 2 and 3 bytes.
        Bytes tiny = patternBytes(size_t(id - 1), id);
        fs.write(tiny.data(), (long long)tiny.size());
        fs.closeChunk();
    }
    fs.writeHeader();
    FormattedStream& again = reopen();
    EXPECT_EQ(readChunk(again, PREV, 1), same);
    for (int32_t id = 2; id <= 4; ++id)
        EXPECT_EQ(readChunk(again, PREV, id), patternBytes(size_t(id - 1), id));
    EXPECT_EQ(again.getChunk(again.getChunkTypeNode(PREV), 1)->compression, 1);
}

TEST_F(InMemoryContainer, SwitchingCompressionKeepsTheContent)
{
    FormattedStream& fs = open();
    Bytes content = patternBytes(3000, 9);
    putChunk(fs, PREV, 1, content);
    putChunk(fs, PREV, 2, patternBytes(50, 10));
    fs.openChunk(PREV, 2);
    // Chunk 1 is converted while chunk 2 is open. The conversion has to rewrite chunk 1's stored
    // bytes and then leave chunk 2 as the opened one.
    fs.setChunkCompression(PREV, 1, 1);
    EXPECT_EQ(fs.openedChunk(), chunk(PREV, 2));
    EXPECT_EQ(readChunk(fs, PREV, 1), content);
    fs.writeHeader();
    EXPECT_EQ(readChunk(reopen(), PREV, 1), content);
    EXPECT_EQ(chunk(PREV, 1)->compression, 1);

    // reopen() destroyed the container that fs refers to, so the test goes on through container().
    container().setChunkCompression(PREV, 1, 0);
    EXPECT_EQ(chunk(PREV, 1)->compression, 0);
    // Without compression the stored size is the content's own length again.
    EXPECT_EQ(chunk(PREV, 1)->size, 3000);
    EXPECT_EQ(readChunk(container(), PREV, 1), content);

    // A missing chunk changes nothing, the context stack included.
    container().setChunkCompression(PREV, 99, 1);
    EXPECT_EQ(chunk(PREV, 99), nullptr);
}

TEST_F(InMemoryContainer, StreamContextsKeepUnsavedCompressedContent)
{
    FormattedStream& fs = open();
    fs.openChunk(PREV, 1);
    fs.setChunkCompression(PREV, 1, 1);
    Bytes content = patternBytes(100, 4);
    fs.write(content.data(), 100);
    fs.setPosition(7, StreamFromStart);
    // At this point the 100 bytes were written but the chunk was not closed. The stored context
    // has to carry them, together with position 7, across the work on chunk 2.
    fs.storeStreamContext();
    putChunk(fs, PREV, 2, patternBytes(30, 5));
    fs.restoreStreamContext();
    EXPECT_EQ(fs.openedChunk(), chunk(PREV, 1));
    EXPECT_EQ(fs.position(), 7);
    EXPECT_EQ(fs.size(), 100);
    fs.closeChunk();
    EXPECT_EQ(readChunk(fs, PREV, 1), content);

    // A chunk deleted while a context refers to it leaves nothing open behind.
    fs.openChunk(PREV, 2);
    fs.storeStreamContext();
    fs.deleteChunk(PREV, 2);
    fs.restoreStreamContext();
    EXPECT_EQ(fs.openedChunk(), nullptr);
    EXPECT_EQ(tablesProblem(fs), "");
}

TEST_F(InMemoryContainer, ExportImportAndDuplicate)
{
    FormattedStream& fs = open();
    Bytes content = patternBytes(5000, 6);
    putChunk(fs, PREV, 1, content);
    Data exported;
    fs.exportChunk(PREV, 1, &exported);
    EXPECT_EQ(bytesOf(exported), content);

    putChunk(fs, PREV, 2, patternBytes(9000, 7));
    // Exporting left the position at the end of the data; the import reads on from the current
    // position and would find nothing there.
    exported.setPosition(0, StreamFromStart);
    fs.importChunk(&exported, 5000, PREV, 2);
    // No tail of the older, longer content survives.
    EXPECT_EQ(readChunk(fs, PREV, 2), content);

    fs.openChunk(META, 1);
    fs.setChunkCompression(META, 1, 1);
    fs.write(content.data(), 2000);
    fs.closeChunk();
    fs.duplicateChunk(META, 1, META, 2);
    fs.duplicateChunk(PREV, 2, PREV, 3);
    // Duplicating a chunk that does not exist creates no target.
    fs.duplicateChunk(PREV, 77, PREV, 4);
    EXPECT_EQ(chunk(PREV, 4), nullptr);
    fs.writeHeader();
    FormattedStream& again = reopen();
    EXPECT_EQ(readChunk(again, META, 2), Bytes(content.begin(), content.begin() + 2000));
    // A duplicate takes over the compression state along with the content.
    EXPECT_EQ(chunk(META, 2)->compression, 1);
    EXPECT_EQ(readChunk(again, PREV, 3), content);
    EXPECT_EQ(tablesProblem(again), "");
}

// Chunks of a page or more start where their reads and writes take whole folios of the page
// cache; the bytes skipped for that are free blocks that smaller chunks can take.
TEST_F(InMemoryContainer, LargeChunksStartOnPageCacheBoundaries)
{
    struct Case {
        const char* what;
        std::vector<long long> sizes;
        std::vector<long long> offsets;
        std::vector<FSBlock> freeBlocks;
    };
    // In the fourth case the 16384-byte chunk follows directly at 33384, because the next 16 KB
    // boundary, 49152, would cost 15768 bytes. It ends at 49768. The 65536-byte chunk may skip a
    // sixteenth, 4096 bytes, so it moves on to the page boundary at 53248 and leaves 3480 bytes
    // free. In the last case 300 bytes go to 16, which cuts the free block of 16368 bytes to
    // 16068.
    const Case cases[] = {
        { "16 KB chunks back to back from the first 16 KB boundary", { 16384, 16384, 16384 },
            { 16384, 32768, 49152 }, { { 16, 16368 } } },
        { "a chunk of a few pages on the first page boundary", { 5000 }, { 4096 }, { { 16, 4080 } } },
        { "small chunks pack, a large one behind them skips to its boundary", { 100, 200, 16384 },
            { 16, 116, 16384 }, { { 316, 16068 } } },
        { "no more than a sixteenth of a chunk is skipped", { 17000, 16384, 65536 }, { 16384, 33384, 53248 },
            { { 16, 16368 }, { 49768, 3480 } } },
        { "a small chunk takes the skipped bytes", { 16384, 300 }, { 16384, 16 }, { { 316, 16068 } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // All cases share one fixture, so the old container is ended before its file is emptied
        // for the next one.
        m_container.reset();
        m_file.setSize(0);
        m_file.setPosition(0, StreamFromStart);
        FormattedStream& fs = open();
        for (size_t i = 0; i < c.sizes.size(); ++i)
            putChunk(fs, PREV, int32_t(i), patternBytes(size_t(c.sizes[i]), uint32_t(i)));
        for (size_t i = 0; i < c.offsets.size(); ++i)
            EXPECT_EQ(chunk(PREV, int32_t(i))->offset, c.offsets[i]) << "chunk " << i;
        // Nothing has been saved yet, so no old header holds on to the skipped bytes and they must
        // be listed as free at once.
        EXPECT_EQ(fs.freeBlockList(), c.freeBlocks);
        EXPECT_EQ(tablesProblem(fs), "");
        fs.writeHeader();
        FormattedStream& again = reopen();
        for (size_t i = 0; i < c.sizes.size(); ++i)
            EXPECT_EQ(readChunk(again, PREV, int32_t(i)), patternBytes(size_t(c.sizes[i]), uint32_t(i))) << "chunk " << i;
        EXPECT_EQ(tablesProblem(again), "");
    }
}

// Lays chunks of the given sizes one behind the other (ids 0, 1, ...), saves, deletes the ones
// marked as holes and saves again, so that the holes are free blocks.
void layOut(FormattedStream& fs, const std::vector<std::pair<long long, bool>>& layout)
{
    for (size_t i = 0; i < layout.size(); ++i)
        putChunk(fs, PREV, int32_t(i), patternBytes(size_t(layout[i].first), uint32_t(i)));
    fs.writeHeader();
    for (size_t i = 0; i < layout.size(); ++i) {
        if (layout[i].second)
            fs.deleteChunk(PREV, int32_t(i));
    }
    // The first save recorded the chunks that are now deleted. Their bytes become free when this
    // second save replaces that header.
    fs.writeHeader();
}

TEST_F(InMemoryContainer, GrowsInPlaceIntoTheFollowingFreeBlock)
{
    FormattedStream& fs = open();
    // Chunk 0 lies at 16 to 116 and the hole at 116 to 416. Growing by 100 takes the front of the
    // hole and leaves 200 bytes at 216.
    layOut(fs, { { 100, false }, { 300, true }, { 100, false } });
    ASSERT_TRUE(freeBlockAt(116));
    fs.openChunk(PREV, 0);
    fs.setSize(200);
    EXPECT_EQ(chunk(PREV, 0)->offset, 16);
    EXPECT_EQ(freeBlockAt(216), (FSBlock { 216, 200 }));
    EXPECT_EQ(tablesProblem(fs), "");
}

TEST_F(InMemoryContainer, GrowingChunkMovesIntoTheLargestFreeBlock)
{
    FormattedStream& fs = open();
    // Chunk 1 directly behind chunk 0 blocks growth in place. The holes are 400 bytes at 216 and
    // 800 bytes at both 716 and 1616. The 500 bytes needed go into the first of the two largest,
    // which leaves 300 bytes at 1216.
    layOut(fs, { { 100, false }, { 100, false }, { 400, true }, { 100, false }, { 800, true }, { 100, false },
                   { 800, true }, { 100, false } });
    Bytes content = patternBytes(100, 0);
    fs.openChunk(PREV, 0);
    fs.setPosition(0, StreamFromEnd);
    Bytes more = patternBytes(400, 50);
    fs.write(more.data(), 400);
    content.insert(content.end(), more.begin(), more.end());
    EXPECT_EQ(chunk(PREV, 0)->offset, 716);
    EXPECT_EQ(freeBlockAt(1216), (FSBlock { 1216, 300 }));
    EXPECT_EQ(readChunk(fs, PREV, 0), content);
    // The old place is free once the header that still names it has been replaced.
    EXPECT_FALSE(freeBlockAt(16));
    fs.writeHeader();
    EXPECT_EQ(freeBlockAt(16), (FSBlock { 16, 100 }));
    EXPECT_EQ(tablesProblem(fs), "");
}

TEST_F(InMemoryContainer, WithoutRoomAChunkMovesBehindAllData)
{
    FormattedStream& fs = open();
    putChunk(fs, PREV, 0, patternBytes(100, 0));
    putChunk(fs, PREV, 1, patternBytes(100, 1));
    // The 150 bytes do not fit into the 100 that chunk 0 had before chunk 1, and no other space is
    // free, so the chunk has to go to the end.
    putChunk(fs, PREV, 0, patternBytes(150, 2));
    EXPECT_GE(chunk(PREV, 0)->offset, chunk(PREV, 1)->end());
    EXPECT_EQ(fs.fileLength(), chunk(PREV, 0)->end());
    EXPECT_EQ(readChunk(fs, PREV, 1), patternBytes(100, 1));
    EXPECT_EQ(readChunk(fs, PREV, 0), patternBytes(150, 2));
}

TEST_F(InMemoryContainer, ShrinkingTheLastChunkShortensTheFile)
{
    FormattedStream& fs = open();
    putChunk(fs, PREV, 0, patternBytes(100, 0));
    putChunk(fs, PREV, 1, patternBytes(300, 1));
    fs.openChunk(PREV, 1);
    fs.setSize(50);
    // Chunk 1 starts at 116 and is the last one, so the file ends with its 50 remaining bytes.
    EXPECT_EQ(fs.fileLength(), 116 + 50);
    fs.setSize(0);
    EXPECT_EQ(fs.fileLength(), 116 + 50);
    // An empty chunk has no place, shown by offset 0. The bytes it gave up are not listed as free,
    // and the file keeps its length for now.
    EXPECT_EQ(chunk(PREV, 1)->offset, 0);
    EXPECT_TRUE(fs.freeBlockList().empty());
}

TEST_F(InMemoryContainer, DeletingBetweenFreeBlocksLeavesOneBlock)
{
    FormattedStream& fs = open();
    layOut(fs, { { 100, false }, { 100, true }, { 100, false }, { 100, true }, { 100, false } });
    fs.deleteChunk(PREV, 2);
    fs.writeHeader();
    // The deleted chunk's 100 bytes at 216 join the holes at 116 and 316 into one block of 300.
    // Left apart, they could not take a chunk of more than 100 bytes.
    EXPECT_EQ(fs.freeBlockList(), (std::vector<FSBlock> { { 116, 300 } }));
}

TEST_F(InMemoryContainer, CompactionFillsHolesAndKeepsTheFileLength)
{
    FormattedStream& fs = open();
    layOut(fs, { { 100, false }, { 200, true }, { 100, false } });
    ASSERT_EQ(fs.freeBlockList(), (std::vector<FSBlock> { { 116, 200 } }));
    long long length = fs.fileLength();

    // With no time allowed, compress() still reports success but moves nothing.
    fs.compressTimeBudget = 0;
    EXPECT_TRUE(fs.compress());
    EXPECT_EQ(chunk(PREV, 2)->offset, 316);

    fs.compressTimeBudget = 4.0;
    EXPECT_TRUE(fs.compress());
    // The chunk moves from 316 to the hole at 116 and fills the first half of it. Before the next
    // save neither the rest of the hole nor the old place is listed as free, and the file is as
    // long as before.
    EXPECT_EQ(chunk(PREV, 2)->offset, 116);
    EXPECT_TRUE(fs.freeBlockList().empty());
    EXPECT_EQ(fs.fileLength(), length);
    fs.writeHeader();
    FormattedStream& again = reopen();
    EXPECT_EQ(readChunk(again, PREV, 2), patternBytes(100, 2));
    EXPECT_EQ(tablesProblem(again), "");
}

// The bytes skipped in front of an aligned chunk that the saved header still needs become free
// only with the next save; the rest are free at once.
TEST_F(InMemoryContainer, BytesSkippedOverASavedHeaderAreFreedByTheNextSave)
{
    FormattedStream& fs = open();
    putChunk(fs, PREV, 0, patternBytes(100, 0));
    fs.writeHeader();
    putChunk(fs, PREV, 1, patternBytes(16384, 1));
    EXPECT_EQ(chunk(PREV, 1)->offset, 16384);
    std::vector<FSBlock> blocks = fs.freeBlockList();
    ASSERT_EQ(blocks.size(), 1u);
    // The saved header lies behind chunk 0, from 116 on. Its length is not fixed by this test, so
    // the free block is required just to begin after 116 and to reach up to 16384.
    EXPECT_GT(blocks[0].offset, 116);
    EXPECT_EQ(blocks[0].end(), 16384);
    EXPECT_EQ(tablesProblem(fs), "");
    fs.writeHeader();
    // Once the header has been written anew, its former bytes join the block: 16384 - 116 = 16268.
    EXPECT_EQ(fs.freeBlockList(), (std::vector<FSBlock> { { 116, 16268 } }));
    FormattedStream& again = reopen();
    EXPECT_EQ(readChunk(again, PREV, 0), patternBytes(100, 0));
    EXPECT_EQ(readChunk(again, PREV, 1), patternBytes(16384, 1));
    EXPECT_EQ(tablesProblem(again), "");
}

// A chunk opened for reading keeps reading its own bytes while the container moves, grows and
// shrinks it.
TEST_F(InMemoryContainer, AnOpenChunkFollowsItsMoves)
{
    FormattedStream& fs = open();
    layOut(fs, { { 100, false }, { 200, true }, { 100, false } });
    fs.openChunk(PREV, 2);
    // compress() moves chunk 2 from 316 to 116 while it is open. A stream that kept the old offset
    // would read from the wrong place.
    ASSERT_TRUE(fs.compress());
    ASSERT_EQ(chunk(PREV, 2)->offset, 116);
    Bytes read(100);
    EXPECT_EQ(fs.read(read.data(), 100), 100);
    EXPECT_EQ(read, patternBytes(100, 2));
    EXPECT_EQ(tablesProblem(fs), "");

    // Growing keeps the first 100 bytes, which are read again below.
    fs.setSize(5000);
    EXPECT_EQ(fs.size(), 5000);
    fs.setPosition(0, StreamFromStart);
    EXPECT_EQ(fs.read(read.data(), 100), 100);
    EXPECT_EQ(read, patternBytes(100, 2));
    fs.setSize(40);
    // After shrinking, the end is at 40, and reading even one byte there gives 0.
    fs.setPosition(0, StreamFromEnd);
    EXPECT_EQ(fs.position(), 40);
    EXPECT_EQ(fs.read(read.data(), 1), 0);
    EXPECT_EQ(tablesProblem(fs), "");
}

TEST_F(InMemoryContainer, RepeatedSavesAndRewritesKeepTheFileSize)
{
    FormattedStream& fs = open();
    for (int32_t id = 0; id < 20; ++id)
        putChunk(fs, PREV, id, patternBytes(1000, id));
    long long settled = 0;
    for (int round = 0; round < 30; ++round) {
        putChunk(fs, PREV, round % 20, patternBytes(1000, 100 + round));
        fs.writeHeader();
        // The first rounds may lengthen the file, because a rewritten chunk needs a new place
        // while the saved header still names the old one. By round 5 the freed places should be in
        // reuse. Losing 1000 bytes in each of the 24 rounds that follow would add 24000, far above
        // the 2000 allowed.
        if (round == 5)
            settled = fs.fileLength();
    }
    EXPECT_LE(fs.fileLength(), settled + 2000);
    // Chunk 9 is written in rounds 9 and 29, so its last pattern has the seed 100 + 29.
    EXPECT_EQ(readChunk(reopen(), PREV, 9), patternBytes(1000, 129));
}

void load(Data& file, const Bytes& bytes)
{
    file.setSize(0);
    file.setPosition(0, StreamFromStart);
    file.write(bytes.data(), (long long)bytes.size());
}

TEST_F(InMemoryContainer, ReadsOlderFormatsAndUpgradesThem)
{
    // Format 1 has neither names nor compression fields in its header. The two chunks fill bytes
    // 16 to 216, where the header begins.
    load(file(), containerBytes(1, 216, { { PREV, 4, 16, 100, "", 0 }, { PREV, 5, 116, 100, "", 0 } }, {}));
    FormattedStream& fs = open();
    EXPECT_EQ(fs.format, 1);
    ASSERT_NE(chunk(PREV, 5), nullptr);
    EXPECT_EQ(chunk(PREV, 5)->offset, 116);
    fs.renameChunk(PREV, 5, "named");
    fs.writeHeader();
    // Byte 7 is the format digit. Saving rewrites the container as format 3, which has room for
    // the name just given.
    EXPECT_EQ(file().bytes()[7], '3');
    FormattedStream& again = reopen();
    EXPECT_EQ(again.format, 3);
    int32_t id = -1;
    again.openChunk(PREV, String("named"), &id);
    EXPECT_EQ(id, 5);

    load(file(), containerBytes(2, 116, { { META, 1, 16, 100, "name", 0 } }, {}));
    reopen();
    EXPECT_EQ(container().format, 2);
    container().openChunk(META, String("name"), &id);
    EXPECT_EQ(id, 1);
}

TEST_F(InMemoryContainer, DamagedHeadersLoadNothingAndRefuseWrites)
{
    struct Case {
        const char* what;
        Bytes bytes;
    };
    // Each header breaks one rule. The overlapping chunks take bytes 16 to 116 and 100 to 200, and
    // the free block over a chunk ends at 166 although the chunk starts at 116. The huge type
    // count would have a loader that believed it ask for 2^40 entries.
    const std::vector<Case> cases = {
        { "count of types beyond the header", containerBytes(3, 116, { { PREV, 1, 16, 100, "", 0 } }, {}, 1LL << 40) },
        { "chunk inside the file header", containerBytes(3, 116, { { PREV, 1, 8, 100, "", 0 } }, {}) },
        { "chunk beyond the file's end", containerBytes(3, 116, { { PREV, 1, 16, 1LL << 20, "", 0 } }, {}) },
        { "negative size", containerBytes(3, 116, { { PREV, 1, 16, -5, "", 0 } }, {}) },
        { "overlapping chunks",
            containerBytes(3, 216, { { PREV, 1, 16, 100, "", 0 }, { PREV, 2, 100, 100, "", 0 } }, {}) },
        { "free blocks out of order",
            containerBytes(3, 416, { { PREV, 1, 316, 100, "", 0 } }, { { 200, 50 }, { 16, 50 } }) },
        { "free block over a chunk", containerBytes(3, 216, { { PREV, 1, 116, 100, "", 0 } }, { { 16, 150 } }) },
        { "unknown format word", Bytes { 0, 0, 0, 0, 'J', 'U', 'N', 'K', 0, 0, 0, 0, 0, 0, 0, 0, 1, 2 } },
    };
    for (const Case& damaged : cases) {
        SCOPED_TRACE(damaged.what);
        m_container.reset();
        load(file(), damaged.bytes);
        FormattedStream& fs = reopen();
        EXPECT_TRUE(fs.refusesWrites());
        EXPECT_TRUE(fs.chunkTypeList().empty());
        // Neither adding a chunk nor saving may have an effect on a container that refuses writes.
        putChunk(fs, PREV, 9, patternBytes(10, 1));
        fs.writeHeader();
        EXPECT_TRUE(fs.chunkTypeList().empty());
        // The container is ended before the comparison, so that anything its destructor wrote
        // would show up too.
        m_container.reset();
        EXPECT_EQ(bytesOf(file()), damaged.bytes);
    }
}

TEST_F(InMemoryContainer, EveryTruncationLoadsCleanlyOrRefuses)
{
    FormattedStream& fs = open();
    putChunk(fs, PREV, 1, patternBytes(300, 1));
    // Opening by name adds a chunk that stays empty, and a null pointer means its id is not
    // wanted. Together with the compressed chunk and the second type, the header then holds a
    // variety of fields to be cut through.
    fs.openChunk(PREV, String("named"), nullptr);
    fs.setChunkCompression(PREV, 1, 1);
    fs.closeChunk();
    putChunk(fs, META, 7, patternBytes(40, 2));
    fs.writeHeader();
    m_container.reset();
    const Bytes whole = bytesOf(file());
    ContainerContents expected = contentsOf(open());
    m_container.reset();

    // The full length is included as a control: it must load everything, while a file one byte
    // shorter must load no chunk at all rather than a part of them.
    for (size_t length = 0; length <= whole.size(); ++length) {
        SCOPED_TRACE(length);
        m_container.reset();
        load(file(), Bytes(whole.begin(), whole.begin() + long(length)));
        FormattedStream& cut = reopen();
        // The tables have to be consistent for each length, also when loading was refused.
        EXPECT_EQ(tablesProblem(cut), "");
        if (length == whole.size()) {
            EXPECT_EQ(contentsOf(cut), expected);
        } else {
            EXPECT_TRUE(cut.chunkTypeList().empty());
            // Shorter than a file header, it may be taken for a new container cut short.
            EXPECT_TRUE(length < 16 || cut.refusesWrites());
        }
    }
}

} // namespace
