/*
 * These GoogleTest cases build small JPEG files byte by byte in memory, write them to a temporary
 * folder and check which thumbnail QuickJPegExtractInfo finds in their EXIF block. The builders
 * nest: tiff lays out directories and thumbnail, exifSegment and segment wrap them with a
 * signature, marker and length, and jpegFile adds what surrounds the segments. The fixture's read
 * then turns a file into a width and height, with 0 x 0 standing for no thumbnail, so good and bad
 * files are compared the same way. The last test needs no file and drives the reader's list of
 * section records directly.
 */
#include "metadata/MetadataFixtures.h"
#include "metadata/QuickJPegExtractInfo.h"
#include "platform/TemporaryFolder.h"
#include "render/Canvas.h"

#include <gtest/gtest.h>

using namespace orvel;
using namespace MetadataFixtures;

namespace {

// One twelve-byte directory entry, held in host order; tiff writes it in the file's order. Format
// 3 is a 16-bit short and 4 a 32-bit long.
struct IFDEntry {
    uint16_t tag;
    uint16_t format;
    uint32_t count;
    uint32_t value;
};

// Sentinels for values that the builder fills in once the layout is known.
constexpr uint32_t thumbnailOffsetValue = 0xFFFFFFF0;
constexpr uint32_t thumbnailLengthValue = 0xFFFFFFF1;
// Stands for the offset of directory index. Indexes 0 to 239 fit below the thumbnail sentinels,
// and the index must name a directory passed to the same tiff call.
uint32_t directoryValue(int index) { return 0xFFFFFF00 + uint32_t(index); }

// A TIFF structure of directories laid out one after the other from offset 8, followed by
// the thumbnail; links[i] is the directory that directory i links to (-1 none).
Bytes tiff(bool bigEndian, const std::vector<std::vector<IFDEntry>>& directories, const std::vector<int>& links,
    const Bytes& thumbnail, uint32_t lengthOverride = 0)
{
    Bytes b;
    auto put16 = [&](uint32_t v) {
        uint8_t x[2] = { uint8_t(v), uint8_t(v >> 8) };
        if (bigEndian)
            std::swap(x[0], x[1]);
        b.insert(b.end(), x, x + 2);
    };
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            b.push_back(uint8_t(v >> (bigEndian ? 24 - 8 * i : 8 * i)));
    };
    std::vector<uint32_t> offsets;
    // The header takes 8 bytes: the byte order, the number 42 and the offset of the first
    // directory.
    uint32_t at = 8;
    for (const auto& directory : directories) {
        offsets.push_back(at);
        // A directory is a 2-byte count, 12 bytes per entry and a 4-byte link, so one entry takes
        // 18 bytes and two take 30. All offsets must be known before writing starts, because an
        // entry or link may point forward.
        at += uint32_t(2 + 12 * directory.size() + 4);
    }
    uint32_t thumbnailAt = at;
    b.insert(b.end(), bigEndian ? "MM" : "II", (bigEndian ? "MM" : "II") + 2);
    put16(42);
    put32(offsets.empty() ? 0 : offsets[0]);
    for (size_t d = 0; d < directories.size(); ++d) {
        put16(uint32_t(directories[d].size()));
        for (IFDEntry e : directories[d]) {
            put16(e.tag);
            put16(e.format);
            put32(e.count);
            uint32_t value = e.value;
            // Sentinels are replaced whatever the tag, so a literal value of 0xFFFFFF00 or above
            // can't be written as it stands. A lengthOverride of 0 means the thumbnail's real
            // size.
            if (value == thumbnailOffsetValue)
                value = thumbnailAt;
            else if (value == thumbnailLengthValue)
                value = lengthOverride ? lengthOverride : uint32_t(thumbnail.size());
            else if (value >= 0xFFFFFF00 && value < 0xFFFFFFF0)
                value = offsets[value - 0xFFFFFF00];
            // A short in the entry's first two bytes, in the file's order.
            if (e.format == 3 && bigEndian)
                value <<= 16;
            // A big-endian short of 1 has become 0x00010000 here and is written as 00 01 00 00; in
            // little-endian order 1 gives 01 00 00 00 with no shift.
            put32(value);
        }
        // A link of 0 ends the chain. links needs one element for each directory.
        put32(links[d] < 0 ? 0 : offsets[size_t(links[d])]);
    }
    b.insert(b.end(), thumbnail.begin(), thumbnail.end());
    return b;
}

Bytes segment(uint8_t code, const Bytes& payload)
{
    // A JPEG segment's length counts its own two bytes but not the marker, and is stored high byte
    // first. The payload can therefore be at most 65533 bytes.
    size_t length = payload.size() + 2;
    Bytes s { 0xFF, code, uint8_t(length >> 8), uint8_t(length) };
    s.insert(s.end(), payload.begin(), payload.end());
    return s;
}

Bytes exifSegment(const Bytes& tiffBytes)
{
    Bytes payload { 'E', 'x', 'i', 'f', 0, 0 };
    payload.insert(payload.end(), tiffBytes.begin(), tiffBytes.end());
    return segment(0xE1, payload);
}

// Start of image, the segments given, a quantisation table, the start of scan and some
// "compressed" bytes that the reader must never need.
Bytes jpegFile(const std::vector<Bytes>& segments)
{
    Bytes file { 0xFF, 0xD8 };
    for (const Bytes& s : segments)
        file.insert(file.end(), s.begin(), s.end());
    for (const Bytes& s : { segment(0xDB, Bytes(5, 1)), segment(0xDA, Bytes(4, 2)) })
        file.insert(file.end(), s.begin(), s.end());
    file.insert(file.end(), { 0x12, 0x34, 0xFF, 0xD9 });
    return file;
}

// IFD0 with an orientation, linking to IFD1 with the thumbnail's tags: a camera's layout.
Bytes cameraExif(bool bigEndian, const Bytes& thumbnail, uint32_t lengthOverride = 0)
{
    // The directories land at offsets 8 and 26 and the thumbnail at 56, all counted from the byte
    // order mark.
    return exifSegment(tiff(bigEndian,
        { { { 0x0112, 3, 1, 1 } }, { { 0x0201, 4, 1, thumbnailOffsetValue }, { 0x0202, 4, 1, thumbnailLengthValue } } },
        { 1, -1 }, thumbnail, lengthOverride));
}

class QuickJPegExtractInfoTest : public testing::Test {
protected:
    // The reader's thumbnail size, or 0 x 0 when it has none.
    std::pair<int, int> read(const Bytes& file)
    {
        std::string path = folder / "photo.jpg";
        writeFile(path, file);
        QuickJPegExtractInfo reader(String(path.c_str()));
        // The section list must be empty once the constructor returns, whether or not the file
        // could be read.
        EXPECT_EQ(reader.sectionsInUse(), 0);
        if (!reader.thumbnail)
            return { 0, 0 };
        return { reader.thumbnail->width(), reader.thumbnail->height() };
    }

    TemporaryFolder folder;
};

TEST_F(QuickJPegExtractInfoTest, ThumbnailIsKeptWithin128Pixels)
{
    struct Case {
        int width, height;
        std::pair<int, int> expected;
    };
    const Case cases[] = {
        { 160, 120, { 128, 96 } },
        { 120, 160, { 96, 128 } },
        { 128, 128, { 128, 128 } },
        { 40, 30, { 40, 30 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(read(jpegFile({ cameraExif(false, jpeg(c.width, c.height)) })), c.expected) << c.width << "x" << c.height;
}

TEST_F(QuickJPegExtractInfoTest, BothByteOrdersGiveTheSamePixels)
{
    Bytes thumbnail = jpeg(16, 8, 10, 200, 30);
    std::vector<uint32_t> pixels[2];
    for (bool bigEndian : { false, true }) {
        std::string path = folder / (bigEndian ? "mm.jpg" : "ii.jpg");
        writeFile(path, jpegFile({ cameraExif(bigEndian, thumbnail) }));
        QuickJPegExtractInfo reader(String(path.c_str()));
        // Stops the test on a null thumbnail, which the lines below would dereference.
        ASSERT_NE(reader.thumbnail, nullptr) << bigEndian;
        const uint32_t* words = reader.thumbnail->lockPixels(true);
        // The pixels are copied while locked, so that they can be compared after this reader is
        // gone.
        pixels[bigEndian].assign(words, words + 16 * 8);
        reader.thumbnail->unlockPixels();
    }
    EXPECT_EQ(pixels[0], pixels[1]);
    // Two blank buffers would also compare equal; this rules that out.
    EXPECT_EQ(pixels[0][0] >> 24, 0xFFu);
}

TEST_F(QuickJPegExtractInfoTest, FilesWithoutAThumbnail)
{
    Bytes xmpApp1 = segment(0xE1, Bytes { 'h', 't', 't', 'p', ':', '/', '/', 'n', 's', '.', 'a', 'd', 'o', 'b', 'e', 0 });
    Bytes noThumbnailTags = exifSegment(tiff(false, { { { 0x0112, 3, 1, 1 } } }, { -1 }, {}));
    Bytes badOrder = cameraExif(false, jpeg(8, 8));
    // Index 10 is the first byte order letter: 4 bytes of marker and length and 6 of signature
    // precede it.
    badOrder[10] = 'X';
    // A thumbnail whose frame header declares 3000 x 3000: far beyond any thumbnail, which a
    // crafted file uses to make the reader allocate without end.
    Bytes giant = declaringSize(jpeg(8, 8), 3000, 3000);
    const std::pair<const char*, Bytes> cases[] = {
        { "no EXIF", jpegFile({ segment(0xE0, Bytes(14, 0)) }) },
        { "XMP in APP1", jpegFile({ xmpApp1 }) },
        { "no thumbnail tags", jpegFile({ noThumbnailTags }) },
        { "unknown byte order", jpegFile({ badOrder }) },
        { "giant thumbnail", jpegFile({ cameraExif(false, giant) }) },
        { "not a JPEG", Bytes { 0x89, 'P', 'N', 'G' } },
        { "empty", Bytes {} },
    };
    for (const auto& [name, bytes] : cases)
        EXPECT_EQ(read(bytes), std::make_pair(0, 0)) << name;
}

TEST_F(QuickJPegExtractInfoTest, LengthRunningPastTheBlockIsCutAtItsEnd)
{
    Bytes thumbnail = jpeg(20, 20);
    // The thumbnail is the last thing in the block, so cutting the declared length at the block's
    // end leaves exactly the real data.
    EXPECT_EQ(read(jpegFile({ cameraExif(true, thumbnail, 0x7FFFFFFF) })), std::make_pair(20, 20));
}

TEST_F(QuickJPegExtractInfoTest, SixFillBytesBeforeAMarkerAreAcceptedNotSeven)
{
    Bytes exif = cameraExif(false, jpeg(8, 8));
    for (int fill : { 6, 7 }) {
        // The segment brings its own 0xFF, so fill counts the whole run of 0xFF bytes before the
        // marker code.
        Bytes padded(size_t(fill - 1), 0xFF);
        padded.insert(padded.end(), exif.begin(), exif.end());
        EXPECT_EQ(read(jpegFile({ padded })), fill == 6 ? std::make_pair(8, 8) : std::make_pair(0, 0)) << fill;
    }
}

TEST_F(QuickJPegExtractInfoTest, DirectoriesAreReadFourLevelsBelowIFD0)
{
    for (int depth : { 4, 5 }) {
        // Each directory leads to the next through its EXIF pointer; the last holds the tags.
        std::vector<std::vector<IFDEntry>> directories;
        for (int level = 0; level < depth; ++level)
            directories.push_back({ { 0x8769, 4, 1, directoryValue(level + 1) } });
        directories.push_back({ { 0x0201, 4, 1, thumbnailOffsetValue }, { 0x0202, 4, 1, thumbnailLengthValue } });
        // All links are -1, so the tags can be reached only through the pointers. With depth 4
        // they sit in directory 4, with depth 5 in directory 5, one level too deep.
        Bytes file = jpegFile({ exifSegment(tiff(false, directories, std::vector<int>(directories.size(), -1), jpeg(8, 8))) });
        EXPECT_EQ(read(file), depth == 4 ? std::make_pair(8, 8) : std::make_pair(0, 0)) << depth;
    }
}

TEST_F(QuickJPegExtractInfoTest, DirectoriesThatLeadBackToThemselvesEndTheWalk)
{
    // All 200 entries, and the directory's link, point back to the directory itself. The thumbnail
    // tags come after them, so the reader must get past the loops and still find the tags.
    std::vector<IFDEntry> loops(200, IFDEntry { 0x8769, 4, 1, directoryValue(0) });
    loops.push_back({ 0x0201, 4, 1, thumbnailOffsetValue });
    loops.push_back({ 0x0202, 4, 1, thumbnailLengthValue });
    EXPECT_EQ(read(jpegFile({ exifSegment(tiff(false, { loops }, { 0 }, jpeg(8, 8))) })), std::make_pair(8, 8));
}

TEST_F(QuickJPegExtractInfoTest, EveryTruncationFailsCleanly)
{
    Bytes file = jpegFile({ segment(0xFE, Bytes(3, 'c')), cameraExif(false, jpeg(12, 12)) });
    // The reader needs everything up to the end of the start-of-scan segment.
    size_t needed = file.size() - 4;
    for (size_t length = 0; length <= file.size(); ++length) {
        auto size = read(Bytes(file.begin(), file.begin() + long(length)));
        EXPECT_EQ(size, length >= needed ? std::make_pair(12, 12) : std::make_pair(0, 0)) << length;
    }
}

TEST_F(QuickJPegExtractInfoTest, DamagedBytesNeverReadOutsideTheFile)
{
    Bytes file = jpegFile({ cameraExif(true, jpeg(12, 12)) });
    // Every byte of the headers and directories, set to values that make offsets and counts
    // extreme; the sanitizers watch the reads.
    size_t exifEnd = 2 + 4 + 6 + 8 + 2 * (2 + 12 + 4) + 12;
    // The bound is 68, where the thumbnail starts: 20 bytes of headers, 18 for the first directory
    // and 30 for the second.
    for (size_t at = 2; at < exifEnd; ++at) {
        for (uint8_t value : { uint8_t(0x00), uint8_t(0xFF), uint8_t(0x7F) }) {
            Bytes damaged = file;
            damaged[at] = value;
            auto size = read(damaged);
            // Some damage, such as a changed orientation, can leave the thumbnail readable, so
            // either result is accepted.
            EXPECT_TRUE(size == std::make_pair(0, 0) || size.first <= 128) << at;
        }
    }
}

TEST(QuickJPegSectionListTest, InsertsAndRemovesRecords)
{
    QuickJPegExtractInfo reader(String("/nonexistent/none.jpg"));
    // A null block is refused by throwing, and the count of 4 below shows that no record was left
    // behind.
    EXPECT_THROW(reader.CreateSection(0xDB, nullptr, 0), const char*);
    reader.CreateSection(0xE1, static_cast<unsigned char*>(malloc(4)), 4);
    reader.CreateSection(0xE1, static_cast<unsigned char*>(malloc(4)), 4);
    reader.CreateSection(0xF0, static_cast<unsigned char*>(malloc(4)), 4);
    reader.CreateSection(0xDA, static_cast<unsigned char*>(malloc(4)), 4);
    ASSERT_EQ(reader.sectionsInUse(), 4);
    // The fourth record went in before the last one, so the order is 0xE1, 0xE1, 0xDA, 0xF0.
    EXPECT_EQ(reader.allSections()[2].type, 0xDA);
    EXPECT_EQ(reader.FindSection(0xF0), &reader.allSections()[3]);
    // The last record in use is never removed.
    EXPECT_FALSE(reader.RemoveUnknownSections());
    EXPECT_TRUE(reader.RemoveSectionType(0xE1));
    // One call removes only one of the two 0xE1 records.
    EXPECT_EQ(reader.sectionsInUse(), 3);
    EXPECT_EQ(reader.FindSection(0xAB), nullptr);
}

} // namespace
