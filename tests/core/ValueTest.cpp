/*
 * Checks numbers, byte buffers and dates as values: their text forms, their parsing, their cloning
 * and what they do with input at or past the limits. Small helpers build repeatable bytes and
 * complete dates, so a test can compare a whole result in one expectation. The buffer tests start
 * with positions and sizes, go on to the zipped block and its damaged variants, and end with the
 * hexadecimal text. Objects made by clone() or newByType() belong to the test, which hands them to
 * deleteObject(). The locale test changes state of the whole process and has to put it back.
 */
#include "support/TestPrerequisite.h"
#include "core/Data.h"
#include "core/Date.h"
#include "core/Double.h"
#include "core/Integer.h"
#include "core/NumberText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

using namespace orvel;

namespace {

// Copies the contents into a vector, so that a mismatch prints the bytes. An empty Data with a
// null pointer works too, since null plus zero is a valid empty range.
std::vector<uint8_t> bytesOf(const Data& data)
{
    return std::vector<uint8_t>(data.bytes(), data.bytes() + data.size());
}

// The pattern repeats every 13 bytes (0, 7, 1, 8, 2 and so on), so it is the same in each run and
// compresses well.
std::vector<uint8_t> sampleBytes(size_t count)
{
    std::vector<uint8_t> bytes(count);
    for (size_t i = 0; i < count; ++i)
        bytes[i] = uint8_t(i * 7 % 13);
    return bytes;
}

// Sets all six fields, so an expected date never rests on the defaults of Date. The tests pass -1
// for a field that a dotted text leaves out.
Date makeDate(int day, int month, int year, int hour, int minute, int second)
{
    Date date;
    date.day = day;
    date.month = month;
    date.year = year;
    date.hour = hour;
    date.minute = minute;
    date.second = second;
    return date;
}

} // namespace

TEST(Numbers, TextFormsMatchPrintf)
{
    struct Case {
        double value;
        const char* text;
    };
    // Fixed notation with 15 decimals at each magnitude: 1e-16 rounds to zero, and 1e20 is written
    // out in full instead of with an exponent.
    for (auto [value, text] : { Case { 0.1, "0.100000000000000" }, Case { 1.5, "1.500000000000000" },
             Case { -2.0, "-2.000000000000000" }, Case { 1e-16, "0.000000000000000" }, Case { 1e20, "100000000000000000000.000000000000000" } })
        EXPECT_EQ(Double(value).asString(), text);
    EXPECT_EQ(Double().asString(), "0.000000000000000");
    EXPECT_EQ(Integer(-5).asString(), "-5");
    EXPECT_EQ(Integer(std::numeric_limits<long long>::min()).asString(), "-9223372036854775808");

    // Parsing skips leading blanks, takes a sign and stops at the first character that does not
    // fit. Text without a number gives 0, and a value out of range stops at the nearest limit
    // instead of wrapping.
    EXPECT_EQ(parseInteger32(" \t+42abc"), 42);
    EXPECT_EQ(parseInteger32("abc"), 0);
    EXPECT_EQ(parseInteger32("-99999999999"), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(parseInteger64("-9223372036854775808"), std::numeric_limits<long long>::min());
    EXPECT_EQ(parseInteger64("9223372036854775808"), std::numeric_limits<long long>::max());
    EXPECT_EQ(parseDouble(" 0.25x"), 0.25);
    EXPECT_EQ(parseDouble("x"), 0.0);
}

TEST(Numbers, IgnoreTheLocale)
{
    const char* previous = std::setlocale(LC_ALL, nullptr);
    // Copied at once, because a later setlocale() may overwrite the string that the pointer refers
    // to.
    std::string saved = previous ? previous : "C";
    bool switched = false;
    // The || stops calling setlocale() after the first name that works, since systems spell and
    // install these locales differently.
    for (const char* name : { "de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8" })
        switched = switched || std::setlocale(LC_ALL, name);
    REQUIRE_PREREQUISITE(switched, "a locale with a decimal comma (de_DE.UTF-8)");
    // These stay EXPECT, not ASSERT: a failed ASSERT would return before the locale is restored,
    // and later tests in the process would run with a decimal comma.
    EXPECT_EQ(Double(0.5).asString(), "0.500000000000000");
    EXPECT_EQ(parseDouble("0.5"), 0.5);
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(Values, CloneCopiesTheValue)
{
    Double number(2.5);
    auto* numberCopy = static_cast<Double*>(number.clone());
    EXPECT_EQ(numberCopy->value(), 2.5);
    EXPECT_TRUE(numberCopy->isFloating());
    deleteObject(numberCopy);

    // 1LL << 40 is 1099511627776, beyond 32 bits, so a clone that narrowed the value would show.
    Integer integer(1LL << 40);
    auto* integerCopy = static_cast<Integer*>(integer.clone());
    EXPECT_EQ(integerCopy->value(), 1LL << 40);
    deleteObject(integerCopy);
}

TEST(Values, RegisteredUnderTheirNamesAndCodes)
{
    struct Case {
        const char* name;
        const char* code;
        const char* type;
    };
    for (auto [name, code, type] : { Case { "double", "DBLE", "double" }, Case { "integer", "INTE", "integer" }, Case { "data", "DATA", "data" } }) {
        // Packs the four characters with the first in the highest byte: "DBLE" becomes 0x44424C45.
        // The cast to uint8_t comes before widening, so a char that is signed cannot spread its
        // sign bit over the other bytes.
        ObjectTypeID id = uint32_t(uint8_t(code[0])) << 24 | uint32_t(uint8_t(code[1])) << 16 | uint32_t(uint8_t(code[2])) << 8 | uint8_t(code[3]);
        for (Object* created : { Object::newByType(name), Object::newByType(id) }) {
            ASSERT_NE(created, nullptr) << name;
            EXPECT_EQ(created->typeAsString(), type);
            EXPECT_EQ(created->typeAsID(), id);
            deleteObject(created);
        }
    }
}

TEST(Data, ReadWriteAndPositions)
{
    Data data;
    // Each write goes on where the last one ended and grows the buffer: 5 and then 10 bytes leave
    // both size and position at 15.
    auto five = sampleBytes(5);
    data.write(five.data(), 5);
    auto ten = sampleBytes(10);
    EXPECT_EQ(data.write(ten.data(), 10), 10);
    EXPECT_EQ(data.size(), 15);
    EXPECT_EQ(data.position(), 15);

    uint8_t buffer[16];
    data.setPosition(12, StreamFromStart);
    // Only 3 of the 15 bytes lie past position 12, so a request for 10 answers 3; at the end a
    // read answers 0.
    EXPECT_EQ(data.read(buffer, 10), 3);
    EXPECT_EQ(data.position(), 15);
    EXPECT_EQ(data.read(buffer, 10), 0);

    Data tenBytes(ten.data(), 10, false);
    struct Move {
        long long start;
        long long offset;
        StreamRelative relative;
        long long expected;
    };
    // An offset from the end counts backwards: 3 from the end of 10 is 7. Results are held within
    // 0 and the size, so 2 - 4 gives 0, and the extreme offsets must reach 10 without overflowing
    // on the way. An unknown StreamRelative leaves the position at 4.
    for (auto move : { Move { 0, 3, StreamFromEnd, 7 }, Move { 0, 20, StreamFromStart, 10 }, Move { 2, -4, StreamFromCurrent, 0 },
             Move { 4, std::numeric_limits<long long>::max(), StreamFromCurrent, 10 },
             Move { 4, std::numeric_limits<long long>::min(), StreamFromEnd, 10 }, Move { 4, 1, StreamRelative(7), 4 } }) {
        tenBytes.setPosition(move.start, StreamFromStart);
        tenBytes.setPosition(move.offset, move.relative);
        EXPECT_EQ(tenBytes.position(), move.expected) << move.offset;
    }

    // Shrinking pulls a position beyond the new end back to it, here from 8 to 4. A negative size
    // counts as zero, which leaves no buffer.
    tenBytes.setPosition(8, StreamFromStart);
    tenBytes.setSize(4);
    EXPECT_EQ(tenBytes.position(), 4);
    tenBytes.setSize(-3);
    EXPECT_EQ(tenBytes.size(), 0);
    EXPECT_EQ(tenBytes.bytes(), nullptr);
}

TEST(Data, WrappedBufferIsNeverResized)
{
    uint8_t memory[4] = { 1, 2, 3, 4 };
    Data wrapped(memory, 4, true);
    EXPECT_EQ(wrapped.bytes(), memory);
    wrapped.setPosition(3, StreamFromStart);
    uint8_t two[2] = { 9, 9 };
    // At position 3 of 4 there is room for one byte. A write of two is refused whole, not cut to
    // one, while a single byte goes straight into the caller's memory.
    EXPECT_EQ(wrapped.write(two, 2), 0);
    EXPECT_EQ(wrapped.write(two, 1), 1);
    EXPECT_EQ(memory[3], 9);
    wrapped.setSize(100);
    EXPECT_EQ(wrapped.size(), 4);
    wrapped.assign(two, 2);
    EXPECT_EQ(wrapped.size(), 4);

    // The clone gets memory of its own, holding the bytes as they are now, including the 9 just
    // written.
    auto* copy = static_cast<Data*>(wrapped.clone());
    EXPECT_NE(copy->bytes(), memory);
    EXPECT_EQ(bytesOf(*copy), (std::vector<uint8_t> { 1, 2, 3, 9 }));
    deleteObject(copy);
}

TEST(Data, ZippedBlockRoundTrips)
{
    auto bytes = sampleBytes(1000);
    Data data(bytes.data(), 1000, false);
    Data zipped;
    ASSERT_TRUE(data.zipTo(&zipped));
    ASSERT_GT(zipped.size(), 8);
    // The block opens with four marker bytes and the unpacked size, highest byte first: 1000 is 00
    // 00 03 e8. The zlib stream follows at byte 8. memcmp is needed because the header contains
    // zero bytes.
    EXPECT_EQ(std::memcmp(zipped.bytes(), "PMOC\x00\x00\x03\xe8", 8), 0);
    EXPECT_EQ(zipped.bytes()[8], 0x78); // the zlib header

    Data restored;
    ASSERT_TRUE(restored.assignZipped(&zipped));
    EXPECT_EQ(bytesOf(restored), bytes);

    // Four bytes are the least that zipTo() accepts; the sizes below that are refused.
    Data four(bytes.data(), 4, false);
    EXPECT_TRUE(four.zipTo(&zipped));
    for (long long size : { 0, 1, 3 }) {
        Data tiny(bytes.data(), size, false);
        EXPECT_FALSE(tiny.zipTo(&zipped)) << size;
    }
}

// Blocks written at any level, the fast one of pixels and the default of older files, read back
// alike; a copy keeps its level.
TEST(Data, ZippedBlocksOfEveryLevelRoundTrip)
{
    auto bytes = sampleBytes(5000);
    for (int level : { Data::fastCompressionLevel, Data::defaultCompressionLevel, 9 }) {
        Data data(bytes.data(), 5000, false);
        data.compressionLevel = level;
        auto* copy = static_cast<Data*>(data.clone());
        EXPECT_EQ(copy->compressionLevel, level);
        Data zipped;
        ASSERT_TRUE(copy->zipTo(&zipped)) << level;
        // The reading side is told no level; the block alone is enough to restore the bytes.
        Data restored;
        ASSERT_TRUE(restored.assignZipped(&zipped)) << level;
        EXPECT_EQ(bytesOf(restored), bytes) << level;
        deleteObject(copy);
    }
}

// Pixels zipped by the pixel coder read back as they were, noisy or flat; a flat picture is no
// larger than zlib's fast level makes it.
TEST(Data, PixelCodedBlocksRoundTripAndFlatOnesAreNoLargerThanZlibsFastLevel)
{
    std::vector<uint8_t> flat(64 * 64 * 4), noisy(64 * 64 * 4);
    // A fixed seed makes the noise the same in each run. The row number, 0 to 63, plus noise of 0
    // to 23 stays at 86 or less, so no byte wraps.
    uint32_t state = 12345;
    for (size_t i = 0; i < flat.size(); ++i) {
        flat[i] = i % 4 == 3 ? 0xFF : uint8_t(i % 4 * 60);
        state = state * 1103515245 + 12345;
        noisy[i] = i % 4 == 3 ? 0xFF : uint8_t(i / 256 + (state >> 16) % 24);
    }
    auto zippedSize = [](const std::vector<uint8_t>& bytes, bool asPixels) {
        Data data(bytes.data(), (long long)bytes.size(), false);
        data.compressionLevel = Data::fastCompressionLevel;
        // A row is 64 pixels of 4 bytes, so 256. Zero leaves the pixel coder out and gives the
        // plain zlib size to compare with.
        data.pixelRowBytes = asPixels ? 64 * 4 : 0;
        auto* copy = static_cast<Data*>(data.clone());
        EXPECT_EQ(copy->pixelRowBytes, data.pixelRowBytes);
        Data zipped;
        // EXPECT is used throughout this lambda because ASSERT needs a function that returns void,
        // and this one returns the size.
        EXPECT_TRUE(copy->zipTo(&zipped));
        deleteObject(copy);
        Data restored;
        EXPECT_TRUE(restored.assignZipped(&zipped));
        EXPECT_EQ(bytesOf(restored), bytes);
        return zipped.size();
    };
    EXPECT_LE(zippedSize(flat, true), zippedSize(flat, false));
    EXPECT_LT(zippedSize(flat, true), 1000);
    EXPECT_LT(zippedSize(noisy, true), (long long)noisy.size());
}

TEST(Data, DamagedZippedBlocksLeaveTheDataUnchanged)
{
    auto bytes = sampleBytes(1000);
    Data data(bytes.data(), 1000, false);
    Data zipped;
    ASSERT_TRUE(data.zipTo(&zipped));
    auto block = bytesOf(zipped);

    // Each variant changes its own copy of the good block, so one kind of damage never carries
    // over into the next.
    auto damaged = [&](auto change) {
        auto copy = block;
        change(copy);
        return copy;
    };
    // Bytes 4 to 7 hold the declared size, so e9 in byte 7 claims 1001 and e7 claims 999, while 7f
    // in byte 4 claims 2130707432.
    std::vector<std::vector<uint8_t>> blocks = {
        damaged([](auto& b) { std::memcpy(b.data(), "COMP", 4); }),
        damaged([](auto& b) { b.resize(7); }),
        damaged([](auto& b) { b.resize(b.size() - 6); }),                       // stream cut short
        damaged([](auto& b) { b[7] = 0xe9; }),                                  // declares one byte more
        damaged([](auto& b) { b[7] = 0xe7; }),                                  // declares one byte fewer
        damaged([](auto& b) { b[4] = 0x7f; }),                                  // gigabytes from a small block
        damaged([](auto& b) { b[4] = 0xff; }),                                  // negative size
        damaged([](auto& b) { b[20] ^= 0x55; }),                                // corrupt stream
        damaged([](auto& b) { std::memset(b.data() + 4, 0, 4); }),
    };
    for (size_t i = 0; i < blocks.size(); ++i) {
        Data source(blocks[i].data(), (long long)blocks[i].size(), false);
        // The target starts with ten bytes of its own, so that a failed read which emptied or
        // partly filled it would be noticed.
        Data target(bytes.data(), 10, false);
        EXPECT_FALSE(target.assignZipped(&source)) << i;
        EXPECT_EQ(bytesOf(target), std::vector<uint8_t>(bytes.begin(), bytes.begin() + 10)) << i;
    }
}

TEST(Data, OneShotConversionsReportARoomTooSmall)
{
    auto bytes = sampleBytes(4096);
    std::vector<uint8_t> packed(8192);
    // The size argument works both ways: it goes in as the room available and comes back as the
    // bytes used. A result of 0 means success.
    long long packedSize = (long long)packed.size();
    ASSERT_EQ(Data::compress(bytes.data(), 4096, packed.data(), packedSize), 0);

    std::vector<uint8_t> unpacked(4096);
    long long unpackedSize = 4096;
    EXPECT_EQ(Data::uncompress(packed.data(), packedSize, unpacked.data(), unpackedSize), 0);
    EXPECT_EQ(unpackedSize, 4096);
    EXPECT_EQ(unpacked, bytes);

    long long small = 10;
    EXPECT_NE(Data::compress(bytes.data(), 4096, packed.data(), small), 0);
    EXPECT_EQ(small, 10);
    long long short_ = 100;
    EXPECT_NE(Data::uncompress(packed.data(), packedSize, unpacked.data(), short_), 0);
    long long truncated = 4096;
    // Three bytes fewer cut into the checksum that ends a zlib stream, so this must fail although
    // the room is large enough.
    EXPECT_NE(Data::uncompress(packed.data(), packedSize - 3, unpacked.data(), truncated), 0);
}

TEST(Data, HexadecimalTextForm)
{
    uint8_t three[3] = { 0x01, 0xab, 0xff };
    String text("x");
    // The text is appended to what the string holds: one tab of indent on each line, the size as
    // eight hex digits, then up to 16 bytes a row. The call below uses no indent, two bytes a row
    // and a prefix before the size.
    Data(three, 3, false).binhexTo(text, 1, 16, nullptr);
    EXPECT_EQ(text, "x\t00000003\n\t01abff");

    String prefix("ZIP.");
    String prefixed;
    Data(three, 3, false).binhexTo(prefixed, 0, 2, &prefix);
    EXPECT_EQ(prefixed, "ZIP.00000003\n01ab\nff");
    EXPECT_EQ(Data().asString(), "00000000");

    Data parsed;
    // Blanks between the digits are skipped, and so is the prefix before the size. In the last of
    // these calls the 2 passes over the two dashes.
    EXPECT_TRUE(parsed.assignBinhexed("ZIP.00000002\n\t0a ff", 0));
    EXPECT_EQ(bytesOf(parsed), (std::vector<uint8_t> { 0x0a, 0xff }));
    EXPECT_TRUE(parsed.assignBinhexed("00000000", 0));
    EXPECT_EQ(parsed.size(), 0);
    EXPECT_TRUE(parsed.assignBinhexed("--00000001AB", 2));
    EXPECT_EQ(bytesOf(parsed), (std::vector<uint8_t> { 0xab }));

    // A size the text cannot hold keeps what the text has, and says so.
    EXPECT_FALSE(parsed.assignBinhexed("ffffffff0102", 0));
    EXPECT_EQ(bytesOf(parsed), (std::vector<uint8_t> { 0x01, 0x02 }));
}

TEST(Date, TextForms)
{
    Date date;
    date.assign("5.3.2008 9:4:7");
    EXPECT_EQ(date, makeDate(5, 3, 2008, 9, 4, 7));
    EXPECT_EQ(date.asString(), "5.3.2008 9:4:7");
    EXPECT_EQ(date.asStringISO8601(), "2008-03-05T09:04:07");
    // Shown with two-digit minutes and seconds: 9:04:07 never reads as 9:4:7.
    EXPECT_EQ(date.asDisplayString(), "5.3.2008 9:04:07");
    EXPECT_EQ(makeDate(28, 12, 2026, 11, 20, 1).asDisplayString(), "28.12.2026 11:20:01");

    // An empty text leaves the date as it was.
    date.assign("");
    EXPECT_EQ(date, makeDate(5, 3, 2008, 9, 4, 7));

    struct Case {
        const char* text;
        Date expected;
    };
    // The two notations treat missing parts differently: dotted texts give -1, and drop a time
    // without seconds altogether, while ISO texts give 0. A fraction of a second is dropped, and
    // the zone is not applied: 09:04:07 at +02:00 stays 9:04:07.
    const Case cases[] = {
        { "2008", makeDate(-1, -1, 2008, -1, -1, -1) },
        { "3.2008", makeDate(-1, 3, 2008, -1, -1, -1) },
        { "1.2.2003.4", makeDate(1, 2, 2003, -1, -1, -1) },
        { "5.3.2008 9:4", makeDate(5, 3, 2008, -1, -1, -1) },
        { "2008-03-05T09:04:07", makeDate(5, 3, 2008, 9, 4, 7) },
        { "2008-03-05T09:04:07.25+02:00", makeDate(5, 3, 2008, 9, 4, 7) },
        { "2008-03-05T09:04Z", makeDate(5, 3, 2008, 9, 4, 0) },
        { "2008-03-05", makeDate(5, 3, 2008, 0, 0, 0) },
        { "2008-03", makeDate(0, 3, 2008, 0, 0, 0) },
    };
    for (const auto& c : cases) {
        // Starts with 9 in each field, so a field the text does not mention must still be
        // overwritten to match.
        Date parsed = makeDate(9, 9, 9, 9, 9, 9);
        parsed.assign(c.text);
        EXPECT_EQ(parsed, c.expected) << c.text;
    }

    // ISO texts that do not parse change nothing.
    for (const char* text : { "2008-13-01", "2008-03-05T25:00", "2008-03-05T09:04:07junk", "-2008", "2008-3-5" }) {
        Date unchanged = makeDate(1, 1, 2000, 0, 0, 0);
        unchanged.assign(text);
        EXPECT_EQ(unchanged, makeDate(1, 1, 2000, 0, 0, 0)) << text;
    }
    // Fields of -1 are written as zeros, not as negative numbers.
    EXPECT_EQ(makeDate(-1, -1, 2008, -1, -1, -1).asStringISO8601(), "2008-00-00T00:00:00");
}

TEST(Date, UnixStampsAndDifferences)
{
    Date later = makeDate(1, 1, 2008, 0, 0, 10);
    Date earlier = makeDate(1, 1, 2008, 0, 0, 0);
    // The result is the date itself minus the argument, so swapping the two changes the sign.
    EXPECT_EQ(later.diffInSecs(earlier), 10.0);
    EXPECT_EQ(earlier.diffInSecs(later), -10.0);
    EXPECT_EQ(makeDate(2, 1, 2008, 0, 0, 0).asUnixStamp() - earlier.asUnixStamp(), 86400);
    // Out-of-range fields are normalised.
    EXPECT_EQ(makeDate(1, 1, 2008, 0, 0, 70).asUnixStamp(), makeDate(1, 1, 2008, 0, 1, 10).asUnixStamp());

    Date now;
    now.assignCurrentDate();
    // Relies on the machine's clock being set to 2024 or later.
    EXPECT_GE(now.year, 2024);
    EXPECT_GE(now.month, 1);
    EXPECT_LE(now.month, 12);
}
