/*
 * Tests two ways of getting a thumbnail out of an image file: from the base64 picture in its XMP
 * packet, and from Photoshop image resources 1036 and 1033 in PSD, JPEG and TIFF files. Base64
 * decoding and bufferToCanvas are tested on their own first. Small builders then assemble files
 * byte by byte: put32 writes the numbers, resourceSection the resource blocks, and the container
 * builders wrap those blocks. The tests save the result in the fixture's folder and pass its path
 * to XMPManager. Embedded pictures differ in size from their host files, so the canvas size tells
 * which picture was decoded.
 */
#include "core/Data.h"
#include "metadata/Base64.h"
#include "metadata/MetadataFixtures.h"
#include "metadata/XMPManager.h"
#include "platform/TemporaryFolder.h"
#include "render/Canvas.h"

#include <gtest/gtest.h>
#include <cstdlib>

using namespace orvel;
using namespace MetadataFixtures;

namespace {

// Copies the decoded bytes out of the Data into a Bytes value, so that EXPECT_EQ can compare it
// with a literal list.
Bytes decode(const std::string& text)
{
    Data out;
    base64Decode(text.data(), text.size(), out);
    return Bytes(out.bytes(), out.bytes() + out.size());
}

// Finds the word at y * width + x, so rows must be packed without padding and start with the top
// one: on a canvas 3 wide, (0, 1) is word 3. The coordinates are not checked, and the word is
// copied before the pixels are unlocked.
uint32_t pixel(Canvas& canvas, int x, int y)
{
    uint32_t word = canvas.lockPixels(true)[y * canvas.width() + x];
    canvas.unlockPixels();
    return word;
}

// GoogleTest calls SetUpTestSuite once, before the first test of the suite, but builds a new
// fixture object for each test, so no two tests share a folder object.
class XMPThumbnailTest : public testing::Test {
protected:
    static void SetUpTestSuite() { XMPManager::init(); }
    TemporaryFolder folder;
};

TEST(Base64Test, DecodesWhateverSurroundsTheAlphabet)
{
    struct Case {
        const char* text;
        Bytes expected;
    };
    // Four characters carry three bytes. A tail of two characters holds 12 bits, enough for one
    // byte, and a tail of three holds 18 bits, enough for two. A single leftover character has
    // just 6 bits and yields nothing, so "TWFuT" ends after "Man". Padding may be absent, and line
    // breaks may fall inside a group.
    const Case cases[] = {
        { "TWFu", { 'M', 'a', 'n' } },
        { "TW\nF\r\nu", { 'M', 'a', 'n' } },
        { "TWFuTWFu", { 'M', 'a', 'n', 'M', 'a', 'n' } },
        { "TWFuTW", { 'M', 'a', 'n', 'M' } },
        { "TWFuTWE=", { 'M', 'a', 'n', 'M', 'a' } },
        { "TWFuT", { 'M', 'a', 'n' } },
        { "=== \n", {} },
    };
    for (const Case& c : cases)
        EXPECT_EQ(decode(c.text), c.expected) << c.text;
}

TEST(Base64Test, RoundTripsBinaryOfEveryTailLength)
{
    // Lengths 0 to 7 cover the three possible remainders modulo 3, each more than once, and the
    // empty input.
    for (size_t length = 0; length < 8; ++length) {
        Bytes bytes;
        // Starting at 0xF0 gives bytes with the high bit set, and the fourth one wraps: 0xF0 + 21
        // is 0x105, stored as 0x05.
        for (size_t i = 0; i < length; ++i)
            bytes.push_back(uint8_t(0xF0 + i * 7));
        EXPECT_EQ(decode(base64(bytes)), bytes) << length;
    }
}

TEST_F(XMPThumbnailTest, DecodedRowsRunTopToBottomWithRGBWords)
{
    // Lossless, with a distinct bottom row: FreeImage's first row must become the last.
    FIBITMAP* bitmap = FreeImage_Allocate(3, 2, 24);
    RGBQUAD red {};
    red.rgbRed = 255;
    FreeImage_FillBackground(bitmap, &red);
    RGBQUAD blue {};
    blue.rgbBlue = 255;
    // FreeImage counts rows from the bottom, so (0, 0) is the lower left pixel. On the canvas it
    // has to turn up at (0, 1).
    FreeImage_SetPixelColor(bitmap, 0, 0, &blue);
    FIMEMORY* memory = FreeImage_OpenMemory();
    FreeImage_SaveToMemory(FIF_PNG, bitmap, memory, 0);
    BYTE* bytes;
    DWORD size;
    FreeImage_AcquireMemory(memory, &bytes, &size);
    Data png(bytes, size, false);
    FreeImage_CloseMemory(memory);
    FreeImage_Unload(bitmap);

    Canvas canvas;
    // The fatal checks on result and size come first, because pixel() would read outside a canvas
    // that is empty or too small.
    ASSERT_TRUE(XMPManager::bufferToCanvas(FIF_PNG, png, &canvas));
    ASSERT_EQ(canvas.width(), 3);
    ASSERT_EQ(canvas.height(), 2);
    // Words are laid out as 0xAARRGGBB. The 24-bit source has no alpha, so the canvas must come
    // out opaque.
    EXPECT_EQ(pixel(canvas, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(pixel(canvas, 0, 1), 0xFF0000FFu);
}

TEST_F(XMPThumbnailTest, GreyImagesAreConvertedAndGarbageLeavesTheCanvasAlone)
{
    RGBQUAD white {};
    white.rgbRed = white.rgbGreen = white.rgbBlue = 255;
    // Eight bits per pixel make this a grey JPEG, which has to be widened to 32-bit words before
    // it fits a canvas.
    Bytes grey = encodeImage(FIF_JPEG, 5, 4, white, 8);
    Data greyData(grey.data(), (long long)grey.size(), false);
    Canvas canvas;
    ASSERT_TRUE(XMPManager::bufferToCanvas(FIF_JPEG, greyData, &canvas));
    EXPECT_EQ(canvas.width(), 5);
    // JPEG is lossy, so white is checked with a margin. Alpha does not come from the JPEG and must
    // be exact.
    EXPECT_GE(pixel(canvas, 2, 2) & 0xFF, 0xF0u);
    EXPECT_EQ(pixel(canvas, 2, 2) >> 24, 0xFFu);

    // A run of 0x5A lacks the 0xFF 0xD8 that starts a JPEG. The canvas from the successful decode
    // is passed in again, so its width of 5 shows that a failure does not clear it.
    Bytes junk(200, 0x5A);
    Data junkData(junk.data(), (long long)junk.size(), false);
    EXPECT_FALSE(XMPManager::bufferToCanvas(FIF_JPEG, junkData, &canvas));
    EXPECT_EQ(canvas.width(), 5);
}

TEST_F(XMPThumbnailTest, ThumbnailFromThePacketOfAFile)
{
    // The loop below advances by 77 because each inserted newline takes a place too: the first
    // goes in at index 76, the next line fills 77 to 152, and the second newline goes in at 153.
    std::string encoded = base64(jpeg(20, 10));
    // Broken into lines, as writers do.
    for (size_t at = 76; at < encoded.size(); at += 77)
        encoded.insert(at, "\n");
    std::string image = folder / "with-thumb.jpg";
    // The host picture is 64 by 64 and the thumbnail 20 by 10, so decoding the host by mistake
    // would show in the size.
    writeFile(image, jpeg(64, 64));
    ASSERT_TRUE(embedPacket(image,
        packet("<xmp:Thumbnails><rdf:Alt><rdf:li rdf:parseType=\"Resource\"><xmpGImg:format>JPEG</xmpGImg:format>"
               "<xmpGImg:image>"
            + encoded + "</xmpGImg:image></rdf:li></rdf:Alt></xmp:Thumbnails>")));
    Canvas canvas;
    ASSERT_TRUE(XMPManager::extractThumbnail(String(image.c_str()), &canvas));
    EXPECT_EQ(canvas.width(), 20);
    EXPECT_EQ(canvas.height(), 10);

    // This packet has a thumbnail entry with a format but no image, which must count as a failure
    // and not as an empty picture.
    std::string noImage = folder / "no-image.jpg";
    writeFile(noImage, jpeg(8, 8));
    ASSERT_TRUE(embedPacket(noImage,
        packet("<xmp:Thumbnails><rdf:Alt><rdf:li rdf:parseType=\"Resource\"><xmpGImg:format>JPEG</xmpGImg:format>"
               "</rdf:li></rdf:Alt></xmp:Thumbnails>")));
    // Both failing calls share this canvas, so the last check covers the missing image and the
    // missing file together.
    Canvas untouched;
    EXPECT_FALSE(XMPManager::extractThumbnail(String(noImage.c_str()), &untouched));
    EXPECT_FALSE(XMPManager::extractThumbnail(String((folder / "missing.jpg").c_str()), &untouched));
    EXPECT_TRUE(untouched.isEmpty());
}

// Appends four bytes, highest first or lowest first: 0x01020304 becomes 01 02 03 04, or 04 03 02
// 01 with bigEndian false. The default suits Photoshop data, and just the TIFF builder passes the
// order explicitly.
void put32(Bytes& bytes, uint32_t value, bool bigEndian = true)
{
    for (int byte = 0; byte < 4; ++byte)
        bytes.push_back(uint8_t(value >> (bigEndian ? 24 - 8 * byte : 8 * byte)));
}

// Photoshop image resources: "8BIM" blocks with empty names.
Bytes resourceSection(const std::vector<std::pair<uint16_t, Bytes>>& resources)
{
    Bytes section;
    for (const auto& [id, data] : resources) {
        // The id is stored high byte first, so 1036 (0x040C) becomes 04 0C. The two zeros after it
        // are the empty name: a length byte of 0 and one byte of padding to an even size.
        section.insert(section.end(), { '8', 'B', 'I', 'M', uint8_t(id >> 8), uint8_t(id), 0, 0 });
        put32(section, uint32_t(data.size()));
        section.insert(section.end(), data.begin(), data.end());
        // Blocks start at even offsets, but the size field holds the length without padding. A
        // resource of 5 bytes is written with size 5 and takes 6, so a reader that skips just 5
        // loses the next block.
        if (data.size() % 2)
            section.push_back(0);
    }
    return section;
}

// A minimal Photoshop document: header, empty colour-mode data, the image resources given.
Bytes photoshopDocument(const std::vector<std::pair<uint16_t, Bytes>>& resources)
{
    // These 26 bytes give version 1, six reserved zeros, 3 channels, a height and width of 8, 8
    // bits per channel and colour mode 3, which is RGB.
    Bytes file { '8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 8, 0, 0, 0, 8, 0, 8, 0, 3 };
    put32(file, 0);
    Bytes section = resourceSection(resources);
    put32(file, uint32_t(section.size()));
    file.insert(file.end(), section.begin(), section.end());
    return file;
}

// A JPEG file whose resources follow its start in APP13 segments, cut into `pieces`.
Bytes jpegWithResources(const Bytes& image, const Bytes& section, int pieces)
{
    // A JPEG begins with the two-byte marker 0xFF 0xD8. It has to stay first, so the segments go
    // right behind it and the rest of the image follows them.
    Bytes file(image.begin(), image.begin() + 2);
    // Rounds up, so that no more than `pieces` segments come out: 100 bytes in 3 pieces give a
    // step of 34 and segments of 34, 34 and 32 bytes. Cuts ignore block borders, so a reader must
    // join the pieces before parsing.
    size_t step = (section.size() + pieces - 1) / pieces;
    for (size_t start = 0; start < section.size(); start += step) {
        size_t size = std::min(step, section.size() - start);
        // The segment length counts its own 2 bytes, the 14 of the signature and the data, but not
        // the marker. It is a 16-bit number, so a piece may hold at most 65519 bytes.
        uint16_t length = uint16_t(2 + 14 + size);
        file.insert(file.end(), { 0xFF, 0xED, uint8_t(length >> 8), uint8_t(length) });
        // The array includes the terminating zero, which belongs to the signature: 13 characters
        // and the zero make 14.
        const char signature[] = "Photoshop 3.0";
        file.insert(file.end(), signature, signature + sizeof signature);
        file.insert(file.end(), section.begin() + long(start), section.begin() + long(start + size));
    }
    file.insert(file.end(), image.begin() + 2, image.end());
    return file;
}

// A TIFF file's first directory with the resources tag (34377) and a width tag before it.
Bytes tiffWithResources(const Bytes& section, bool bigEndian)
{
    Bytes file = bigEndian ? Bytes { 'M', 'M', 0, 42 } : Bytes { 'I', 'I', 42, 0 };
    auto put16 = [&](uint16_t value) {
        file.push_back(uint8_t(bigEndian ? value >> 8 : value));
        file.push_back(uint8_t(bigEndian ? value : value >> 8));
    };
    // The first directory follows directly after the 8-byte header.
    put32(file, 8, bigEndian);
    put16(2);
    // A SHORT value sits in the first two of the four value bytes in either byte order, so 16 is
    // written before the zero filler.
    put16(256), put16(3), put32(file, 1, bigEndian), put16(16), put16(0);
    // The data is too long for the value field, so the entry holds an offset: 8 for the header, 2
    // for the entry count, 24 for two entries and 4 for the next-directory link make 38. The
    // resources themselves stay big-endian, even in an "II" file.
    put16(34377), put16(7), put32(file, uint32_t(section.size()), bigEndian), put32(file, 8 + 2 + 24 + 4, bigEndian);
    put32(file, 0, bigEndian);
    file.insert(file.end(), section.begin(), section.end());
    return file;
}

TEST_F(XMPThumbnailTest, NativeThumbnailIsThePhotoshopResource)
{
    // A thumbnail resource has a 28-byte header before its JPEG data. It is all zeros here, so the
    // size checked below has to come from the JPEG.
    Bytes thumbnail(28, 0);
    Bytes encoded = jpeg(24, 16);
    thumbnail.insert(thumbnail.end(), encoded.begin(), encoded.end());
    std::string psd = folder / "doc.psd";
    // The 5-byte resource in front is padded, so 1036 is found just when the padding byte is
    // skipped.
    writeFile(psd, photoshopDocument({ { 1005, Bytes(5, 1) }, { 1036, thumbnail } }));
    Canvas canvas;
    ASSERT_TRUE(XMPManager::extractGlobalThumbnail(String(psd.c_str()), &canvas));
    EXPECT_EQ(canvas.width(), 24);
    EXPECT_EQ(canvas.height(), 16);

    // Too short for its header, absent, cut off, or no Photoshop document at all.
    Bytes full = photoshopDocument({ { 1036, thumbnail } });
    // The first entry is one byte shorter than the thumbnail header. The cut one still declares
    // its full lengths, so they point past the end of the file.
    const std::pair<const char*, Bytes> failures[] = {
        { "short.psd", photoshopDocument({ { 1036, Bytes(27, 0) } }) },
        { "none.psd", photoshopDocument({ { 1005, Bytes(4, 0) } }) },
        { "cut.psd", Bytes(full.begin(), full.end() - 40) },
        { "plain.jpg", encoded },
    };
    for (const auto& [name, bytes] : failures) {
        writeFile(folder / name, bytes);
        Canvas untouched;
        EXPECT_FALSE(XMPManager::extractGlobalThumbnail(String((folder / name).c_str()), &untouched)) << name;
    }
}

TEST_F(XMPThumbnailTest, NativeThumbnailIsReadFromTheResourcesOfJPEGAndTIFFFiles)
{
    Bytes encoded = jpeg(24, 16, 250, 0, 0);
    Bytes current(28, 0), old(28, 0);
    current.insert(current.end(), encoded.begin(), encoded.end());
    // Resource 1033 holds blue, green, red: its red picture is encoded as a blue one.
    Bytes other = jpeg(12, 8, 0, 0, 250);
    old.insert(old.end(), other.begin(), other.end());
    // The old resource comes first here, yet the expected width is 24 and not 12: 1036 wins over
    // 1033 wherever it stands.
    Bytes both = resourceSection({ { 1033, old }, { 1005, Bytes(3, 1) }, { 1036, current } });
    Bytes onlyOld = resourceSection({ { 1005, Bytes(3, 1) }, { 1033, old } });

    struct Case {
        const char* name;
        Bytes file;
        int width;
    };
    const Case cases[] = {
        { "one-segment.jpg", jpegWithResources(jpeg(64, 64), both, 1), 24 },
        { "three-segments.jpg", jpegWithResources(jpeg(64, 64), both, 3), 24 },
        { "old.jpg", jpegWithResources(jpeg(64, 64), onlyOld, 1), 12 },
        { "intel.tif", tiffWithResources(both, false), 24 },
        { "motorola.tif", tiffWithResources(both, true), 24 },
        { "old.psd", photoshopDocument({ { 1033, old } }), 12 },
    };
    for (const Case& c : cases) {
        writeFile(folder / c.name, c.file);
        Canvas canvas;
        ASSERT_TRUE(XMPManager::extractGlobalThumbnail(String((folder / c.name).c_str()), &canvas)) << c.name;
        EXPECT_EQ(canvas.width(), c.width) << c.name;
        uint32_t middle = pixel(canvas, canvas.width() / 2, canvas.height() / 2);
        // Both pictures must come out red. Without the channel swap for 1033, the 12 by 8 picture
        // would show blue near 250 and red near 0. The margins allow for JPEG loss.
        EXPECT_GE(middle >> 16 & 0xFF, 0xE0u) << c.name;
        EXPECT_LE(middle & 0xFF, 0x20u) << c.name;
    }

    // As exiftool writes them into files ImageMagick made.
    std::string small = folder / "small.jpg";
    writeFile(small, jpeg(20, 10, 250, 0, 0));
    for (const char* name : { "made.jpg", "made.tif" }) {
        std::string path = folder / name;
        // Runs through the shell, so convert and exiftool must be on the PATH, or the fatal check
        // ends the test here. The quotes keep a path with spaces in one piece.
        ASSERT_EQ(std::system(("convert -size 64x48 gradient:red-blue '" + path + "'").c_str()), 0);
        // The "<=" makes exiftool load the tag's value from the named file, and
        // -overwrite_original stops it from leaving a backup copy in the folder.
        ASSERT_EQ(std::system(("exiftool -q -overwrite_original '-PhotoshopThumbnail<=" + small + "' '" + path + "'").c_str()), 0);
        Canvas canvas;
        ASSERT_TRUE(XMPManager::extractGlobalThumbnail(String(path.c_str()), &canvas)) << name;
        EXPECT_EQ(canvas.width(), 20) << name;
        EXPECT_EQ(canvas.height(), 10) << name;
    }

    // Resources cut off inside the TIFF file, a JPEG without them, and a thumbnail far larger
    // than any thumbnail, which a crafted file uses to make the reader allocate without end.
    Bytes tiff = tiffWithResources(both, false);
    Bytes tagged = jpegWithResources(jpeg(8, 8), both, 1);
    Bytes huge(28, 0);
    // At 2100 by 2100 the picture has 4.41 million pixels, about 17.6 MB as 32-bit words. It is a
    // valid JPEG, so it must be refused for its size alone.
    Bytes hugePicture = jpeg(2100, 2100);
    huge.insert(huge.end(), hugePicture.begin(), hugePicture.end());
    const std::pair<const char*, Bytes> failures[] = {
        { "cut.tif", Bytes(tiff.begin(), tiff.end() - 40) },
        { "plain.jpg", jpeg(64, 64) },
        { "cut.jpg", Bytes(tagged.begin(), tagged.begin() + 300) },
        { "huge.psd", photoshopDocument({ { 1036, huge } }) },
    };
    for (const auto& [name, bytes] : failures) {
        writeFile(folder / name, bytes);
        Canvas untouched;
        EXPECT_FALSE(XMPManager::extractGlobalThumbnail(String((folder / name).c_str()), &untouched)) << name;
    }
}

} // namespace
