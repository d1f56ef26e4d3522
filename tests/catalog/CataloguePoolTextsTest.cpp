/*
 * Feeds hand-built byte streams to CataloguePoolTexts and compares the texts it returns with what
 * String makes of the same bytes. A stream is a run of entries, a text followed by its index, and
 * at() finds a text by that index whatever its place in the stream. Errors are reported through
 * the stream's failed state, so readPool returns that state and callers check it before they look
 * at the pool.
 */
#include "catalog/CataloguePoolTexts.h"
#include "CatalogueBytes.h"

#include "core/Data.h"
#include "core/String.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace orvel;

namespace {

// The index is the slot the text is filed under, which may differ from its position in the stream.
struct Entry {
    std::string utf8;
    int index;
};

// Reads the entries as one pool chunk holding exactly them; false when the stream failed.
bool readPool(CataloguePoolTexts& pool, int count, const std::vector<Entry>& entries)
{
    CatalogueBytes bytes;
    for (const Entry& entry : entries)
        bytes.text(entry.utf8).i32(entry.index);
    Data content(bytes.bytes.data(), (long long)bytes.bytes.size(), false);
    content.mode = StreamModeBinary;
    // Reading starts at the current position, so the stream is set to its beginning first.
    content.setPosition(0, StreamFromStart);
    pool.read(content, count, (long long)bytes.bytes.size());
    return !content.hasFailed();
}

String textAt(const CataloguePoolTexts& pool, int index)
{
    // The text comes as a pointer with a length, and String is given both, so nothing here relies
    // on a terminating zero.
    UnitSpan units = pool.at(index);
    return String(units.units, units.length);
}

} // namespace

TEST(CataloguePoolTextsTest, EntriesAreFoundByTheirIndexWhateverTheirOrder)
{
    struct Case {
        const char* name;
        int count;
        std::vector<Entry> entries;
        // The texts by index, as String reads them; "" for an entry the file does not give.
        std::vector<std::string> expected;
    };
    // A hole arises when one index is used twice: with a count of 3 and indexes 0, 0 and 2, slot 1
    // is never filled and reads as empty. The embedded zero needs a std::string with an explicit
    // length of 8 (3 + 1 + 4), as a plain literal would end at the zero before it reached the
    // pool.
    const Case cases[] = {
        { "in order", 3, { { "IMG_0001.JPG", 0 }, { "DSC00002.NEF", 1 }, { "a", 2 } },
            { "IMG_0001.JPG", "DSC00002.NEF", "a" } },
        { "reversed", 3, { { "c", 2 }, { "b", 1 }, { "a", 0 } }, { "a", "b", "c" } },
        { "accents, a character of two units and an empty text", 3,
            { { "Kraków", 1 }, { "", 0 }, { "\xF0\x9F\x93\xB7 photo", 2 } }, { "", "Kraków", "\xF0\x9F\x93\xB7 photo" } },
        { "an index given twice keeps the last text and leaves a hole", 3,
            { { "first", 0 }, { "second", 0 }, { "third", 2 } }, { "second", "", "third" } },
        { "a text ends at an embedded zero byte", 1, { { std::string("cut\0rest", 8), 0 } }, { "cut" } },
        { "damaged UTF-8 reads as String reads it", 3, { { "ab\xC3", 0 }, { "\xFF\xFEz", 1 }, { "\xE2\x82", 2 } },
            { "ab\xC3", "\xFF\xFEz", "\xE2\x82" } },
        { "a text far longer than a short one", 2, { { std::string(700, 'x'), 1 }, { "y", 0 } },
            { "y", std::string(700, 'x') } },
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        CataloguePoolTexts pool;
        ASSERT_TRUE(readPool(pool, test.count, test.entries));
        // The size follows the count passed to read, holes included.
        ASSERT_EQ(pool.size(), int(test.expected.size()));
        for (int index = 0; index < pool.size(); ++index)
            EXPECT_EQ(textAt(pool, index), String(test.expected[size_t(index)].c_str())) << "index " << index;
        EXPECT_FALSE(pool.contains(-1));
        EXPECT_FALSE(pool.contains(pool.size()));
    }
}

TEST(CataloguePoolTextsTest, AnIndexOutsideTheCountOrACutEntryFailsTheStream)
{
    // With a count of 2 the valid indexes are 0 and 1. The values tried are one below, one above
    // and the largest int, and a good entry before the bad one doesn't save the read.
    for (int badIndex : { -1, 2, 0x7FFFFFFF }) {
        CataloguePoolTexts pool;
        EXPECT_FALSE(readPool(pool, 2, { { "kept", 0 }, { "bad", badIndex } })) << badIndex;
    }
    CatalogueBytes cut;
    // The second entry announces 40 bytes, but the stream ends after 5.
    cut.text("whole").i32(0).i32(40).raw("short");
    Data content(cut.bytes.data(), (long long)cut.bytes.size(), false);
    content.mode = StreamModeBinary;
    content.setPosition(0, StreamFromStart);
    CataloguePoolTexts pool;
    pool.read(content, 2, (long long)cut.bytes.size());
    EXPECT_TRUE(content.hasFailed());

    // A pool read again holds only what the second read gave.
    ASSERT_TRUE(readPool(pool, 1, { { "again", 0 } }));
    // The failed read began with a complete entry, "whole" at 0. A size of 1 and the new text show
    // that nothing of it is left.
    ASSERT_EQ(pool.size(), 1);
    EXPECT_EQ(textAt(pool, 0), String("again"));
}
