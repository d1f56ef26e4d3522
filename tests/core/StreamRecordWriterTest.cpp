/*
 * Sends the same values through a Data stream twice, once by the stream's own operators and once
 * by StreamRecordWriter or StreamRecordReader, and requires equal results. The operators serve as
 * the reference, so no expected bytes are spelled out. The helpers are templates, which lets one
 * sequence of values run against either side, and each test repeats the comparison for the entries
 * of the forms table.
 */
#include "core/Data.h"
#include "core/Date.h"
#include "core/StreamRecordReader.h"
#include "core/StreamRecordWriter.h"
#include "core/String.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using namespace orvel;

namespace {

std::string bytesOf(const Data& data) { return std::string(reinterpret_cast<const char*>(data.bytes()), size_t(data.size())); }

// Values of every kind the record takes, more than its buffer holds, with a text of the
// stream's own between two records.
template<typename Writer> void writeValues(Writer& to, int repeats)
{
    // The six fields hold different numbers, so two fields written in the wrong order would show.
    // In binary one round takes 4 + 4 + 8 + 8 + 8 + 8 + 8 + 24 = 72 bytes, and 20 rounds take
    // 1440.
    const Date date { 27, 12, 2026, 59, 58, 23 };
    for (int repeat = 0; repeat < repeats; ++repeat)
        to << int32_t(-2) << int32_t(0x12345678) << 0x0102030405060708LL << -1LL << 0.1 << -0.0 << 1e300 << date;
}

struct Form {
    const char* name;
    int mode;
    bool swapBytes;
};
const Form forms[] = {
    { "binary, most significant byte first", StreamModeBinary, true },
    { "binary, host order", StreamModeBinary, false },
    { "XML", StreamModeXML, true },
};

struct Values {
    int32_t small { 0 };
    int32_t large { 0 };
    long long wide { 0 };
    double fraction { 0.0 };
    Date date;

    bool operator==(const Values& other) const
    {
        // The double is compared by its bits: == would take -0.0 for 0.0 and would find a NaN,
        // which a cut value could become, unequal to itself.
        return small == other.small && large == other.large && wide == other.wide
            && std::memcmp(&fraction, &other.fraction, sizeof fraction) == 0 && date.second == other.date.second
            && date.minute == other.date.minute && date.hour == other.date.hour && date.day == other.date.day
            && date.month == other.date.month && date.year == other.date.year;
    }
};

// The sum follows the reads in readValues, with the date as six 4-byte ints, 48 bytes in all. It
// must change together with them.
constexpr size_t valuesBytes = 4 + 4 + 8 + 8 + 24;

template<typename Reader> Values readValues(Reader& from)
{
    Values values;
    from >> values.small >> values.large >> values.wide >> values.fraction >> values.date;
    return values;
}

} // namespace

TEST(StreamRecordWriterTest, GivesTheBytesOfTheStreamsOwnOperators)
{
    for (const Form& form : forms) {
        Data expected;
        expected.mode = form.mode;
        expected.swapBytes = form.swapBytes;
        writeValues(expected, 20);
        expected << String("between");
        writeValues(expected, 1);

        Data written;
        written.mode = form.mode;
        written.swapBytes = form.swapBytes;
        {
            StreamRecordWriter record(written);
            writeValues(record, 20);
            // The record buffers what it is given, so its bytes must reach the stream before the
            // text is written to the stream directly; otherwise the text would come too early.
            record.flush();
            written << String("between");
            // No flush follows these values. The end of the block destroys the record, which must
            // hand them over before the comparison below.
            writeValues(record, 1);
        }
        EXPECT_EQ(bytesOf(written), bytesOf(expected)) << form.name;
    }
}

// Every length the stream may be cut to, in every form: the record gives the values, the
// position and the failure the stream's own operators give.
TEST(StreamRecordReaderTest, GivesWhatTheStreamsOwnOperatorsGiveEvenWhenCut)
{
    for (const Form& form : forms) {
        Data whole;
        whole.mode = form.mode;
        whole.swapBytes = form.swapBytes;
        {
            StreamRecordWriter record(whole);
            record << int32_t(-2) << int32_t(0x12345678) << 0x0102030405060708LL << -0.1
                   << Date { 27, 12, 2026, 59, 58, 23 };
        }
        const std::string bytes(reinterpret_cast<const char*>(whole.bytes()), size_t(whole.size()));
        // Binary runs through the lengths 0 to 48; XML runs once, with its text uncut.
        const size_t lengths = form.mode == StreamModeBinary ? bytes.size() : 0;
        for (size_t length = 0; length <= lengths; ++length) {
            std::string kept = form.mode == StreamModeBinary ? bytes.substr(0, length) : bytes;
            Data expected(kept.data(), (long long)kept.size(), false);
            Data read(kept.data(), (long long)kept.size(), false);
            for (Data* stream : { &expected, &read }) {
                stream->mode = form.mode;
                stream->swapBytes = form.swapBytes;
                stream->setPosition(0, StreamFromStart);
            }
            Values byOperators = readValues(expected);
            StreamRecordReader record(read, valuesBytes);
            Values byRecord = readValues(record);
            SCOPED_TRACE(std::string(form.name) + ", " + std::to_string(length) + " bytes");
            EXPECT_TRUE(byRecord == byOperators);
            // The record is still alive here, so the stream must already have the right failure
            // and position after the last read, not just once the record is destroyed.
            EXPECT_EQ(read.hasFailed(), expected.hasFailed());
            EXPECT_EQ(read.position(), expected.position());
        }
    }
}
