/*
 * Checks the IIM bytes that MBIPTCManager builds from an MBMetadata record, and how
 * IPTCRecord::parse takes such bytes apart. The builder tests turn ids and texts into a record,
 * generate its bytes, and compare them with bytes put together here by hand, so the expected side
 * does not depend on the code under test. Successful generation ends with the version dataset,
 * which is why it closes the expected values. The parser tests then read generated records back,
 * and feed in damaged and shortened ones to see where parsing stops.
 */
#include "metadata/IPTCRecord.h"
#include "metadata/MBIPTCManager.h"
#include "metadata/MBMetadata.h"
#include "metadata/MetadataFieldID.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace orvel;

namespace {

using Bytes = std::vector<uint8_t>;

// Marker 0x1C, record 2, dataset 0, a length of 2 and the value 2.
const Bytes versionDataset { 0x1C, 0x02, 0x00, 0x00, 0x02, 0x00, 0x02 };

Bytes bytesOf(const Data& data)
{
    return Bytes(data.bytes(), data.bytes() + data.size());
}

Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The length is stored high byte first: 2000 bytes of text give 0x07, 0xD0. Texts must stay below
// 0x8000 bytes, since a set high bit in the length announces the extended form.
Bytes dataset(uint8_t number, const std::string& text)
{
    Bytes bytes(5 + text.size());
    bytes[0] = 0x1C;
    bytes[1] = 0x02;
    bytes[2] = number;
    bytes[3] = uint8_t(text.size() >> 8);
    bytes[4] = uint8_t(text.size() & 0xFF);
    std::copy(text.begin(), text.end(), bytes.begin() + 5);
    return bytes;
}

// Fills the fields directly rather than through setEdited, so none of them is marked as unwritten.
MBMetadata recordWith(std::initializer_list<std::pair<int, const char*>> fields)
{
    MBMetadata record;
    for (auto& [id, text] : fields)
        record.fields[id] = MBMetadata::stringToKey(text);
    return record;
}

// Takes a new manager per call, so no bytes carry over from one case to the next. The check is an
// EXPECT because ASSERT macros need a function that returns void; after a failure the comparison
// in the caller still runs.
Bytes generated(const MBMetadata& record)
{
    MBIPTCManager manager;
    EXPECT_TRUE(manager.generateIPTC(&record));
    return bytesOf(manager.record());
}

std::vector<IPTCRecord::Dataset> parsed(const Bytes& bytes)
{
    std::vector<IPTCRecord::Dataset> datasets;
    EXPECT_TRUE(IPTCRecord::parse(bytes.data(), bytes.size(), datasets));
    return datasets;
}

TEST(MBIPTCManagerTest, FieldsAreWrittenInIdOrderThenTheVersion)
{
    // City is given first, yet the title's 0x05 must come out before the city's 0x5A.
    MBMetadata record = recordWith({ { StaticMetadata_IPTCCity, "C" }, { StaticMetadata_IPTCObjectName, "T" } });
    EXPECT_EQ(generated(record), concat({ dataset(0x05, "T"), dataset(0x5A, "C"), versionDataset }));
}

TEST(MBIPTCManagerTest, ListFieldsGiveOneDatasetPerPieceKeepingEmptyOnes)
{
    struct Case {
        const char* text;
        std::vector<std::string> pieces;
    };
    // The split is at each semicolon, with no trimming and no dropping: ";" alone gives two empty
    // datasets, and the blanks around "a" stay.
    const Case cases[] = {
        { "a;b", { "a", "b" } },
        { "a;;b", { "a", "", "b" } },
        { "a;", { "a", "" } },
        { ";", { "", "" } },
        { " a ; b", { " a ", " b" } },
    };
    for (int field : { StaticMetadata_IPTCKeywords, StaticMetadata_IPTCSupplemntalCategory }) {
        for (const Case& c : cases) {
            Bytes expected;
            for (const std::string& piece : c.pieces)
                expected = concat({ expected, dataset(uint8_t(field & 0xFF), piece) });
            expected = concat({ expected, versionDataset });
            EXPECT_EQ(generated(recordWith({ { field, c.text } })), expected) << c.text;
        }
    }
}

TEST(MBIPTCManagerTest, UrgencyIsHeldToOneDigitFromOneToEight)
{
    // The results follow from holding the first byte between '1' and '8'. "12" gives '1' from its
    // first digit alone, a blank or '-' sorts below '1', and 'x' sorts above '8'. The first byte
    // of "\xC3\xA9" is negative as a signed char, so it ends at '1' too.
    const std::pair<const char*, char> cases[] = {
        { "5", '5' }, { "1", '1' }, { "8", '8' }, { "0", '1' }, { "-1", '1' }, { " 5", '1' },
        { "9", '8' }, { "12", '1' }, { "x", '8' }, { "\xC3\xA9", '1' },
    };
    for (auto [text, urgency] : cases) {
        EXPECT_EQ(generated(recordWith({ { StaticMetadata_IPTCUrgency, text } })),
            concat({ dataset(0x0A, std::string(1, urgency)), versionDataset }))
            << text;
    }
}

TEST(MBIPTCManagerTest, LongValuesAreCutToTheirDatasetsIIMMaximumAtACharacterBoundary)
{
    // The maximum of each text dataset of the IIM's application record, version 4.
    const struct {
        int field;
        uint8_t dataset;
        size_t maximum;
    } limits[] = {
        { StaticMetadata_IPTCObjectName, 5, 64 },
        { StaticMetadata_IPTCCategory, 15, 3 },
        { StaticMetadata_IPTCSupplemntalCategory, 20, 32 },
        { StaticMetadata_IPTCKeywords, 25, 64 },
        { StaticMetadata_IPTCSpecialInstructions, 40, 256 },
        { StaticMetadata_IPTCByLine, 80, 32 },
        { StaticMetadata_IPTCByLineTitle, 85, 32 },
        { StaticMetadata_IPTCCity, 90, 32 },
        { StaticMetadata_IPTCSublocation, 92, 32 },
        { StaticMetadata_IPTCProvinceState, 95, 32 },
        { StaticMetadata_IPTCCountryPrimaryLocationCode, 100, 3 },
        { StaticMetadata_IPTCCountryPrimaryLocationName, 101, 64 },
        { StaticMetadata_IPTCOriginalTransmissionReference, 103, 32 },
        { StaticMetadata_IPTCHeadline, 105, 256 },
        { StaticMetadata_IPTCCredit, 110, 32 },
        { StaticMetadata_IPTCSource, 115, 32 },
        { StaticMetadata_IPTCCopyrightNotice, 116, 128 },
        { StaticMetadata_IPTCCaptionAbstract, 120, 2000 },
        { StaticMetadata_IPTCWriteEditor, 122, 32 },
    };
    for (const auto& limit : limits) {
        // The cast makes the trace show a number; a uint8_t would be printed as a character.
        SCOPED_TRACE(int(limit.dataset));
        std::string exact(limit.maximum, 'h');
        EXPECT_EQ(generated(recordWith({ { limit.field, exact.c_str() } })), concat({ dataset(limit.dataset, exact), versionDataset }));
        std::string longer = exact + "tail";
        EXPECT_EQ(generated(recordWith({ { limit.field, longer.c_str() } })), concat({ dataset(limit.dataset, exact), versionDataset }));
        // The last byte that fits would fall inside the two-byte character that starts before it.
        std::string accented = std::string(limit.maximum - 1, 'h') + "\xC3\xA9" + "tail";
        // With a maximum of 64, 63 letters remain and the accented character goes entirely. No
        // UTF-8 marker is expected either: the declaration depends on the text that is written,
        // not on the longer value in the record.
        EXPECT_EQ(generated(recordWith({ { limit.field, accented.c_str() } })),
            concat({ dataset(limit.dataset, std::string(limit.maximum - 1, 'h')), versionDataset }));
    }

    // A keyword piece is cut on its own, not the whole list.
    std::string keywords = std::string(70, 'k') + ";k";
    // The list is 72 bytes long; cut to 64 as a whole, it would lose its second keyword.
    EXPECT_EQ(generated(recordWith({ { StaticMetadata_IPTCKeywords, keywords.c_str() } })),
        concat({ dataset(0x19, std::string(64, 'k')), dataset(0x19, "k"), versionDataset }));
}

TEST(MBIPTCManagerTest, TextBeyondASCIIIsDeclaredUTF8)
{
    // Record 1, dataset 0x5A, holding the escape sequence ESC % G, which announces UTF-8. City has
    // the number 0x5A as well, but in record 2, so only the record byte tells them apart. The
    // marker stands once, ahead of the fields, and covers "sea" too.
    const Bytes utf8Marker { 0x1C, 0x01, 0x5A, 0x00, 0x03, 0x1B, 0x25, 0x47 };
    EXPECT_EQ(generated(recordWith({ { StaticMetadata_IPTCKeywords, "G\xC3\xA4rten;sea" } })),
        concat({ utf8Marker, dataset(0x19, "G\xC3\xA4rten"), dataset(0x19, "sea"), versionDataset }));
    EXPECT_EQ(generated(recordWith({ { StaticMetadata_IPTCKeywords, "sea" } })),
        concat({ dataset(0x19, "sea"), versionDataset }));
}

TEST(MBIPTCManagerTest, DateCreatedIsWrittenAsCCYYMMDD)
{
    // Dotted dates are read as day, month, year. Without a day, "4.2008" gets 00 in its place. A
    // text that is no date gives no dataset, yet generation still succeeds with the version alone.
    const std::pair<const char*, const char*> cases[] = {
        { "2011-12-01T08:09:10", "20111201" },
        { "3.4.2008 10:20:30", "20080403" },
        { "4.2008", "20080400" },
        { "20080403", "20080403" },
        { "someday", nullptr },
    };
    for (auto [text, date] : cases) {
        Bytes expected = date ? concat({ dataset(0x37, date), versionDataset }) : versionDataset;
        EXPECT_EQ(generated(recordWith({ { StaticMetadata_IPTCDateCreated, text } })), expected) << text;
    }
}

TEST(MBIPTCManagerTest, StoredVersionAndEmptyValuesAddNoDatasetButCount)
{
    // The stored version "7" is passed over; the version written is still 2.
    EXPECT_EQ(generated(recordWith({ { 0x02000200, "7" }, { StaticMetadata_IPTCCity, "C" } })),
        concat({ dataset(0x5A, "C"), versionDataset }));
    // An empty value writes nothing but still makes the record worth generating, unlike a record
    // without IIM fields, which fails. Empty pieces inside a keyword list, by contrast, do get
    // datasets.
    EXPECT_EQ(generated(recordWith({ { StaticMetadata_IPTCHeadline, "" } })), versionDataset);
    // Outside the named fields, any id of the range is written with its low byte.
    EXPECT_EQ(generated(recordWith({ { 0x02000F33, "x" } })), concat({ dataset(0x33, "x"), versionDataset }));
}

TEST(MBIPTCManagerTest, NothingToWriteWithoutIIMFields)
{
    MBIPTCManager manager;
    MBMetadata empty;
    // None of these ids counts as an IIM field: 0x01FFFFFF lies below the range and 0x02001000
    // above it, while 0x02000F33 is still written.
    MBMetadata others = recordWith({ { StaticMetadata_IPTCCoreScene, "s" }, { 0x01FFFFFF, "x" }, { 0x02001000, "a" } });
    MBMetadata withIIM = recordWith({ { StaticMetadata_IPTCCity, "C" } });

    // The list type is spelled out because nullptr and the pointers to non-const records would not
    // deduce to one element type.
    for (const MBMetadata* record : std::initializer_list<const MBMetadata*> { nullptr, &empty, &others }) {
        // A previous record must not survive a failed rebuild.
        ASSERT_TRUE(manager.generateIPTC(&withIIM));
        EXPECT_FALSE(manager.generateIPTC(record));
        EXPECT_EQ(manager.record().size(), 0);
    }
}

TEST(MBIPTCManagerTest, AppendWritesRecordTwoAndTheDatasetsLowByte)
{
    MBIPTCManager manager;
    // The high byte of 0x0150 is dropped and does not choose the record, which stays 2. Appending
    // directly adds neither marker nor version.
    manager.appendIPTCTag(0x0150, 3, "abc");
    // A null text is accepted with length 0 and gives a dataset without data.
    manager.appendIPTCTag(0x19, 0, nullptr);
    EXPECT_EQ(bytesOf(manager.record()), concat({ dataset(0x50, "abc"), dataset(0x19, "") }));
}

TEST(IPTCRecordTest, ParseReadsBackWhatWasBuilt)
{
    MBMetadata record = recordWith({ { StaticMetadata_IPTCKeywords, "a;b" }, { StaticMetadata_IPTCByLine, "\xC3\xA9lise" } });
    // The version's string needs its explicit length: built from the literal alone, it would end
    // at the leading zero byte and be empty.
    std::vector<IPTCRecord::Dataset> expected {
        { 1, 0x5A, "\x1B%G" }, { 2, 0x19, "a" }, { 2, 0x19, "b" }, { 2, 0x50, "\xC3\xA9lise" },
        { 2, 0x00, std::string("\x00\x02", 2) },
    };
    EXPECT_EQ(parsed(generated(record)), expected);
    // No bytes at all count as a valid record without datasets.
    EXPECT_TRUE(parsed({}).empty());
}

TEST(IPTCRecordTest, DamagedBytesFailAtTheFaultyDataset)
{
    using IPTCRecord::ParseError;
    // Six bytes long, five of header and one of text, so a fault in the dataset after it is
    // reported at offset 6, where that dataset starts, not at the byte that is wrong.
    const Bytes good = dataset(0x05, "T");
    struct Case {
        Bytes bytes;
        ParseError error;
        size_t offset;
    };
    // The extended length is refused even though its four length bytes and its data are complete.
    // 0x7F, 0xFF is the largest plain length, 32767, so it fails for missing data instead.
    const Case cases[] = {
        { concat({ good, { 0x00 } }), ParseError::BadMarker, 6 },
        { concat({ good, { 0x1C, 0x02, 0x05, 0x00 } }), ParseError::TruncatedHeader, 6 },
        { concat({ good, { 0x1C } }), ParseError::TruncatedHeader, 6 },
        { concat({ good, { 0x1C, 0x02, 0x05, 0x80, 0x04, 0, 0, 0, 1, 'x' } }), ParseError::ExtendedLength, 6 },
        { concat({ good, { 0x1C, 0x02, 0x05, 0x00, 0x03, 'a', 'b' } }), ParseError::TruncatedData, 6 },
        { { 0x1C, 0x02, 0x05, 0x7F, 0xFF }, ParseError::TruncatedData, 0 },
    };
    for (const Case& c : cases) {
        std::vector<IPTCRecord::Dataset> datasets;
        IPTCRecord::ParseResult result = IPTCRecord::parse(c.bytes.data(), c.bytes.size(), datasets);
        EXPECT_EQ(result.error, c.error) << IPTCRecord::describe(result.error);
        EXPECT_EQ(result.offset, c.offset);
        // Datasets read before the fault stay in the output, so a caller must look at the result
        // and not just at whether datasets came back.
        EXPECT_EQ(datasets.size(), c.offset == 0 ? 0u : 1u);
    }
}

TEST(IPTCRecordTest, EveryCutOfARecordFailsCleanlyUnlessItEndsOnADataset)
{
    Bytes whole = generated(recordWith({ { StaticMetadata_IPTCKeywords, "alpha;beta" }, { StaticMetadata_IPTCCity, "C" } }));
    // Each dataset takes 5 bytes plus its text: "alpha" ends at 10, "beta" at 19, "C" at 25, and
    // the 7 bytes of the version bring the whole to 32. A changed keyword or city above moves
    // these ends.
    const size_t datasetEnds[] = { 0, 10, 19, 25, whole.size() };
    for (size_t size = 0; size <= whole.size(); ++size) {
        // An exact-size copy, so that a read past the end is caught by the address sanitizer.
        Bytes cut(whole.begin(), whole.begin() + std::ptrdiff_t(size));
        std::vector<IPTCRecord::Dataset> datasets;
        bool endsOnDataset = std::find(std::begin(datasetEnds), std::end(datasetEnds), size) != std::end(datasetEnds);
        EXPECT_EQ(bool(IPTCRecord::parse(cut.data(), cut.size(), datasets)), endsOnDataset) << size;
    }
}

} // namespace
