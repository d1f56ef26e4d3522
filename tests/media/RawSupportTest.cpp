/*
 * Runs the raw decoder through its command-line style entry point on generated DNG files and
 * inspects the fields it leaves behind: canvas, thumbnail stream, settings tables, sizes and last
 * message. The options choose the path: "-e" extracts the embedded thumbnail, while "-w" with "-h"
 * or "-q" decodes at half or full size. Tests use a new decoder for each run, so results never
 * mix. Sizes and red and blue halves show scaling and rotation, and damaged files must end in a
 * status of 1 without a canvas.
 */
#include "RawTestSupport.h"

#include "FreeImageTestSupport.h"
#include "media/formats/RawSupport.h"
#include "platform/TemporaryFolder.h"
#include "render/Canvas.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace orvel;

namespace {

// The decoder takes a C argument vector, so the words are passed by value and stay alive,
// writable, until the call returns. The closing null is not counted: three words give a count of 3
// and four pointers.
int run(RawSupport& decoder, std::vector<std::string> words)
{
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    return decoder.action(int(words.size()), argv.data(), true);
}

// The index assumes rows without padding, and the pixel is read out before the lock is given up.
uint32_t pixelAt(Canvas* canvas, int x, int y)
{
    uint32_t pixel = canvas->lockPixels(true)[y * canvas->width() + x];
    canvas->unlockPixels();
    return pixel;
}

// Only red and blue are compared, with a gap between 100 and 150 where a pixel counts as neither;
// a grey or washed-out result therefore fails both checks.
bool isReddish(uint32_t pixel) { return ((pixel >> 16) & 0xFF) > 150 && (pixel & 0xFF) < 100; }
bool isBluish(uint32_t pixel) { return (pixel & 0xFF) > 150 && ((pixel >> 16) & 0xFF) < 100; }

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string thumbBytes(RawSupport& decoder)
{
    std::string bytes(size_t(decoder.thumbData.size()), '\0');
    // The stream is rewound first, as its position after extraction is unknown here. An empty
    // stream gives an empty string.
    decoder.thumbData.setPosition(0, StreamFromStart);
    decoder.thumbData.read(bytes.data(), (long long)bytes.size());
    return bytes;
}

class RawSupportTest : public testing::Test {
protected:
    std::string dng(const std::string& name, const DNGFixture& fixture)
    {
        std::string path = folder / name;
        EXPECT_TRUE(fixture.write(path));
        return path;
    }
    std::string jpeg(int width, int height)
    {
        // The name is fixed, so a second call overwrites the first picture; callers keep the
        // returned bytes and not the file.
        std::string path = folder / "thumbnail.jpg";
        EXPECT_TRUE(runTool({ "convert", "-size", std::to_string(width) + "x" + std::to_string(height), "xc:orange",
            "-strip", path }));
        return readFile(path);
    }

    TemporaryFolder folder;
};

TEST_F(RawSupportTest, OptionsAreCheckedBeforeAnyFileIsOpened)
{
    // The file is valid, so in the rows that name it a failure comes from the options. "-q" takes
    // one number and "-r" four, which is why the "x" in third place is refused, and a missing
    // argument counts as non-numeric.
    std::string file = dng("a.dng", {});
    struct Case {
        std::vector<std::string> words;
        int status;
        const char* message;
    } cases[] = {
        { { "app" }, 1, "" },
        { { "app", "-Z", file }, 1, "Unknown option \"-Z\".\n" },
        { { "app", "-", file }, 1, "Unknown option \"-" },
        { { "app", "-q", "fast", file }, 1, "Non-numeric argument to \"-q\"\n" },
        { { "app", "-r", "1", "1", "x", "1", file }, 1, "Non-numeric argument to \"-r\"\n" },
        { { "app", "-w", "-q" }, 1, "Non-numeric argument to \"-q\"\n" },
        { { "app", "-w", "-h" }, 1, "No files to process.\n" },
        { { "app", "-w", "-h", (folder / "missing.dng") }, 1, "" },
        { { "app", "+w", "-h", file }, 0, "" },
        { { "app", "-w", "-s", "3", file }, 1, "requests a nonexistent image!" },
    };
    for (const Case& c : cases) {
        RawSupport decoder;
        EXPECT_EQ(run(decoder, c.words), c.status) << c.words.size() << " " << c.message;
        // The expected text is searched for inside the message, so an empty one matches whatever
        // the decoder says and only the status is tested.
        EXPECT_NE(decoder.lastMessage.find(c.message), std::string::npos) << decoder.lastMessage;
        if (c.status) {
            EXPECT_EQ(decoder.canvas, nullptr) << c.message;
        }
    }
}

TEST_F(RawSupportTest, SettingsBecomeTheirValueTexts)
{
    EXPECT_EQ(RawSupport::shutterText(1.0f / 250), "1/250.0 sec");
    EXPECT_EQ(RawSupport::shutterText(2), "2.0 sec");
    EXPECT_EQ(RawSupport::shutterText(0), "0.0 sec");
    // The value is cut to a whole number, not rounded: 99.9 gives 99.
    EXPECT_EQ(RawSupport::isoText(99.9f), "99");
    EXPECT_EQ(RawSupport::apertureText(5.6f), "f/5.6");
    EXPECT_EQ(RawSupport::focalLengthText(50), "50.0 mm");
    // These names may carry a version or other text after them, except "Digital Photo
    // Professional", which counts only when it stands alone, as the list below shows. Case matters
    // too: "adobe" is not recognised.
    for (const char* software : { "Adobe Photoshop", "Tessaly 2", "dcraw v9", "Bibble", "Nikon Scan 4",
             "Digital Photo Professional" })
        EXPECT_TRUE(RawSupport::writtenByImageSoftware(software)) << software;
    for (const char* software : { "", "Firmware 1.0", "Digital Photo Professional 4", "adobe" })
        EXPECT_FALSE(RawSupport::writtenByImageSoftware(software)) << software;
}

TEST_F(RawSupportTest, HalfAndFullDecodesGiveTheImageAndTheCameraSettings)
{
    std::string file = dng("a.dng", {});
    RawSupport half;
    ASSERT_EQ(run(half, { "app", "-w", "-h", file }), 0) << half.lastMessage;
    ASSERT_NE(half.canvas, nullptr);
    // Half size turns 64 x 48 into 32 x 24. Columns 2 and 29 are close to the left and right
    // edges, well away from the border between the colours.
    EXPECT_EQ(half.canvas->width(), 32);
    EXPECT_EQ(half.canvas->height(), 24);
    EXPECT_EQ(half.outputWidth, 32);
    EXPECT_EQ(half.outputHeight, 24);
    EXPECT_TRUE(isReddish(pixelAt(half.canvas, 2, 12))) << std::hex << pixelAt(half.canvas, 2, 12);
    EXPECT_TRUE(isBluish(pixelAt(half.canvas, 29, 12))) << std::hex << pixelAt(half.canvas, 29, 12);
    EXPECT_EQ(pixelAt(half.canvas, 0, 0) >> 24, 0xFFu);

    // Copying into ordered maps of standard strings lets the whole set of names be compared at
    // once. A tag missing from the values reads as an empty string and fails its comparison.
    std::map<int, std::string> names, values;
    for (auto& [tag, name] : half.exifNames)
        names[tag] = name.asCString();
    for (auto& [tag, value] : half.exifValues)
        values[tag] = value.asCString();
    EXPECT_EQ(names, (std::map<int, std::string> { { 271, "Make" }, { 272, "Model" }, { 306, "DateTime" },
                         { 315, "Artist" }, { 34855, "ISOSpeedRatings" }, { 37377, "ShutterSpeedValue" },
                         { 37378, "ApertureValue" }, { 37386, "FocalLength" } }));
    EXPECT_EQ(values[271], "Quillcam");
    EXPECT_EQ(values[272], "QC-1");
    EXPECT_EQ(values[315], "Ann Example");
    EXPECT_EQ(values[34855], "200");
    EXPECT_EQ(values[37377], "1/250.0 sec");
    EXPECT_EQ(values[37378], "f/5.6");
    EXPECT_EQ(values[37386], "50.0 mm");
    // The length and the final newline are those of the fixed layout ctime() produces. The date
    // itself is not compared.
    ASSERT_EQ(values[306].size(), 25u) << values[306];
    EXPECT_EQ(values[306].back(), '\n');

    RawSupport full;
    ASSERT_EQ(run(full, { "app", "-w", "-q", "0", file }), 0) << full.lastMessage;
    ASSERT_NE(full.canvas, nullptr);
    EXPECT_EQ(full.canvas->width(), 64);
    EXPECT_EQ(full.canvas->height(), 48);
    // A decode does not touch the embedded thumbnail, so the format keeps the value that stands
    // for none.
    EXPECT_EQ(full.thumbFormat, -1);

    // Sixteen bits a sample are brought to the canvas's eight, not dropped.
    RawSupport deep;
    ASSERT_EQ(run(deep, { "app", "-w", "-h", "-6", file }), 0) << deep.lastMessage;
    ASSERT_NE(deep.canvas, nullptr);
    EXPECT_TRUE(isReddish(pixelAt(deep.canvas, 2, 12))) << std::hex << pixelAt(deep.canvas, 2, 12);
    EXPECT_TRUE(isBluish(pixelAt(deep.canvas, 29, 12))) << std::hex << pixelAt(deep.canvas, 29, 12);
}

TEST_F(RawSupportTest, ATurnedCameraGivesAnUprightCanvas)
{
    DNGFixture turned;
    turned.orientation = 6;
    RawSupport decoder;
    ASSERT_EQ(run(decoder, { "app", "-w", "-q", "0", dng("turned.dng", turned) }), 0) << decoder.lastMessage;
    ASSERT_NE(decoder.canvas, nullptr);
    // Orientation 6 exchanges the sides, 64 x 48 becoming 48 x 64, so row 61 is near the bottom
    // edge.
    EXPECT_EQ(decoder.canvas->width(), 48);
    EXPECT_EQ(decoder.canvas->height(), 64);
    // The sensor's left (red) column became the top row.
    EXPECT_TRUE(isReddish(pixelAt(decoder.canvas, 24, 2))) << std::hex << pixelAt(decoder.canvas, 24, 2);
    EXPECT_TRUE(isBluish(pixelAt(decoder.canvas, 24, 61))) << std::hex << pixelAt(decoder.canvas, 24, 61);
}

TEST_F(RawSupportTest, EmbeddedThumbnailsBecomeEncodedFiles)
{
    DNGFixture withJPEG;
    withJPEG.thumbnail = DNGFixture::Thumbnail::jpeg;
    withJPEG.jpeg = jpeg(16, 12);
    RawSupport fromJPEG;
    ASSERT_EQ(run(fromJPEG, { "app", "-e", dng("jpeg.dng", withJPEG) }), 0);
    EXPECT_EQ(fromJPEG.thumbFormat, 2);
    std::string bytes = thumbBytes(fromJPEG);
    // The start marker is followed by an EXIF segment whose length 0x0478 is 1144: 2 bytes for the
    // length itself, 6 for the "Exif" identifier and 1136 of data. The literal is split so that
    // the E is not read as part of the hex escape, and the count of 12 keeps its zero bytes.
    EXPECT_EQ(bytes.substr(0, 12), std::string("\xFF\xD8\xFF\xE1\x04\x78" "Exif\0\0", 12));
    // The 12 bytes checked above and 1136 of data put the camera's JPEG at offset 1148. Its own
    // first two bytes are skipped, since the start marker has already been written.
    EXPECT_EQ(bytes.substr(12 + 1136), withJPEG.jpeg.substr(2)) << "the camera's JPEG follows the EXIF segment";
    // Extraction alone decodes nothing and fills no settings, but it does report the full image's
    // size.
    EXPECT_EQ(fromJPEG.canvas, nullptr);
    EXPECT_TRUE(fromJPEG.exifValues.empty());
    EXPECT_TRUE(fromJPEG.exifNames.empty());
    EXPECT_EQ(fromJPEG.fullWidth, 64);
    EXPECT_EQ(fromJPEG.fullHeight, 48);

    DNGFixture withRGB;
    withRGB.thumbnail = DNGFixture::Thumbnail::rgb;
    withRGB.orientation = 6;
    RawSupport fromRGB;
    ASSERT_EQ(run(fromRGB, { "app", "-e", dng("rgb.dng", withRGB) }), 0);
    EXPECT_EQ(fromRGB.thumbFormat, 14);
    std::string pnm = thumbBytes(fromRGB);
    EXPECT_EQ(pnm.substr(0, 13), "P6\n16 12\n255\n");
    // The header takes 3 + 6 + 4 = 13 bytes and the pixels 16 * 12 * 3 = 576. The picture keeps
    // its stored 16 x 12 although the camera was turned; only the full size is exchanged.
    EXPECT_EQ(pnm.size(), 13u + 16 * 12 * 3);
    EXPECT_EQ(fromRGB.fullWidth, 48) << "a turned camera's full size is exchanged";
    EXPECT_EQ(fromRGB.fullHeight, 64);

    RawSupport without;
    // A file without a thumbnail is a failure for "-e", not an empty success.
    EXPECT_EQ(run(without, { "app", "-e", dng("none.dng", {}) }), 1);
    EXPECT_EQ(without.thumbFormat, -1);
    EXPECT_EQ(without.thumbData.size(), 0);
}

TEST_F(RawSupportTest, AFileWrittenByImageSoftwareIsNotDecoded)
{
    DNGFixture edited;
    edited.software = "Adobe Photoshop Lightroom";
    RawSupport decoder;
    std::string file = dng("edited.dng", edited);
    // The software name only has to begin with a known one; the headers are read before the
    // refusal, which is why the make is still available.
    EXPECT_EQ(run(decoder, { "app", "-w", "-h", file }), 1);
    EXPECT_EQ(decoder.lastMessage, "Cannot decode file " + file + "\n");
    EXPECT_EQ(decoder.canvas, nullptr);
    EXPECT_EQ(decoder.exifValues[271].asCString(), "Quillcam") << "the settings are known all the same";
}

TEST_F(RawSupportTest, DamagedAndTruncatedFilesFailWithoutHarm)
{
    DNGFixture withThumbnail;
    withThumbnail.thumbnail = DNGFixture::Thumbnail::jpeg;
    withThumbnail.jpeg = jpeg(16, 12);
    std::string whole = withThumbnail.bytes();
    // Where the sensor data begins: right after the 8-byte header.
    size_t sensorBytes = size_t(withThumbnail.width) * withThumbnail.height * 2;
    DNGFixture cut;
    // Keeping 2048 bytes through the fixture leaves its directories readable, whereas cutting the
    // finished bytes with substr() also loses everything that follows the cut.
    cut.sensorBytesKept = sensorBytes / 3;
    DNGFixture cutWithThumbnail = withThumbnail;
    cutWithThumbnail.sensorBytesKept = 10;
    struct Case {
        const char* name;
        std::string bytes;
        bool thumbnailIntact = false;
    } cases[] = {
        { "sensor data cut short", cut.bytes() },
        { "sensor data cut short, thumbnail intact", cutWithThumbnail.bytes(), true },
        { "empty", "" },
        { "header only", whole.substr(0, 8) },
        { "cut inside the sensor data", whole.substr(0, 8 + sensorBytes / 2) },
        { "cut before the directories", whole.substr(0, whole.size() - 400) },
        { "directory offset past the end", std::string("II*\0\xFF\xFF\xFF\x7F", 8) + whole.substr(8) },
        { "text", std::string(4000, 'x') },
        { "plain JPEG", withThumbnail.jpeg },
    };
    for (const Case& c : cases) {
        std::string path = folder / "damaged.dng";
        // Each case overwrites the same file; opening it for output truncates it, so nothing of a
        // longer case before it remains.
        std::ofstream(path, std::ios::binary).write(c.bytes.data(), std::streamsize(c.bytes.size()));
        for (const std::vector<std::string>& options :
            { std::vector<std::string> { "-e" }, { "-w", "-h" }, { "-w", "-q", "0" } }) {
            RawSupport decoder;
            std::vector<std::string> words { "app" };
            words.insert(words.end(), options.begin(), options.end());
            words.push_back(path);
            bool thumbnail = options[0] == "-e";
            // Extraction succeeds only where the thumbnail survived, because it does not need the
            // sensor data. Both decodes fail for each file, including the plain JPEG.
            EXPECT_EQ(run(decoder, words), thumbnail && c.thumbnailIntact ? 0 : 1) << c.name << " " << options[0];
            EXPECT_EQ(decoder.canvas, nullptr) << c.name;
            // The message is required of the two decodes only; a failed extraction may leave it
            // empty.
            if (!thumbnail) {
                EXPECT_FALSE(decoder.lastMessage.empty()) << c.name << ": a decode failure says why";
            }
        }
    }
}

} // namespace
