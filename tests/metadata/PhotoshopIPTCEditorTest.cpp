/*
 * Checks the editing of IPTC data inside Photoshop image resources by comparing whole byte
 * sequences. Small builders stack up: datasets form a record, a record is wrapped into a resource,
 * and resources are joined into a block. That block goes through editPhotoshopIPTC, and the
 * outcome is compared with a block built the same way. Further tests cover the removal of bare
 * records, the MD5 digest, and the step from metadata fields to dataset changes. The last fixture
 * edits a real JPEG and lets exiftool read it back.
 */
#include "support/TestPrerequisite.h"
#include "metadata/MBMetadata.h"
#include "metadata/MetadataFieldID.h"
#include "metadata/PhotoshopIPTCEditor.h"
#include "platform/linux/MD5Digest.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

using namespace orvel;

namespace {

using Bytes = std::vector<uint8_t>;

// The escape sequence that announces UTF-8, used as the value of dataset 1:90, the coded character
// set.
const std::string utf8Marker = "\x1B%G";

// A dataset is the marker 0x1C, record, number, a 16-bit length with the high byte first, then the
// value. dataset(2, 25, "old") gives 1C 02 19 00 03 and the three letters. Values must stay below
// 32768 bytes, because a set top bit in the length means the extended form.
std::string dataset(uint8_t record, uint8_t number, const std::string& value)
{
    std::string bytes { char(0x1C), char(record), char(number), char(value.size() >> 8), char(value.size() & 0xFF) };
    return bytes + value;
}

std::string app(uint8_t number, const std::string& value) { return dataset(2, number, value); }

// The length is passed explicitly because the value begins with a zero byte, which would otherwise
// end the string at once.
const std::string version = app(0, std::string("\0\2", 2));

// A dataset whose length is given in `lengthBytes` further bytes.
std::string extendedDataset(uint8_t record, uint8_t number, const std::string& value, uint8_t lengthBytes)
{
    // The top bit of the length field is set, and its remaining bits count the length bytes that
    // follow. With four of them, 40000 is written as 00 00 9C 40.
    std::string bytes { char(0x1C), char(record), char(number), char(0x80), char(lengthBytes) };
    for (int i = lengthBytes - 1; i >= 0; --i)
        bytes.push_back(char(value.size() >> (8 * i)));
    return bytes + value;
}

// The layout is signature, id, name with a leading length byte, 32-bit data size, data. Name and
// data are each padded to an even length, and the size field counts the data without its pad. An
// empty name therefore takes two zero bytes, while "thumb" with its length byte is already even.
Bytes resource(const char* signature, uint16_t id, const std::string& data, const std::string& name = "")
{
    Bytes bytes(signature, signature + 4);
    bytes.push_back(uint8_t(id >> 8));
    bytes.push_back(uint8_t(id & 0xFF));
    bytes.push_back(uint8_t(name.size()));
    bytes.insert(bytes.end(), name.begin(), name.end());
    if ((1 + name.size()) % 2)
        bytes.push_back(0);
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(uint8_t(data.size() >> shift));
    bytes.insert(bytes.end(), data.begin(), data.end());
    if (data.size() % 2)
        bytes.push_back(0);
    return bytes;
}

Bytes iim(const std::string& record) { return resource("8BIM", 0x0404, record); }

Bytes concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

const Bytes resolution = resource("8BIM", 0x03ED, std::string("\0\x48\0\0\0\1\0\1\0\x48\0\0\0\1\0\1", 16));
// A bystander with a name and with content that is no picture: it must come through an edit
// unchanged, which shows that the editor copies it without interpreting it.
const Bytes thumbnail = resource("8BIM", 0x040C, "not really a thumbnail", "thumb");

struct Edit {
    bool ok { false };
    Bytes out;
    PhotoshopIPTCEdit result;
};

// Failure is returned rather than asserted, so that tests of refused input can look at the reason
// and the output as well.
Edit edited(const Bytes& resources, const std::vector<IPTCDatasetChange>& changes)
{
    Edit edit;
    edit.ok = editPhotoshopIPTC(resources.data(), resources.size(), changes, edit.out, edit.result);
    return edit;
}

// The new resources, expecting the edit to succeed.
Bytes editedBytes(const Bytes& resources, const std::vector<IPTCDatasetChange>& changes)
{
    // A failed edit is reported here with its reason, but the test goes on, and the caller's
    // comparison then runs on whatever output there is.
    Edit edit = edited(resources, changes);
    EXPECT_TRUE(edit.ok) << edit.result.reason;
    return edit.out;
}

TEST(PhotoshopIPTCEditorTest, DatasetsNotNamedStayByteForByteInTheirOrder)
{
    // What other programs write: character set, record version, times, unknown datasets and
    // records, and an extended-length object.
    std::string envelope = dataset(1, 0, std::string("\0\4", 2)) + dataset(1, 90, utf8Marker);
    // 40000 bytes are more than the plain 15-bit length can express, so the dataset has to use the
    // extended form, and the editor must step over it correctly to keep it.
    std::string object = extendedDataset(8, 10, std::string(40000, 'o'), 4);
    std::string before = envelope + version + app(25, "old") + app(55, "20240102") + app(60, "101112+0100")
        + app(62, "20240102") + app(63, "101112+0100") + app(240, "unknown") + dataset(7, 10, "x") + object;
    std::string after = envelope + version + app(25, "new") + app(25, "two") + app(55, "20240102")
        + app(60, "101112+0100") + app(62, "20240102") + app(63, "101112+0100") + app(240, "unknown")
        + dataset(7, 10, "x") + object;

    // One change carries two values, so the single old keyword becomes two neighbouring datasets
    // in the same place. The resources before and after the record must not move.
    Edit edit = edited(concat({ resolution, iim(before), thumbnail }), { { 25, { "new", "two" } } });
    ASSERT_TRUE(edit.ok) << edit.result.reason;
    EXPECT_TRUE(edit.result.changed);
    EXPECT_EQ(edit.out, concat({ resolution, iim(after), thumbnail }));
}

TEST(PhotoshopIPTCEditorTest, ChangesStandWhereTheirDatasetsStoodOrAfterTheLastSmallerNumber)
{
    // The two keywords are separated by dataset 60, so the cases can tell the first old position
    // from the last. The dataset of record 7 at the end marks where record 2 stops.
    const std::string record = version + app(25, "k1") + app(60, "t") + app(25, "k2") + app(90, "city")
        + dataset(7, 10, "x");
    struct Case {
        const char* name;
        IPTCDatasetChange change;
        std::string expected;
    };
    // For 80, the last smaller number is the second 25, so the new dataset lands between it and
    // 90. For 120, every dataset of record 2 is smaller, so it goes behind 90 but still ahead of
    // record 7. The substr call there cuts off the record 7 dataset to insert in front of it.
    const Case cases[] = {
        { "replaced at the first old one", { 25, { "n" } },
            version + app(25, "n") + app(60, "t") + app(90, "city") + dataset(7, 10, "x") },
        { "removed everywhere", { 25, {} }, version + app(60, "t") + app(90, "city") + dataset(7, 10, "x") },
        { "absent, after the version", { 5, { "title" } },
            version + app(5, "title") + app(25, "k1") + app(60, "t") + app(25, "k2") + app(90, "city")
                + dataset(7, 10, "x") },
        { "absent, after the last smaller", { 80, { "me" } },
            version + app(25, "k1") + app(60, "t") + app(25, "k2") + app(80, "me") + app(90, "city")
                + dataset(7, 10, "x") },
        { "absent, after the whole record 2", { 120, { "caption" } },
            record.substr(0, record.size() - dataset(7, 10, "x").size()) + app(120, "caption") + dataset(7, 10, "x") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(editedBytes(iim(record), { c.change }), iim(c.expected));
    }
}

// A change for dataset 0 has no effect, and several changes for one number do not add up: of
// "first" and "last" only the latter is written.
TEST(PhotoshopIPTCEditorTest, TheRecordVersionIsNotTheCallersAndTheLastChangeOfANumberWins)
{
    const std::string record = version + app(5, "t");
    EXPECT_EQ(editedBytes(iim(record), { { 0, { "x" } }, { 5, { "first" } }, { 5, { "last" } } }),
        iim(version + app(5, "last")));
}

TEST(PhotoshopIPTCEditorTest, ANewRecordStartsWithTheVersionAfterTheOtherResources)
{
    // The changes are given as 25 then 5 but written in ascending order behind the version, so the
    // order of the caller's list does not decide the layout.
    EXPECT_EQ(editedBytes(concat({ resolution, thumbnail }), { { 25, { "a" } }, { 5, { "t" } } }),
        concat({ resolution, thumbnail, iim(version + app(5, "t") + app(25, "a")) }));
    EXPECT_EQ(editedBytes({}, { { 25, { "a" } } }), iim(version + app(25, "a")));

    // Removing what is not there makes no record.
    Edit edit = edited(concat({ resolution }), { { 25, {} } });
    // An edit without effect still succeeds and still fills the output with the full resources, so
    // a caller can use the output without looking at the changed flag.
    ASSERT_TRUE(edit.ok);
    EXPECT_FALSE(edit.result.changed);
    EXPECT_EQ(edit.out, resolution);
}

TEST(PhotoshopIPTCEditorTest, NonASCIITextIsUTF8WithItsMarker)
{
    // The same city in both encodings: the u with umlaut is the single byte FC in Latin-1 and the
    // pair C3 BC in UTF-8.
    const std::string latinCity = "M\xFC" "nchen";
    const std::string utf8City = "M\xC3\xBC" "nchen";
    const std::string garden = "G\xC3\xA4rten";
    const std::string latinMarker = "\x1B-A";
    struct Case {
        const char* name;
        std::string before;
        IPTCDatasetChange change;
        std::string after;
    };
    // The marker speaks for the whole record, so old text must be brought into line even when the
    // new value is plain ASCII: adding "sea" turns an undeclared FC into C3 BC. Undeclared bytes
    // that already form UTF-8 are kept, as converting them would encode them twice. Byte 80
    // becomes E2 82 AC, the euro sign, which it is in Windows-1252 but not in strict Latin-1.
    // Dataset 200 is binary, so its FC neither changes nor calls for a marker.
    const Case cases[] = {
        { "ASCII stays unmarked", version + app(90, "Paris"), { 25, { "sea" } },
            version + app(25, "sea") + app(90, "Paris") },
        { "a new non-ASCII value adds the marker before record 2", dataset(1, 0, std::string("\0\4", 2)) + version,
            { 25, { garden } },
            dataset(1, 0, std::string("\0\4", 2)) + dataset(1, 90, utf8Marker) + version + app(25, garden) },
        { "undeclared Latin-1 is carried into UTF-8", version + app(90, latinCity), { 25, { "sea" } },
            dataset(1, 90, utf8Marker) + version + app(25, "sea") + app(90, utf8City) },
        { "undeclared UTF-8 is kept and marked", version + app(90, utf8City), { 25, { "sea" } },
            dataset(1, 90, utf8Marker) + version + app(25, "sea") + app(90, utf8City) },
        { "declared Latin-1 becomes UTF-8, Windows-1252 letters included",
            dataset(1, 90, latinMarker) + version + app(90, "\x80 " + latinCity), { 25, { garden } },
            dataset(1, 90, utf8Marker) + version + app(25, garden) + app(90, "\xE2\x82\xAC " + utf8City) },
        { "declared UTF-8 is left as it is", dataset(1, 90, utf8Marker) + version + app(90, utf8City),
            { 25, { garden } }, dataset(1, 90, utf8Marker) + version + app(25, garden) + app(90, utf8City) },
        { "binary datasets are not text", version + app(200, std::string("\xFC\x01", 2)), { 25, { "sea" } },
            version + app(25, "sea") + app(200, std::string("\xFC\x01", 2)) },
        { "a value given in Latin-1 is made UTF-8", version, { 25, { "G\xE4rten" } },
            dataset(1, 90, utf8Marker) + version + app(25, garden) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(editedBytes(iim(c.before), { c.change }), iim(c.after));
    }
}

// The refusal depends on the change as well as on the character set: the same kind of record
// rejects a new value but accepts a removal, which leaves the marker and the other bytes alone.
TEST(PhotoshopIPTCEditorTest, ACharacterSetThatCannotBeCarriedIntoUTF8IsRefusedForNewValues)
{
    // JIS X 0208: even ASCII bytes would read as other characters.
    const std::string record = dataset(1, 90, "\x1B$B") + version + app(90, "\x30\x21");
    Edit edit = edited(iim(record), { { 25, { "sea" } } });
    EXPECT_FALSE(edit.ok);
    EXPECT_FALSE(edit.result.reason.empty());
    // Taking a dataset away writes no text.
    EXPECT_EQ(editedBytes(iim(record + app(25, "old")), { { 25, {} } }), iim(record));
}

TEST(PhotoshopIPTCEditorTest, TheDigestFollowsTheNewRecord)
{
    // Sixteen filler bytes stand where the digest of the record belongs. They do not match any
    // record used here, so a recomputed digest can be told from one carried over.
    const Bytes staleDigest = resource("8BIM", 0x0425, std::string(16, '\x55'));
    const std::string after = version + app(25, "a");
    // The digest covers the bytes of the record alone, without the header or pad of the resource
    // around it.
    std::string digest = md5Digest(after.data(), after.size());
    EXPECT_EQ(editedBytes(concat({ staleDigest, iim(version), thumbnail }), { { 25, { "a" } } }),
        concat({ resource("8BIM", 0x0425, digest), iim(after), thumbnail }));

    // Nothing changes: the digest the file had stays, stale or not.
    Edit same = edited(concat({ staleDigest, iim(after) }), { { 25, { "a" } } });
    ASSERT_TRUE(same.ok);
    EXPECT_FALSE(same.result.changed);
    EXPECT_EQ(same.out, concat({ staleDigest, iim(after) }));

    // A record left empty goes, and its digest with it.
    EXPECT_EQ(editedBytes(concat({ staleDigest, iim(app(25, "a")), thumbnail }), { { 25, {} } }), thumbnail);
}

// When a record holds nothing beyond its version and character set, withoutBareIPTC returns true
// and gives the resources without the record and its digest. In the other cases it returns false
// with empty output, including for damaged input.
TEST(PhotoshopIPTCEditorTest, ARecordHoldingOnlyItsVersionAndCharacterSetCanGoWithItsDigest)
{
    const Bytes digest = resource("8BIM", 0x0425, std::string(16, '\x55'));
    const std::string utf8 = dataset(1, 90, utf8Marker);
    struct Case {
        const char* name;
        Bytes resources;
        bool bare;
        Bytes without;
    };
    // In the first case both the digest and the record disappear while their neighbours close up.
    // A bare record that is the only resource leaves an empty block, yet the result is still true,
    // so empty output alone does not tell the two outcomes apart. The damaged case announces nine
    // data bytes and has none.
    const Case cases[] = {
        { "version alone", concat({ resolution, digest, iim(version), thumbnail }), true, concat({ resolution, thumbnail }) },
        { "version and character set", iim(utf8 + version), true, {} },
        { "a keyword", concat({ iim(version + app(25, "a")), thumbnail }), false, {} },
        { "a caption", iim(version + app(120, "c")), false, {} },
        { "no record", concat({ resolution }), false, {} },
        { "damaged", Bytes { '8', 'B', 'I', 'M', 4, 4, 0, 0, 0, 0, 0, 9 }, false, {} },
    };
    for (const Case& c : cases) {
        // The output starts with one byte in it, so a call that merely left it untouched would
        // fail the comparison with an empty block.
        Bytes out { 1 };
        EXPECT_EQ(withoutBareIPTC(c.resources.data(), c.resources.size(), out), c.bare) << c.name;
        EXPECT_EQ(out, c.without) << c.name;
    }
}

TEST(PhotoshopIPTCEditorTest, TheDigestIsMD5)
{
    struct Case {
        std::string input;
        const char* hex;
    };
    // RFC 1321's test suite.
    const Case cases[] = {
        { "", "d41d8cd98f00b204e9800998ecf8427e" },
        { "abc", "900150983cd24fb0d6963f7d28e17f72" },
        { "message digest", "f96b697d7cb7938d525a2f31aaf161d0" },
        { "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
            "57edf4a22be3c955ac49da2e2107b67a" },
    };
    for (const Case& c : cases) {
        std::string digest = md5Digest(c.input.data(), c.input.size());
        std::string hex;
        // The digest is raw bytes, not hex text. Reading them as unsigned keeps the shifted value
        // between 0 and 15; a negative char would index outside the digits.
        for (unsigned char byte : digest) {
            const char digits[] = "0123456789abcdef";
            hex += digits[byte >> 4];
            hex += digits[byte & 15];
        }
        EXPECT_EQ(hex, c.hex) << c.input;
    }
}

TEST(PhotoshopIPTCEditorTest, OtherSignaturesNamesPaddingAndLaterRecordsAreKept)
{
    // It has the id of an IPTC resource but another signature, so it must be passed over as
    // foreign data.
    const Bytes other = resource("MeSa", 0x0404, "not IPTC", "n");
    // In a later IPTC resource the old keyword is removed but the new one is not repeated, so the
    // value ends up in the first record only.
    const Bytes second = iim(version + app(25, "stale") + app(90, "kept"));
    // Writers pad the record and the resources with zero bytes.
    const Bytes first = resource("8BIM", 0x0404, version + app(25, "old") + std::string(3, '\0'), "IPTC");
    const Bytes padding(6, 0);
    EXPECT_EQ(editedBytes(concat({ other, first, second, padding }), { { 25, { "new" } } }),
        concat({ other, resource("8BIM", 0x0404, version + app(25, "new") + std::string(3, '\0'), "IPTC"),
            iim(version + app(90, "kept")), padding }));
}

TEST(PhotoshopIPTCEditorTest, ALastResourceWithoutItsPadByteIsReadAndTheNewRecordStaysAligned)
{
    // Three data bytes call for a pad byte, and dropping it leaves a block of odd length. The
    // editor must supply the missing zero before it appends, or the new resource would start at an
    // odd offset.
    Bytes odd = resource("8BIM", 0x0422, "odd");
    odd.pop_back();
    EXPECT_EQ(editedBytes(odd, { { 25, { "a" } } }), concat({ odd, Bytes { 0 }, iim(version + app(25, "a")) }));
}

TEST(PhotoshopIPTCEditorTest, DamagedResourcesOrRecordsAreRefused)
{
    Bytes wrongSignature = resolution;
    std::copy_n("8BIX", 4, wrongSignature.begin());
    Bytes pastTheEnd = iim(version);
    // With an empty name the size field occupies bytes 8 to 11, so this changes the data size from
    // 7 to 64, far past the end.
    pastTheEnd[11] = 0x40;
    Bytes nameTooLong = resource("8BIM", 0x03ED, "ab");
    // Byte 6 is the length of the name. It now claims 48 bytes in a block of only 14.
    nameTooLong[6] = 0x30;
    struct Case {
        const char* name;
        Bytes resources;
    };
    // The first four cases break the resource structure, the last three break the record inside an
    // intact resource. In "a dataset past its record" only the five header bytes remain,
    // announcing one byte that does not follow.
    const Case cases[] = {
        { "unknown signature", concat({ wrongSignature, iim(version) }) },
        { "data past the end", pastTheEnd },
        { "name past the end", nameTooLong },
        { "a cut header", Bytes { '8', 'B', 'I', 'M', 4, 4 } },
        { "a dataset without its marker", iim(version + "\x1D\x02\x19\x00\x01" "a") },
        { "a dataset past its record", iim(version + app(25, "a").substr(0, 5)) },
        { "an extended length of no bytes", iim(version + std::string("\x1C\x08\x0A\x80\x00", 5)) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Edit edit = edited(c.resources, { { 25, { "a" } } });
        EXPECT_FALSE(edit.ok);
        EXPECT_FALSE(edit.result.reason.empty());
        EXPECT_FALSE(edit.result.changed);
    }
}

TEST(PhotoshopIPTCEditorTest, NewValuesAreCutToTheirDatasetAtACharacterBoundary)
{
    // Two-byte characters: a keyword holds 64 bytes, the caption 2000, the city 32; 33 would split one.
    std::string letters;
    // 1100 letters of two bytes make 2200 bytes, enough to exceed even the caption's 2000.
    for (int i = 0; i < 1100; ++i)
        letters += "\xC3\xA9";
    std::string marked = dataset(1, 90, utf8Marker) + version;
    EXPECT_EQ(editedBytes(iim(version), { { 25, { letters } } }), iim(marked + app(25, letters.substr(0, 64))));
    // The single-byte "k" shifts the pairs to odd offsets: 1 + 30 bytes fit, and a further letter
    // would need 33. The value therefore ends at 31 bytes instead of filling all 32.
    EXPECT_EQ(editedBytes(iim(version), { { 90, { "k" + letters } } }), iim(marked + app(90, "k" + letters.substr(0, 30))));
    EXPECT_EQ(editedBytes(iim(version), { { 120, { letters } } }), iim(marked + app(120, letters.substr(0, 2000))));
    std::string ascii(300, 'k');
    // Dataset 105 is cut at 256 bytes, and since the text is ASCII no character set marker is
    // added.
    EXPECT_EQ(editedBytes(iim(version), { { 105, { ascii } } }), iim(version + app(105, ascii.substr(0, 256))));
}

TEST(PhotoshopIPTCEditorTest, EveryCutOrFlippedByteFailsCleanlyOrEditsWhatIsThere)
{
    // The sample combines a declared Latin-1 set, an accented city, an extended length, a digest
    // and a named resource, so that damage can strike each of these paths.
    const Bytes whole = concat({ resolution,
        iim(dataset(1, 90, "\x1B-A") + version + app(25, "k") + app(90, "M\xFCnchen")
            + extendedDataset(8, 10, "object", 2)),
        resource("8BIM", 0x0425, std::string(16, '\0')), thumbnail });
    // Damaged input has two acceptable outcomes. Either the edit fails with a reason, no output
    // and no change reported, or it succeeds with output that parses again and that the same edit
    // leaves unchanged.
    auto survives = [](const Bytes& bytes) {
        Edit edit = edited(bytes, { { 25, { "G\xC3\xA4rten" } }, { 5, { "t" } } });
        if (!edit.ok)
            return !edit.result.reason.empty() && edit.out.empty() && !edit.result.changed;
        // What was made parses again, and the same edit then changes nothing.
        Edit again = edited(edit.out, { { 25, { "G\xC3\xA4rten" } }, { 5, { "t" } } });
        return again.ok && !again.result.changed;
    };
    // The bound is inclusive, so the empty block and the undamaged one are tried as well.
    for (size_t cut = 0; cut <= whole.size(); ++cut)
        EXPECT_TRUE(survives(Bytes(whole.begin(), whole.begin() + std::ptrdiff_t(cut)))) << "cut at " << cut;
    // A fixed seed and a generator with plain 32-bit wraparound give the same damage on every run,
    // so a reported round number can be repeated.
    uint32_t state = 12345;
    for (int round = 0; round < 3000; ++round) {
        Bytes bytes = whole;
        for (int flip = 0; flip < 3; ++flip) {
            state = state * 1103515245u + 12345u;
            // The bits from 8 upwards choose the byte and bits 4 to 6 choose the bit in it. Two
            // flips may hit the same bit and cancel out, so a round damages at most three bits.
            bytes[(state >> 8) % bytes.size()] ^= uint8_t(1u << ((state >> 4) % 8));
        }
        EXPECT_TRUE(survives(bytes)) << "round " << round;
    }
}

// Fields take the key that stringToKey returns for a text, not the text itself. An id given twice
// keeps its last value.
MBMetadata recordWith(std::initializer_list<std::pair<int, const char*>> fields)
{
    MBMetadata record;
    for (auto& [id, text] : fields)
        record.fields[id] = MBMetadata::stringToKey(text);
    return record;
}

TEST(PhotoshopIPTCEditorTest, FieldsBecomeChangesWithTheRecordsRules)
{
    MBMetadata record = recordWith({ { StaticMetadata_IPTCKeywords, "a;;b" }, { StaticMetadata_IPTCUrgency, "9" },
        { StaticMetadata_IPTCDateCreated, "2024-03-05" }, { StaticMetadata_IPTCCity, "" },
        { StaticMetadata_IPTCSupplemntalCategory, "x;y" }, { StaticMetadata_IPTCCaptionAbstract, "c" },
        { StaticMetadata_IPTCHeadline, "not asked for" }, { 0x02000200, "7" } });
    // The set decides what is considered, not the record. The object name is asked for but absent
    // from the record, while the headline is present but not asked for.
    std::set<int> asked { StaticMetadata_IPTCKeywords, StaticMetadata_IPTCUrgency, StaticMetadata_IPTCDateCreated,
        StaticMetadata_IPTCCity, StaticMetadata_IPTCSupplemntalCategory, StaticMetadata_IPTCCaptionAbstract,
        StaticMetadata_IPTCObjectName, 0x02000200, StaticMetadata_Rate };
    // The result is sorted by dataset number. Absent and empty fields become removals, as 0x05 and
    // 0x5A show. Lists split at semicolons and keep empty items, so "a;;b" gives three values. An
    // urgency of 9 is brought down to 8, and the date loses its dashes. The headline, 0x02000200
    // and the rating produce no change.
    std::vector<IPTCDatasetChange> expected {
        { 0x05, {} },
        { 0x0A, { "8" } },
        { 0x14, { "x", "y" } },
        { 0x19, { "a", "", "b" } },
        { 0x37, { "20240305" } },
        { 0x5A, {} },
        { 0x78, { "c" } },
    };
    EXPECT_EQ(iptcChangesOfFields(record, asked), expected);

    // A date that names no day is not written over the file's own.
    MBMetadata undated = recordWith({ { StaticMetadata_IPTCDateCreated, "someday" } });
    // An empty list differs from a change without values: the latter would remove the date from
    // the file, the former leaves it there.
    EXPECT_TRUE(iptcChangesOfFields(undated, { StaticMetadata_IPTCDateCreated }).empty());
}

// What another program reads back from a file whose Photoshop block went through the editor.
class PhotoshopIPTCEditorExiftoolTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        REQUIRE_PREREQUISITE(haveProgram("exiftool") && haveProgram("convert"), "exiftool or ImageMagick's convert");
        // The process id keeps test processes running at the same time out of each other's folder,
        // which TearDown deletes whole.
        folder = std::filesystem::temp_directory_path() / ("photoshop-iptc-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        path = (folder / "photo.jpg").string();
    }
    void TearDown() override { std::filesystem::remove_all(folder); }

    // Returns what the command prints to standard output, with its final newline, which is why the
    // expected values end in one. If the pipe cannot be opened, the text is empty.
    static std::string output(const std::string& command)
    {
        std::string text;
        FILE* pipe = popen(command.c_str(), "r");
        char buffer[512];
        while (pipe && fgets(buffer, sizeof buffer, pipe))
            text += buffer;
        if (pipe)
            pclose(pipe);
        return text;
    }
    std::string tag(const std::string& name) const { return output("exiftool -s3 -" + name + " '" + path + "'"); }

    Bytes contents() const
    {
        std::ifstream in(path, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }
    // Puts the edited resources back in place of every Photoshop segment, as one segment.
    bool editFile(const std::vector<IPTCDatasetChange>& changes)
    {
        // The identifier includes its closing zero byte, so the length of 14 has to be given
        // explicitly.
        const std::string identifier("Photoshop 3.0\0", 14);
        // The rebuilt file begins with the two bytes of the start marker, and the walk over the
        // segments begins right behind them.
        Bytes file = contents(), resources, rebuilt(file.begin(), file.begin() + 2);
        size_t at = 2, place = 0;
        // The walk ends at the start-of-scan marker, 0xDA, because compressed picture data follows
        // it and can no longer be stepped over by segment lengths.
        while (at + 4 <= file.size() && file[at] == 0xFF && file[at + 1] != 0xDA) {
            size_t length = size_t(file[at + 2]) << 8 | file[at + 3];
            // The segment length counts its own two bytes, so 16 is the least that leaves room for
            // the 14-byte identifier being compared.
            bool photoshop = file[at + 1] == 0xED && length >= 16
                && std::equal(identifier.begin(), identifier.end(), file.begin() + at + 4);
            if (photoshop) {
                // Remembers where the first Photoshop segment stood, as an offset into the rebuilt
                // bytes. Zero can mean "none yet" because those already hold two bytes.
                place = place ? place : rebuilt.size();
                // The resources start 18 bytes into the segment, after marker, length and
                // identifier. Appending them joins a block that was spread over several segments.
                resources.insert(resources.end(), file.begin() + at + 18, file.begin() + at + 2 + length);
            } else {
                rebuilt.insert(rebuilt.end(), file.begin() + at, file.begin() + at + 2 + length);
            }
            at += 2 + length;
        }
        Bytes edited;
        PhotoshopIPTCEdit result;
        if (!editPhotoshopIPTC(resources.data(), resources.size(), changes, edited, result))
            return false;
        // The length field covers itself and the identifier, hence the 16. It has two bytes, so
        // the edited resources may take up at most 65519.
        Bytes segment { 0xFF, 0xED, uint8_t((edited.size() + 16) >> 8), uint8_t((edited.size() + 16) & 0xFF) };
        segment.insert(segment.end(), identifier.begin(), identifier.end());
        segment.insert(segment.end(), edited.begin(), edited.end());
        // The offset still holds because bytes were only appended since it was taken. Without an
        // earlier Photoshop segment, the new one goes directly behind the start marker.
        rebuilt.insert(rebuilt.begin() + std::ptrdiff_t(place ? place : 2), segment.begin(), segment.end());
        // Everything from the point where the walk stopped, including the picture data, is copied
        // unchanged.
        rebuilt.insert(rebuilt.end(), file.begin() + std::ptrdiff_t(at), file.end());
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(rebuilt.data()), std::streamsize(rebuilt.size()));
        return true;
    }

    std::filesystem::path folder;
    std::string path;
};

TEST_F(PhotoshopIPTCEditorExiftoolTest, AKeywordWithAccentsReadsRightAndNothingElseIsLost)
{
    // One fixture without a declared character set (Latin-1 bytes), one declared UTF-8.
    const char* writers[] = { "-charset iptc=Latin", "-charset iptc=UTF8 -IPTC:CodedCharacterSet=UTF8" };
    for (const char* writer : writers) {
        SCOPED_TRACE(writer);
        // The picture is made anew for each writer, so nothing from the first pass reaches the
        // second.
        ASSERT_EQ(std::system(("convert -size 8x8 xc:red '" + path + "'").c_str()), 0);
        // The second exiftool call adds a digest, so the edit has one to bring up to date. The
        // times and dates are there to be found unharmed afterwards.
        ASSERT_EQ(std::system(("exiftool -q -overwrite_original " + std::string(writer)
                                  + " -IPTC:City=München -IPTC:Keywords=Alt -IPTC:TimeCreated=10:11:12+01:00"
                                    " -IPTC:DigitalCreationDate=2024:01:02 -IPTC:DigitalCreationTime=08:09:10+02:00 '"
                                  + path + "' && exiftool -q -overwrite_original -Photoshop:IPTCDigest=new '" + path + "'")
                                     .c_str()),
            0);
        ASSERT_TRUE(editFile({ { 25, { "G\xC3\xA4rten", "Alt" } } }));
        EXPECT_EQ(tag("IPTC:Keywords"), "Gärten, Alt\n");
        EXPECT_EQ(tag("IPTC:City"), "München\n");
        EXPECT_EQ(tag("IPTC:TimeCreated"), "10:11:12+01:00\n");
        EXPECT_EQ(tag("IPTC:DigitalCreationDate"), "2024:01:02\n");
        EXPECT_EQ(tag("IPTC:DigitalCreationTime"), "08:09:10+02:00\n");
        // UTF8 is expected for both writers: the file with undeclared Latin-1 gains the marker
        // when the accented keyword is added, and its city still reads correctly.
        EXPECT_EQ(tag("IPTC:CodedCharacterSet"), "UTF8\n");
        std::string digest = tag("IPTCDigest");
        // 32 hex digits and a newline. Checking the size first keeps two empty answers from
        // passing as equal digests in the next comparison, where exiftool's own digest of the
        // current record is the measure.
        EXPECT_EQ(digest.size(), 33u);
        EXPECT_EQ(digest, tag("CurrentIPTCDigest"));
        EXPECT_EQ(output("exiftool -s3 -validate -warning '" + path + "'"), "OK\n");
    }
}

} // namespace
