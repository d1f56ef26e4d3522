#include "core/Data.h"
#include "core/Date.h"
#include "core/StreamRecordWriter.h"
#include "core/String.h"

#include <gtest/gtest.h>

#include <string>

using namespace orvel;

namespace {

std::string bytesOf(const Data& data) { return std::string(reinterpret_cast<const char*>(data.bytes()), size_t(data.size())); }

// Values of every kind the record takes, more than its buffer holds, with a text of the
// stream's own between two records.
template<typename Writer> void writeValues(Writer& to, int repeats)
{
    const Date date { 27, 12, 2026, 59, 58, 23 };
    for (int repeat = 0; repeat < repeats; ++repeat)
        to << int32_t(-2) << int32_t(0x12345678) << 0x0102030405060708LL << -1LL << 0.1 << -0.0 << 1e300 << date;
}

} // namespace

TEST(StreamRecordWriterTest, GivesTheBytesOfTheStreamsOwnOperators)
{
    struct Case {
        const char* name;
        int mode;
        bool swapBytes;
    };
    const Case cases[] = {
        { "binary, most significant byte first", StreamModeBinary, true },
        { "binary, host order", StreamModeBinary, false },
        { "XML", StreamModeXML, true },
    };
    for (const Case& form : cases) {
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
            record.flush();
            written << String("between");
            writeValues(record, 1);
        }
        EXPECT_EQ(bytesOf(written), bytesOf(expected)) << form.name;
    }
}
