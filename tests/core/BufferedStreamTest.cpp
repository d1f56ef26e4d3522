/*
 * Checks how BufferedStream moves bytes between its callers, its window and the storage beneath,
 * using a subclass that keeps the storage in a string. The subclass supplies the direct calls and
 * counts the reads, writes and seeks that reach it, so the tests can tell a request served from
 * the window from one that went through. Reads and writes enter by the public stream calls, and
 * changed bytes stay in the window until a flush, a large write or a buffer change sends them
 * down. Comparing the storage string before and after a flush shows what was still pending.
 */
#include "core/BufferedStream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

using namespace orvel;

namespace {

// The storage of a file, in memory, counting the calls that reach it.
class MemoryFile : public BufferedStream {
public:
    explicit MemoryFile(std::string bytes = {}, long long bufferSize = 4096)
        : storage(std::move(bytes))
    {
        // Called in the body, when the storage and the counters are initialised, so any direct
        // call it leads to finds them ready.
        setBufferSize(bufferSize);
    }
    // The flush has to happen here: in the base destructor the overrides below could no longer be
    // called.
    ~MemoryFile() override { flushBuffer(); }

    std::string storage;
    long long directPosition { 0 };
    int reads { 0 };
    int writes { 0 };
    int seeks { 0 };
    std::vector<long long> readCounts;
    // Negative means no limit; otherwise each direct write stores at most this many bytes. With 2,
    // a write of 6 bytes stores 2 and returns 2.
    long long shortWritesAfter { -1 };

protected:
    long long readDirect(void* bytes, long long count) override
    {
        ++reads;
        readCounts.push_back(count);
        // Bytes left from the current position, held between 0 and the request: at 8 of 10 a
        // request for 8 gives 2, and at 100 of 10 the difference of -90 becomes 0.
        long long available = std::clamp(static_cast<long long>(storage.size()) - directPosition, 0LL, count);
        std::memcpy(bytes, storage.data() + directPosition, size_t(available));
        directPosition += available;
        return available;
    }
    long long writeDirect(const void* bytes, long long count) override
    {
        ++writes;
        if (shortWritesAfter >= 0)
            count = std::min(count, shortWritesAfter);
        // Growing the string fills any gap with zero bytes: one byte written at 6 into a storage
        // of 3 makes it 7 long, with zeros at 3 to 5.
        if (directPosition + count > static_cast<long long>(storage.size()))
            storage.resize(size_t(directPosition + count));
        std::memcpy(storage.data() + directPosition, bytes, size_t(count));
        directPosition += count;
        return count;
    }
    void setPositionDirect(long long offset, StreamRelative relative) override
    {
        ++seeks;
        long long size = static_cast<long long>(storage.size());
        // An offset from the end counts backwards, so 10 in a storage of 100 bytes gives 90.
        directPosition = relative == StreamFromStart ? offset
            : relative == StreamFromEnd              ? size - offset
                                                     : directPosition + offset;
    }
    long long positionDirect() const override { return directPosition; }
    long long sizeDirect() const override { return static_cast<long long>(storage.size()); }
    void setSizeDirect(long long size) override { storage.resize(size_t(size)); }
};

// The byte at index i depends on i alone, so digits(a + n).substr(a) is what a read of n bytes at
// position a has to return.
std::string digits(size_t count)
{
    std::string text(count, '0');
    for (size_t i = 0; i < count; ++i)
        text[i] = char('0' + i % 10);
    return text;
}

std::string readString(Stream& stream, long long count)
{
    std::string text(size_t(count), '\0');
    // Cut to the count that read() returned, so a short read shows as a shorter string instead of
    // trailing zeros.
    text.resize(size_t(stream.read(text.data(), count)));
    return text;
}

} // namespace

TEST(BufferedStreamTest, WithoutABufferEveryCallPassesThrough)
{
    MemoryFile file("0123456789", 0);
    EXPECT_EQ(file.bufferSize(), 0);
    file.setPosition(3, StreamFromStart);
    EXPECT_EQ(readString(file, 4), "3456");
    EXPECT_EQ(file.readCounts, std::vector<long long>({ 4 }));
    // The read ended at position 7, so the two bytes replace the 7 and the 8 and leave the
    // position at 9.
    file.write("ab", 2);
    EXPECT_EQ(file.writes, 1);
    EXPECT_EQ(file.storage, "0123456ab9");
    EXPECT_EQ(file.position(), 9);
    file.setSize(4);
    EXPECT_EQ(file.size(), 4);
}

TEST(BufferedStreamTest, SmallReadsAreServedFromOneWindow)
{
    MemoryFile file(digits(10000));
    std::string text;
    for (int i = 0; i < 100; ++i)
        text += readString(file, 10);
    EXPECT_EQ(text, digits(1000));
    EXPECT_EQ(file.reads, 1);

    // Moving inside the window, its end included, does not touch the storage.
    int seeks = file.seeks;
    // The window covers bytes 0 to 4095, so 4096 is the position just past it and still needs no
    // seek in the storage.
    file.setPosition(4096, StreamFromStart);
    file.setPosition(0, StreamFromStart);
    file.setPosition(17, StreamFromCurrent);
    EXPECT_EQ(file.seeks, seeks);
    EXPECT_EQ(file.reads, 1);
    EXPECT_EQ(readString(file, 3), "789");
}

TEST(BufferedStreamTest, ALargeReadBypassesTheBuffer)
{
    MemoryFile file(digits(20000));
    file.setPosition(5, StreamFromStart);
    // Taken before the read, this count is the index of the next direct read, whose size must be
    // the full 10000 and not a window's 4096.
    int reads = file.reads;
    EXPECT_EQ(readString(file, 10000), digits(10005).substr(5));
    EXPECT_EQ(file.readCounts.at(size_t(reads)), 10000);
    EXPECT_EQ(file.bufferStart(), 10005);
    EXPECT_EQ(file.position(), 10005);
}

TEST(BufferedStreamTest, PiecesOfABufferSizeAreReadOnceEachStraightIntoTheCaller)
{
    MemoryFile file(digits(4 * 4096));
    std::string text;
    for (int i = 0; i < 4; ++i)
        text += readString(file, 4096);
    EXPECT_EQ(text, digits(4 * 4096));
    // Four entries of 4096 show that no window was filled along the way, which would have added
    // reads or read the same bytes twice.
    EXPECT_EQ(file.readCounts, std::vector<long long>(4, 4096));
}

TEST(BufferedStreamTest, SeekingOrReadingPastTheEndDoesNotLengthenTheData)
{
    MemoryFile file("0123456789", 16);
    file.setPosition(100, StreamFromStart);
    EXPECT_EQ(file.size(), 10);
    char bytes[64];
    EXPECT_EQ(file.read(bytes, 64), 0);
    EXPECT_EQ(file.size(), 10);
    file.setPosition(0, StreamFromStart);
    // Asks for 12 of the 10 bytes there are. The two missing ones must not count as data, or the
    // size would grow and the flush would write them out.
    EXPECT_EQ(file.read(bytes, 12), 10);
    EXPECT_EQ(file.size(), 10);
    file.flushBuffer();
    EXPECT_EQ(file.storage, "0123456789");
}

TEST(BufferedStreamTest, AReadAcrossWindowsReturnsTheBytesInOrder)
{
    MemoryFile file(digits(5000), 16);
    file.setPosition(10, StreamFromStart);
    // Bytes 10 to 39 do not fit in one window of 16, so the result has to be joined from what is
    // buffered and what is read further on.
    EXPECT_EQ(readString(file, 30), digits(40).substr(10));
    EXPECT_EQ(file.position(), 40);
}

TEST(BufferedStreamTest, AReadAtTheEndReturnsWhatIsLeftAndStillAdvances)
{
    MemoryFile file("0123456789");
    file.setPosition(8, StreamFromStart);
    char bytes[8] = {};
    EXPECT_EQ(file.read(bytes, 8), 2);
    EXPECT_EQ(std::string(bytes, 2), "89");
    // The position moves by the count asked for, not by the count returned: 8 + 8 is 16 although
    // two bytes were read, and the empty reads below move it to 20 and 24.
    EXPECT_EQ(file.position(), 16);
    EXPECT_EQ(file.read(bytes, 4), 0);
    EXPECT_EQ(file.position(), 20);
    EXPECT_EQ(file.read(bytes, 4), 0);
    EXPECT_EQ(file.position(), 24);
}

TEST(BufferedStreamTest, AWriteInTheMiddleKeepsTheBytesAroundIt)
{
    // No buffer, one barely larger than the text written, and one larger than the whole file: the
    // result must be the same. The read before the flush has to see the new bytes already.
    for (long long bufferSize : { 0LL, 4LL, 4096LL }) {
        MemoryFile file("0123456789", bufferSize);
        file.setPosition(4, StreamFromStart);
        EXPECT_EQ(file.write("abc", 3), 3);
        file.setPosition(0, StreamFromStart);
        EXPECT_EQ(readString(file, 10), "0123abc789") << bufferSize;
        file.flushBuffer();
        EXPECT_EQ(file.storage, "0123abc789") << bufferSize;
    }
}

TEST(BufferedStreamTest, WritesStayInTheWindowUntilFlushed)
{
    MemoryFile file;
    for (int i = 0; i < 100; ++i)
        file.write("abcd", 4);
    // 400 bytes fit in the window of 4096, so nothing has reached the storage yet, while size()
    // already includes them.
    EXPECT_EQ(file.writes, 0);
    EXPECT_EQ(file.size(), 400);
    EXPECT_TRUE(file.isBufferDirty());
    file.flushBuffer();
    EXPECT_EQ(file.writes, 1);
    EXPECT_EQ(file.storage.size(), 400u);
    EXPECT_FALSE(file.isBufferDirty());
}

TEST(BufferedStreamTest, AWriteLargerThanTheBufferGoesStraightToTheStorage)
{
    MemoryFile file(std::string(100, '.'), 16);
    file.setPosition(2, StreamFromStart);
    std::string text = digits(40);
    EXPECT_EQ(file.write(text.data(), 40), 40);
    EXPECT_EQ(file.position(), 42);
    // The written range is replaced whole, so reading old bytes into a window first would be
    // wasted work.
    EXPECT_EQ(file.reads, 0);
    EXPECT_EQ(file.writes, 1);
    file.flushBuffer();
    EXPECT_EQ(file.storage, ".." + text + std::string(58, '.'));
}

TEST(BufferedStreamTest, ALargeWriteComesAfterTheDirtyWindowAndLeavesNoStaleBytes)
{
    MemoryFile file(std::string(100, '.'), 16);
    file.write("ab", 2);
    // Over the dirty window's bytes: they must reach the storage first, then be overwritten.
    file.setPosition(1, StreamFromStart);
    std::string text = digits(20);
    EXPECT_EQ(file.write(text.data(), 20), 20);
    // If the window were written after the large write, its b would replace the first digit at
    // position 1.
    EXPECT_EQ(file.storage.substr(0, 22), "a" + text + ".");
    // What the window held before the write is not read back.
    file.setPosition(0, StreamFromStart);
    EXPECT_EQ(readString(file, 22), "a" + text + ".");
    // Past the end, the gap reads as zeros.
    file.setPosition(110, StreamFromStart);
    EXPECT_EQ(file.write(text.data(), 20), 20);
    file.flushBuffer();
    EXPECT_EQ(file.storage.size(), 130u);
    // The storage ended at 100 and the write began at 110, which leaves ten bytes that nobody
    // wrote.
    EXPECT_EQ(file.storage.substr(100, 10), std::string(10, '\0'));
    EXPECT_EQ(file.storage.substr(110), text);
}

TEST(BufferedStreamTest, ASeekReadsNothingAndTheNextAccessReadsOnce)
{
    MemoryFile file(digits(20000));
    file.setPosition(5000, StreamFromStart);
    file.setPosition(9000, StreamFromStart);
    EXPECT_EQ(file.reads, 0);
    EXPECT_EQ(file.position(), 9000);
    // A piece of a buffer's worth goes straight into the caller, without a window read first.
    EXPECT_EQ(readString(file, 4096), digits(13096).substr(9000));
    EXPECT_EQ(file.readCounts, std::vector<long long>({ 4096 }));
    // A small read after a seek fills the window once and serves the next ones from it.
    file.setPosition(100, StreamFromStart);
    EXPECT_EQ(readString(file, 10), digits(110).substr(100));
    EXPECT_EQ(readString(file, 10), digits(120).substr(110));
    EXPECT_EQ(file.readCounts, std::vector<long long>({ 4096, 4096 }));
}

TEST(BufferedStreamTest, AGapLeftBySeekingPastTheEndIsZeros)
{
    MemoryFile file("abc");
    char byte = 0;
    file.setPosition(0, StreamFromStart);
    // Reading one byte loads the window with the three bytes of the file, so the write at 6 lands
    // beyond its data but within its 4096 bytes.
    file.read(&byte, 1);
    file.setPosition(6, StreamFromStart);
    file.write("z", 1);
    file.flushBuffer();
    // The length is given because a string built from the literal alone would end at the first
    // zero byte.
    EXPECT_EQ(file.storage, std::string("abc\0\0\0z", 7));
}

TEST(BufferedStreamTest, PositionsFollowStreamRelative)
{
    MemoryFile file(digits(100), 16);
    file.setPosition(10, StreamFromEnd);
    EXPECT_EQ(file.position(), 90);
    file.setPosition(-20, StreamFromCurrent);
    EXPECT_EQ(file.position(), 70);
    file.setPosition(150, StreamFromStart);
    EXPECT_EQ(file.position(), 150);
    // Before the start is taken as the start.
    file.setPosition(-5, StreamFromStart);
    EXPECT_EQ(file.position(), 0);
    // An unknown origin leaves the position where it is.
    file.setPosition(33, StreamFromStart);
    file.setPosition(5, StreamRelative(7));
    EXPECT_EQ(file.position(), 33);
}

TEST(BufferedStreamTest, SizeCountsUnflushedBytesAndSetSizeMovesThePosition)
{
    MemoryFile file("0123456789");
    file.setPosition(10, StreamFromStart);
    file.write("abcde", 5);
    EXPECT_EQ(file.size(), 15);
    EXPECT_EQ(file.storage.size(), 10u);

    // The position was 15, past the new end, and is brought back to 4. The five unflushed bytes
    // lie beyond the cut and must not reach the storage later.
    file.setSize(4);
    EXPECT_EQ(file.size(), 4);
    EXPECT_EQ(file.position(), 4);
    EXPECT_EQ(file.storage, "0123");

    // Growing inside the window leaves the new bytes to the flush; they read as zeros.
    file.setSize(8);
    EXPECT_EQ(file.size(), 8);
    EXPECT_EQ(file.storage.size(), 4u);
    file.flushBuffer();
    EXPECT_EQ(file.storage, std::string("0123\0\0\0\0", 8));
}

TEST(BufferedStreamTest, BufferSizeChangesWriteOutTheWindow)
{
    MemoryFile file("0123456789");
    file.setPosition(2, StreamFromStart);
    file.write("xy", 2);
    file.setBufferSize(64);
    EXPECT_EQ(file.storage, "01xy456789");
    EXPECT_EQ(file.bufferSize(), 64);
    // Changing the size also returns the position to the start; it was 4 after the write. The
    // reset below does the same but keeps the size of 64.
    EXPECT_EQ(file.position(), 0);

    file.setPosition(9, StreamFromStart);
    file.write("!", 1);
    file.resetBuffer();
    EXPECT_EQ(file.storage, "01xy45678!");
    EXPECT_EQ(file.position(), 0);
    EXPECT_EQ(file.bufferSize(), 64);
}

TEST(BufferedStreamTest, AnImpossibleBufferFallsBackTo1024Bytes)
{
    MemoryFile file("abc");
    // 2 to the power of 60 bytes is more than can be allocated, so the stream must go on with a
    // small working buffer instead of none.
    file.setBufferSize(1LL << 60);
    EXPECT_EQ(file.bufferSize(), 1024);
    EXPECT_EQ(readString(file, 3), "abc");
}

TEST(BufferedStreamTest, AFailedWriteOfTheWindowMarksTheStreamFailed)
{
    MemoryFile file;
    file.write("abcdef", 6);
    file.shortWritesAfter = 2;
    file.flushBuffer();
    EXPECT_TRUE(file.hasFailed());
    // The destructor flushes once more, so the limit is lifted before the file goes out of scope.
    file.shortWritesAfter = -1;
}

TEST(BufferedStreamTest, TypedValuesAndObjectsRunThroughTheWindow)
{
    MemoryFile file;
    file.mode = StreamModeBinary;
    file << 7 << 2.5 << true << 9LL;
    file.mode = StreamModeXML;
    file << 42;
    // No flush comes before this, so the values are read back from the window itself. They must be
    // read in the order and in the modes in which they were written.
    file.setPosition(0, StreamFromStart);
    int i = 0;
    double d = 0;
    bool b = false;
    long long l = 0;
    file.mode = StreamModeBinary;
    file >> i >> d >> b >> l;
    file.mode = StreamModeXML;
    int x = 0;
    file >> x;
    EXPECT_EQ(i, 7);
    EXPECT_EQ(d, 2.5);
    EXPECT_TRUE(b);
    EXPECT_EQ(l, 9);
    EXPECT_EQ(x, 42);
    // Neither writing into the empty file nor reading back may touch the storage, since the few
    // values fit in one window.
    EXPECT_EQ(file.writes + file.reads, 0);
}
