/*
 * Builds small SWF files byte by byte and checks what the header parser and the Flash service make
 * of them. The header body is packed bit by bit, then wrapped plain or zlib-compressed, and goes
 * to the parser directly or through a temporary file that the fixture loads. Only the poster test
 * needs a real movie, which it has ffmpeg make. Media loaded through the fixture are remembered
 * and go back to the service before the server is torn down.
 */
#include "MediaTestSupport.h"
#include "media/FreeImageTestSupport.h"

#include "media/MediaPlayer.h"
#include "media/MediaPreview.h"
#include "media/formats/FlashMedia.h"
#include "media/formats/FlashService.h"
#include "media/formats/SWFHeader.h"
#include "render/Canvas.h"

#include <fstream>
#include <gtest/gtest.h>
#include <zlib.h>

using namespace orvel;

namespace {

// Bits written most significant first.
struct BitWriter {
    std::vector<uint8_t> bytes;
    // Bits taken in the last byte; starting at 8, as if a byte were full, makes the first put
    // append one.
    int used { 8 };
    void put(uint32_t value, int bits)
    {
        for (int i = bits - 1; i >= 0; --i) {
            if (used == 8) {
                bytes.push_back(0);
                used = 0;
            }
            bytes.back() |= uint8_t(((value >> i) & 1) << (7 - used));
            ++used;
        }
    }
};

// The header body: frame rectangle in twips, rate bytes and frame count.
std::vector<uint8_t> body(int xMin, int xMax, int yMin, int yMax, uint8_t fraction, uint8_t rate, int frames, int bits = 15)
{
    // With 15 bits a value, 5 + 4 * 15 = 65 bits fill nine bytes, the last padded with zeros. A
    // signed 15-bit value reaches 16383, so larger edges need a larger `bits`.
    BitWriter writer;
    writer.put(uint32_t(bits), 5);
    // The mask keeps the low bits of the two's complement: -200 becomes 32568 in 15 bits.
    for (int value : { xMin, xMax, yMin, yMax })
        writer.put(uint32_t(value) & ((1u << bits) - 1), bits);
    std::vector<uint8_t> out = writer.bytes;
    // The count goes low byte first, so 300 becomes 0x2C, 0x01. The rate's fraction, in 256ths,
    // comes before its whole part.
    out.insert(out.end(), { fraction, rate, uint8_t(frames & 255), uint8_t(frames >> 8) });
    // A tag after the header, as real files have.
    out.insert(out.end(), { 0x40, 0x00, 0x00, 0x00 });
    return out;
}

// `declared` replaces the length field, to let it disagree with the content; 0 means the true
// length, which counts the 8 leading bytes and the body before compression.
std::vector<uint8_t> swf(bool compressed, const std::vector<uint8_t>& rest, uint32_t declared = 0)
{
    std::vector<uint8_t> file { uint8_t(compressed ? 'C' : 'F'), 'W', 'S', 10 };
    uint32_t length = declared ? declared : uint32_t(8 + rest.size());
    for (int shift = 0; shift < 32; shift += 8)
        file.push_back(uint8_t(length >> shift));
    if (!compressed) {
        file.insert(file.end(), rest.begin(), rest.end());
        return file;
    }
    // compressBound gives the worst case; compress then sets `room` to the size really used, and
    // only that many bytes go into the file.
    uLongf room = compressBound(uLong(rest.size()));
    std::vector<uint8_t> packed(room);
    compress(packed.data(), &room, rest.data(), uLong(rest.size()));
    file.insert(file.end(), packed.begin(), packed.begin() + std::ptrdiff_t(room));
    return file;
}

class FlashServiceTest : public testing::Test {
protected:
    static void SetUpTestSuite() { XMPManager::init(); }
    void SetUp() override
    {
        // The folders are redirected before the service and the server exist, so that whatever
        // these look up at their start already lies in the temporary folder.
        setenv("HOME", folder.path().c_str(), 1);
        setenv("XDG_DATA_HOME", (folder / "data").c_str(), 1);
        setApplicationNames("Quillframe", "Tessaly");
        service = new FlashService;
        server = std::make_unique<MediaServerFixture>(std::vector<MediaService*> { service });
        MediaServer::server()->initPreviewCache(String(folder.path().c_str()), String("PreviewDatabase.tyc"));
    }
    void TearDown() override
    {
        // The media go back through the service while the server it was given to still stands.
        for (Media* media : made)
            service->releaseMedia(media);
        server.reset();
    }
    std::string write(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        std::string path = folder / name;
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }
    // Gives null, with the test marked failed, when the service refuses the path. A result of 0
    // from the media's load doesn't mean the file was good: a damaged one gives 0 too, and only
    // loadState tells them apart.
    FlashMedia* load(const std::string& path)
    {
        auto* media = static_cast<FlashMedia*>(service->initMedia(String(path.c_str()), 0));
        EXPECT_NE(media, nullptr) << path;
        if (!media)
            return nullptr;
        made.push_back(media);
        EXPECT_EQ(media->load(false, true), 0);
        return media;
    }

    TemporaryFolder folder;
    FlashService* service { nullptr };
    std::unique_ptr<MediaServerFixture> server;
    std::vector<Media*> made;
};

TEST_F(FlashServiceTest, HeadersGiveFrameSizeRateAndCount)
{
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        bool read;
        int width, height, rate, count;
    };
    std::vector<uint8_t> standard = body(0, 11000, 0, 8000, 0x00, 0x0C, 300);
    // Edges are in twips, 20 to a pixel: 11000 / 20 = 550, and from -200 to 10800 is 11000 as
    // well. The rate 0xF8, 0x1D is 29 + 248/256, of which the whole 29 is expected. In the
    // rectangle cut short, 0x78 starts with the bits 01111, so 15 bits a value and nine bytes are
    // announced where two follow.
    const Case cases[] = {
        { "FWS", swf(false, standard), true, 550, 400, 12, 300 },
        { "CWS", swf(true, standard), true, 550, 400, 12, 300 },
        { "CWS declaring 4 GiB", swf(true, standard, 0xFFFFFFFF), true, 550, 400, 12, 300 },
        { "negative left edge", swf(false, body(-200, 10800, 0, 8000, 0, 12, 1)), true, 550, 400, 12, 1 },
        { "29.97 frames", swf(false, body(0, 2000, 0, 2000, 0xF8, 0x1D, 10)), true, 100, 100, 29, 10 },
        { "rate 0", swf(false, body(0, 2000, 0, 2000, 0, 0, 10)), true, 100, 100, 0, 10 },
        { "no width", swf(false, body(0, 0, 0, 8000, 0, 12, 1)), false, 0, 0, 0, 0 },
        { "negative height", swf(false, body(0, 2000, 4000, 2000, 0, 12, 1)), false, 0, 0, 0, 0 },
        { "short", { 'F', 'W', 'S', 10, 30, 0 }, false, 0, 0, 0, 0 },
        { "rectangle cut short", { 'F', 'W', 'S', 10, 30, 0, 0, 0, 0x78, 0x00 }, false, 0, 0, 0, 0 },
        { "not Flash", { 'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0, 0 }, false, 0, 0, 0, 0 },
        { "damaged CWS", { 'C', 'W', 'S', 10, 30, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8 }, false, 0, 0, 0, 0 },
    };
    for (const Case& c : cases) {
        SWFHeader header;
        std::string error;
        EXPECT_EQ(SWFHeader::parse(c.file.data(), c.file.size(), header, error), c.read) << c.name;
        // A refused file must come with a reason; its header fields are not looked at.
        if (!c.read) {
            EXPECT_FALSE(error.empty()) << c.name;
            continue;
        }
        EXPECT_EQ(header.frameWidth, c.width) << c.name;
        EXPECT_EQ(header.frameHeight, c.height) << c.name;
        EXPECT_EQ(header.frameRate, c.rate) << c.name;
        EXPECT_EQ(header.frameCount, c.count) << c.name;
    }
    SWFHeader header;
    std::string error;
    // The indexes follow the table's order: the first case lasts 300 / 12 = 25 seconds, and the
    // sixth has rate 0, which must give 0 instead of a division by zero.
    ASSERT_TRUE(SWFHeader::parse(cases[0].file.data(), cases[0].file.size(), header, error));
    EXPECT_DOUBLE_EQ(header.duration(), 25.0);
    ASSERT_TRUE(SWFHeader::parse(cases[5].file.data(), cases[5].file.size(), header, error));
    EXPECT_DOUBLE_EQ(header.duration(), 0.0);
}

TEST_F(FlashServiceTest, TheServiceTakesSwfFilesAsMovies)
{
    // The type is found whatever the case of the extension, but needs the dot; supportExt takes
    // the lower-case form alone.
    EXPECT_EQ(service->urlToType(String("/a/Intro.SWF")), MediaTypeMovie);
    EXPECT_EQ(service->urlToType(String("/a/intro.swf")), MediaTypeMovie);
    EXPECT_EQ(service->urlToType(String("/a/swf")), MediaTypeUnknown);
    EXPECT_EQ(service->urlToType(String("/a/movie.flv")), MediaTypeUnknown);
    EXPECT_TRUE(service->supportExt(String("swf")));
    EXPECT_FALSE(service->supportExt(String("SWF")));
}

TEST_F(FlashServiceTest, APosterComesFromTheFirstFrameElseTheIcon)
{
    std::string withVideo = folder / "video.swf";
    ASSERT_TRUE(runTool({ "ffmpeg", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
        "color=c=red:size=160x120:rate=12:duration=1", "-f", "swf", withVideo }));
    FlashMedia* media = load(withVideo);
    ASSERT_NE(media, nullptr);
    EXPECT_EQ(media->loadState.load(), MediaLoaded);
    MediaPreview* preview = media->grabPreview();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->mediaType, MediaTypeMovie);
    EXPECT_EQ(preview->videoCodec, String("Flash"));
    EXPECT_EQ(preview->width, 160);
    EXPECT_EQ(preview->height, 120);
    EXPECT_EQ(preview->fps, 12);
    // The duration may be off by one frame, 1/12 s.
    EXPECT_NEAR(preview->duration, 1.0, 1.0 / 12 + 1e-9);
    Canvas* poster = media->grabCanvas();
    ASSERT_NE(poster, nullptr);
    EXPECT_EQ(poster->width(), 160);
    Color middle = poster->readColor(80, 60);
    // Bounds instead of pure red, since the colour has been through a video encoder.
    EXPECT_GT(middle.red, 0.8f);
    EXPECT_LT(middle.green, 0.2f);
    poster->release();
    preview->release();

    // A header alone: the icon stands in, the facts are the header's.
    FlashMedia* bare = load(write("bare.swf", swf(true, body(0, 11000, 0, 8000, 0, 24, 48))));
    ASSERT_NE(bare, nullptr);
    EXPECT_EQ(bare->loadState.load(), MediaLoaded);
    preview = bare->grabPreview();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->width, 550);
    EXPECT_EQ(preview->height, 400);
    // 48 frames at 24 a second.
    EXPECT_DOUBLE_EQ(preview->duration, 2.0);
    preview->release();
    MediaPlayer* player = bare->generatePlayer();
    EXPECT_TRUE(player->isReady());
    bare->releasePlayer(player);

    // Five bytes are fewer than the eight that come before the body.
    FlashMedia* damaged = load(write("damaged.swf", { 'F', 'W', 'S', 10, 30 }));
    ASSERT_NE(damaged, nullptr);
    EXPECT_EQ(damaged->loadState.load(), MediaLoadFailed);
}

} // namespace
