/*
 * Checks edits recorded in a FileSplice against the same edits made on a plain std::string. Each
 * case records its edits on a fresh splice, which then copies one shared in-memory source into a
 * string that must match in size and bytes. A second test gives the splice a longer length than
 * its source holds.
 */
#include "metadata/ByteSource.h"
#include "metadata/FileSplice.h"

#include <functional>
#include <gtest/gtest.h>

using namespace orvel;

namespace {

// Larger than one copied piece, so that copies cross piece boundaries.
std::string sourceBytes()
{
    std::string bytes((3 << 20) + 17, '\0');
    // The values repeat every 251 bytes, which divides no power of two, so a piece copied from an
    // offset wrong by a power of two shows up.
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = char(i * 7 % 251);
    return bytes;
}

struct SpliceCase {
    const char* name;
    std::function<void(FileSplice&)> edit;
    std::function<std::string(std::string)> expected;
};

} // namespace

TEST(FileSpliceTest, TheNewFileIsTheOldWithItsRangesReplacedInOrder)
{
    const std::string old = sourceBytes();
    const long long middle = (1 << 20) + 5;
    const SpliceCase cases[] = {
        { "nothing", [](FileSplice&) { }, [](std::string s) { return s; } },
        { "a range given way to longer bytes", [&](FileSplice& f) { EXPECT_TRUE(f.replace(middle, 3, "abcdef")); },
            [&](std::string s) { return s.replace(size_t(middle), 3, "abcdef"); } },
        { "an insertion, a removal and an end, given out of order",
            [&](FileSplice& f) {
                EXPECT_TRUE(f.replace(middle, 10, ""));
                // Offsets count in the old bytes, so the earlier removal and this insertion don't
                // shift each other.
                EXPECT_TRUE(f.replace(2, 0, "IN"));
                f.append("END");
            },
            [&](std::string s) { return (s.erase(size_t(middle), 10).insert(2, "IN")) + "END"; } },
        { "the very start and the very end",
            [&](FileSplice& f) {
                EXPECT_TRUE(f.replace(0, 4, "S"));
                EXPECT_TRUE(f.replace((long long)old.size() - 1, 1, "E"));
            },
            [&](std::string s) { return "S" + s.substr(4, s.size() - 5) + "E"; } },
        { "overlaps and ranges outside refused",
            [&](FileSplice& f) {
                EXPECT_TRUE(f.replace(100, 10, "x"));
                EXPECT_FALSE(f.replace(105, 10, "y"));
                // Covers 95 to 100, and byte 100 is already replaced.
                EXPECT_FALSE(f.replace(95, 6, "y"));
                EXPECT_FALSE(f.replace((long long)old.size(), 1, "y"));
                // The range 100 to 109 ends before 110, so an insertion there is no overlap and
                // lands after the "x".
                EXPECT_TRUE(f.replace(110, 0, "z"));
                // A second insertion at the same offset is refused.
                EXPECT_FALSE(f.replace(110, 0, "w"));
            },
            [&](std::string s) { return s.replace(100, 10, "xz"); } },
    };
    MemoryByteSource source(old);
    for (const SpliceCase& test : cases) {
        SCOPED_TRACE(test.name);
        FileSplice splice(source.size());
        test.edit(splice);
        std::string out;
        ASSERT_TRUE(splice.applyTo(source, out));
        std::string expected = test.expected(old);
        EXPECT_EQ(out.size(), expected.size());
        // Compared as a bool, so a failure doesn't print megabytes.
        EXPECT_TRUE(out == expected);
        EXPECT_EQ(splice.resultSize(), (long long)expected.size());
    }
}

TEST(FileSpliceTest, ASourceThatEndsEarlyFailsTheCopy)
{
    std::string old = sourceBytes();
    FileSplice splice((long long)old.size() + 10);
    std::string out;
    EXPECT_FALSE(splice.applyTo(MemoryByteSource(old), out));
}
