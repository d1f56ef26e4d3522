/*
 * Runs the IPTC writer on JPEG files assembled byte by byte and checks which marker segments and
 * Photoshop resources come out. One group of helpers builds segments and resources, and another
 * takes a written file apart again, so the expected layout does not rest on the writer's own walk
 * through the file. The fixture splits a real JPEG into pieces that the tests join in different
 * orders. Its write() has to run before decodes() or a read of path, because it sets the path they
 * use.
 */
#include "metadata/IPTCJpegWriter.h"
#include "metadata/IPTCRecord.h"
#include "metadata/MBIPTCManager.h"
#include "metadata/MBMetadata.h"
#include "metadata/MetadataFieldID.h"
#include "metadata/MetadataFixtures.h"
#include "platform/TemporaryFolder.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>

using namespace orvel;

namespace {

using Bytes = std::string;

Bytes be16(size_t value) { return { char(value >> 8), char(value) }; }
Bytes be32(size_t value) { return { char(value >> 24), char(value >> 16), char(value >> 8), char(value) }; }

// The length field counts its own two bytes but not the marker, so the 9 bytes of "a comment" are
// stored with length 11. It has 16 bits, which limits a payload to 65533 bytes.
Bytes segment(uint8_t code, const Bytes& payload) { return Bytes { char(0xFF), char(code) } + be16(payload.size() + 2) + payload; }

Bytes resource(unsigned id, const Bytes& data)
{
    // The two zero bytes are an empty name: a length byte of 0 and its padding. The size field
    // holds the unpadded length, so a reader must work out the extra byte after odd data for
    // itself.
    Bytes bytes = "8BIM" + be16(id) + Bytes(2, '\0') + be32(data.size()) + data;
    return data.size() % 2 ? bytes + '\0' : bytes;
}

// The explicit 14 takes in the terminating zero, which belongs to the header; resourcesOf skips
// the same 14 bytes.
Bytes photoshop(const Bytes& resources) { return segment(0xED, Bytes("Photoshop 3.0", 14) + resources); }
// The length is given because the literal holds zero bytes, at which a plain conversion would
// stop.
const Bytes exif = segment(0xE1, Bytes("Exif\0\0MM\0*", 10));
const Bytes comment = segment(0xFE, "a comment");

struct Segment {
    int code;
    Bytes payload;
};

// The segments up to SOS, and what follows from SOS on.
std::vector<Segment> segmentsOf(const Bytes& jpeg, Bytes* imageData = nullptr)
{
    std::vector<Segment> segments;
    // Starts behind the two bytes of SOI, which are not checked. The walk also ends where a byte
    // other than 0xFF stands in a marker's place, or when fewer than four bytes are left.
    size_t at = 2;
    while (at + 4 <= jpeg.size() && uint8_t(jpeg[at]) == 0xFF && uint8_t(jpeg[at + 1]) != 0xDA) {
        size_t length = size_t(uint8_t(jpeg[at + 2])) << 8 | uint8_t(jpeg[at + 3]);
        // With a stored length of 11 the payload is 9 bytes and the next marker lies 13 bytes on:
        // two for this marker, then the length.
        segments.push_back({ uint8_t(jpeg[at + 1]), jpeg.substr(at + 4, length - 2) });
        at += 2 + length;
    }
    if (imageData)
        *imageData = jpeg.substr(at);
    return segments;
}

std::vector<int> codesOf(const std::vector<Segment>& segments)
{
    std::vector<int> codes;
    for (const Segment& s : segments)
        codes.push_back(s.code);
    return codes;
}

// The resources of a Photoshop segment payload: id -> data.
std::vector<std::pair<unsigned, Bytes>> resourcesOf(const Bytes& payload)
{
    std::vector<std::pair<unsigned, Bytes>> resources;
    size_t at = 14;
    // Twelve bytes are the smallest resource header: signature 4, id 2, empty name 2, size 4. The
    // signature itself is not compared here.
    while (at + 12 <= payload.size()) {
        unsigned id = unsigned(uint8_t(payload[at + 4])) << 8 | uint8_t(payload[at + 5]);
        size_t nameLength = uint8_t(payload[at + 6]);
        // The name's length byte and its text together are padded to an even count: a name of 0
        // takes 2 bytes, one of 3 takes 4, one of 4 takes 6.
        size_t sizeAt = at + 6 + ((nameLength + 2) & ~size_t(1));
        size_t size = size_t(uint8_t(payload[sizeAt])) << 24 | size_t(uint8_t(payload[sizeAt + 1])) << 16
            | size_t(uint8_t(payload[sizeAt + 2])) << 8 | uint8_t(payload[sizeAt + 3]);
        resources.push_back({ id, payload.substr(sizeAt + 4, size) });
        at = sizeAt + 4 + size + size % 2;
    }
    return resources;
}

std::vector<std::string> keywordsIn(const Bytes& record)
{
    std::vector<IPTCRecord::Dataset> datasets;
    EXPECT_TRUE(IPTCRecord::parse(reinterpret_cast<const uint8_t*>(record.data()), record.size(), datasets));
    std::vector<std::string> words;
    for (auto& dataset : datasets) {
        // Dataset 25 holds one keyword, so a list comes back as several datasets in file order.
        // The record number is not compared.
        if (dataset.dataset == 25)
            words.push_back(dataset.data);
    }
    return words;
}

MBMetadata* keywordRecord(const std::string& keywords)
{
    auto* record = new MBMetadata;
    record->fields[StaticMetadata_IPTCKeywords] = MBMetadata::stringToKey(String(keywords.c_str()));
    return record;
}

class IPTCJpegWriteTest : public testing::Test {
protected:
    // SOI, APP0, then the rest of a real JPEG made by ImageMagick.
    void SetUp() override
    {
        std::string made = folder / "made.jpg";
        ASSERT_EQ(std::system(("convert -size 24x16 xc:olive '" + made + "'").c_str()), 0);
        Bytes jpeg = contentsOf(made);
        auto segments = segmentsOf(jpeg);
        // The cut below relies on APP0 being the first segment.
        ASSERT_EQ(segments.front().code, 0xE0);
        // SOI takes 2 bytes, marker and length 4. With a payload of 14 the cut is at 20, and app0
        // keeps the 18 bytes from its marker on.
        size_t afterApp0 = 2 + 4 + segments.front().payload.size();
        app0 = jpeg.substr(2, afterApp0 - 2);
        rest = jpeg.substr(afterApp0);
    }

    // Writes the file, runs the manager on it and answers what the manager said.
    bool write(const std::string& name, const Bytes& bytes, const std::string& keywords, bool withBackup = false)
    {
        path = folder / name;
        MetadataFixtures::writeFile(path, bytes);
        MBIPTCManager manager(String(path.c_str()), keywordRecord(keywords));
        return manager.writeIPTC(withBackup);
    }

    bool decodes() const { return std::system(("identify '" + path + "' >/dev/null 2>&1").c_str()) == 0; }

    const Bytes soi { char(0xFF), char(0xD8) };
    TemporaryFolder folder;
    Bytes app0, rest;
    std::string path;
};

} // namespace

TEST_F(IPTCJpegWriteTest, NewSegmentGoesAfterTheLeadingApp0AndApp1)
{
    struct Case {
        const char* name;
        Bytes before;
        std::vector<int> codes;
    };
    // In the last case the comment ends the leading run, so the new segment goes before it and the
    // Exif segment behind it does not count.
    const Case cases[] = {
        { "plain", soi + app0 + rest, {} },
        { "with exif", soi + app0 + exif + rest, { 0xE1 } },
        { "comment first", soi + app0 + comment + exif + rest, {} },
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(write("case.jpg", c.before, "harbour;boat")) << c.name;
        Bytes after = contentsOf(path), imageData, imageBefore;
        auto segments = segmentsOf(after, &imageData);
        auto old = segmentsOf(c.before, &imageBefore);
        std::vector<int> expected { 0xE0 };
        expected.insert(expected.end(), c.codes.begin(), c.codes.end());
        expected.push_back(0xED);
        // The start index is worked out once, before the list grows. With Exif, expected holds E0,
        // E1, ED, so copying starts at old index 2, just past the two segments already listed.
        for (size_t index = expected.size() - 1; index < old.size(); ++index)
            expected.push_back(old[index].code);
        EXPECT_EQ(codesOf(segments), expected) << c.name;
        EXPECT_EQ(imageData, imageBefore) << c.name;
        EXPECT_TRUE(decodes()) << c.name;
    }
    // The record itself, read back.
    ASSERT_TRUE(write("read.jpg", soi + app0 + rest, "harbour;boat"));
    auto segments = segmentsOf(contentsOf(path));
    auto resources = resourcesOf(segments[1].payload);
    ASSERT_EQ(resources.size(), 1u);
    EXPECT_EQ(resources[0].first, 0x0404u);
    EXPECT_EQ(keywordsIn(resources[0].second), (std::vector<std::string> { "harbour", "boat" }));
    // A second opinion from another reader, asked only where exiftool is installed.
    if (std::system("command -v exiftool >/dev/null 2>&1") == 0) {
        EXPECT_EQ(std::system(("exiftool -s3 -IPTC:Keywords '" + path + "' | grep -q boat").c_str()), 0);
    }
}

TEST_F(IPTCJpegWriteTest, OldPhotoshopBlockKeepsItsOtherResources)
{
    const Bytes resolution = resource(0x03ED, Bytes(16, '\x01'));
    const Bytes oldIPTC = resource(0x0404, Bytes("\x1C\x02\x19\x00\x03old", 8));
    // A second resource with the same id: the first one is replaced in its place, and this one
    // must come through unchanged.
    const Bytes later = resource(0x0404, Bytes("\x1C\x02\x19\x00\x01z", 6));
    ASSERT_TRUE(write("ps.jpg", soi + app0 + photoshop(resolution + oldIPTC + later) + exif + rest, "new"));
    auto segments = segmentsOf(contentsOf(path));
    EXPECT_EQ(codesOf(segments).at(1), 0xED);
    EXPECT_EQ(codesOf(segments).at(2), 0xE1);
    auto resources = resourcesOf(segments[1].payload);
    ASSERT_EQ(resources.size(), 3u);
    EXPECT_EQ(resources[0], (std::pair<unsigned, Bytes>(0x03ED, Bytes(16, '\x01'))));
    EXPECT_EQ(resources[1].first, 0x0404u);
    EXPECT_EQ(keywordsIn(resources[1].second), (std::vector<std::string> { "new" }));
    EXPECT_EQ(resources[2].second, Bytes("\x1C\x02\x19\x00\x01z", 6));

    // A Photoshop segment after DQT moves up; only one remains.
    Bytes dqtFirst = rest.substr(0, 4 + ((size_t(uint8_t(rest[2])) << 8 | uint8_t(rest[3])) - 2));
    // Puts the Photoshop segment between the first segment of rest and what follows it, outside
    // the leading run.
    ASSERT_TRUE(write("late.jpg", soi + app0 + dqtFirst + photoshop(resolution) + rest.substr(dqtFirst.size()), "x"));
    auto moved = codesOf(segmentsOf(contentsOf(path)));
    EXPECT_EQ(moved.at(1), 0xED);
    EXPECT_EQ(std::count(moved.begin(), moved.end(), 0xED), 1);
    // The resolution resource moved along, and the new IPTC resource joined it.
    EXPECT_EQ(resourcesOf(segmentsOf(contentsOf(path))[1].payload).size(), 2u);
    EXPECT_TRUE(decodes());
}

TEST_F(IPTCJpegWriteTest, DamagedOrForeignFilesAreRefusedAndLeftUntouched)
{
    const Bytes good = soi + app0 + rest;
    // The file ends in 00 06 "Exif", so the sixth byte from the end is the high byte of the
    // length, and 0x0006 becomes 0x4006, or 16390.
    Bytes overlong = soi + app0 + segment(0xE1, "Exif");
    // The length now claims 16 kB.
    overlong[overlong.size() - 6] = char(0x40);
    Bytes garbageBetween = soi + app0 + "junk" + rest;
    Bytes badResource = soi + app0 + photoshop("8BIX" + be16(0x0404) + Bytes(2, '\0') + be32(2) + "ab") + rest;
    // Declares 500 bytes of data where two follow. The segment's own length is right, so only a
    // check of the resource can notice.
    Bytes resourcePastEnd = soi + app0 + photoshop("8BIM" + be16(0x03ED) + Bytes(2, '\0') + be32(500) + "ab") + rest;
    std::string thousands;
    // 400 words of 200 letters make 80000 bytes before any framing, more than a 16-bit segment
    // length can state.
    for (int index = 0; index < 400; ++index)
        thousands += (index ? ";" : "") + std::string(200, char('a' + index % 26));
    struct Case {
        const char* name;
        const char* file;
        Bytes bytes;
        std::string keywords;
    };
    const Case cases[] = {
        { "truncated before the image data", "cut.jpg", good.substr(0, app0.size() + 30), "k" },
        { "segment longer than the file", "long.jpg", overlong, "k" },
        { "bytes between segments", "junk.jpg", garbageBetween, "k" },
        { "not starting with SOI", "nosoi.jpg", app0 + rest, "k" },
        { "resource without its signature", "sig.jpg", badResource, "k" },
        { "resource running past its block", "past.jpg", resourcePastEnd, "k" },
        { "block too large for a segment", "huge.jpg", good, thousands },
        { "jpeg extension", "photo.jpeg", good, "k" },
        { "other extension", "photo.tif", good, "k" },
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(write(c.file, c.bytes, c.keywords)) << c.name;
        EXPECT_EQ(contentsOf(path), c.bytes) << c.name;
    }
    // The same bytes were refused as .jpeg and .tif, so the extension decides, and its case does
    // not matter.
    EXPECT_TRUE(write("upper.JPG", good, "k"));
    EXPECT_NE(contentsOf(path), good);
}

TEST_F(IPTCJpegWriteTest, BackupStandsOnlyWhileTheFileIsRewritten)
{
    // The backup can only be looked for after the call, so this shows that it is gone once a write
    // has succeeded.
    ASSERT_TRUE(write("photo.jpg", soi + app0 + rest, "k", true));
    EXPECT_EQ(MBIPTCManager::backupPathFor(String((folder / "photo.jpg").c_str())), String((folder / "photo_TempBackup.jpg").c_str()));
    EXPECT_FALSE(std::filesystem::exists(folder / "photo_TempBackup.jpg"));
    size_t files = 0;
    for (auto& entry : std::filesystem::directory_iterator(folder.path()))
        files += entry.is_regular_file();
    // made.jpg and photo.jpg: no temporary file is left behind.
    EXPECT_EQ(files, 2u);
}

// The folder does not exist, so success shows that the writer had no need of the file. Both a
// record without IPTC fields and a null record count as nothing to write.
TEST(IPTCJpegRecordTest, NothingToWriteLeavesTheFileAlone)
{
    auto* record = new MBMetadata;
    record->fields[StaticMetadata_DCTITLE] = MBMetadata::stringToKey("no IIM field");
    MBIPTCManager manager(String("/no/such/folder/photo.jpg"), record);
    EXPECT_TRUE(manager.writeIPTC(false));
    MBIPTCManager none(String("/no/such/folder/photo.jpg"), nullptr);
    EXPECT_TRUE(none.writeIPTC(false));
}

TEST(IPTCJpegRecordTest, ResourceIsPaddedToAnEvenLength)
{
    for (unsigned length : { 7u, 8u }) {
        // The 0xAA filling makes a padding byte that was left unwritten show up, where a zeroed
        // buffer would hide it.
        std::vector<unsigned char> record(length, 'r'), out(length + 13, 0xAA);
        // The header is 12 bytes: 12 + 7 + 1 of padding and 12 + 8 both give 20.
        EXPECT_EQ(iptcJpegWriteIPTCBIM(out.data(), record.data(), length), 20u) << length;
        EXPECT_EQ(Bytes(out.begin(), out.begin() + 12), "8BIM" + be16(0x0404) + Bytes(2, '\0') + be32(length));
        if (length == 7) {
            EXPECT_EQ(out[19], 0);
        }
    }
}
