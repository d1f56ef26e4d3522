/*
 * Exercises raw image media from generated fixture files up to canvases, previews and players. The
 * fixture starts a media server around one raw service with its own home folder and preview cache,
 * and most tests then call the media's loading methods directly on their own thread. Coloured
 * halves and distinct sizes (a 16 x 12 thumbnail in a 64 x 48 image) tell which source a picture
 * came from. Loads also write a crash journal, so several tests check that its action was closed,
 * and one holds a parse open to see the action while it runs. Media must go back to the service
 * before the server fixture is torn down.
 */
#include "FreeImageTestSupport.h"
#include "MediaLoadTestSupport.h"
#include "MediaTestSupport.h"
#include "RawTestSupport.h"

#include "media/AppIntrospect.h"
#include "media/MediaPlayer.h"
#include "media/MediaPreview.h"
#include "media/formats/ImageTagNames.h"
#include "media/formats/RawImageMedia.h"
#include "media/formats/RawImageService.h"
#include "render/Canvas.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace orvel;

namespace {

// Rows are taken to follow each other without padding, so (2, 6) on a 16 pixel wide canvas is
// element 6 * 16 + 2 = 98. The value is copied before the unlock, and coordinates are not checked
// against the canvas.
uint32_t pixelAt(Canvas* canvas, int x, int y)
{
    uint32_t pixel = canvas->lockPixels(true)[y * canvas->width() + x];
    canvas->unlockPixels();
    return pixel;
}

// Red sits in bits 16 to 23 and blue in the lowest byte. The wide thresholds leave room for JPEG
// loss and colour conversion; green and alpha are not looked at.
bool isReddish(uint32_t pixel) { return ((pixel >> 16) & 0xFF) > 150 && (pixel & 0xFF) < 100; }
bool isBluish(uint32_t pixel) { return (pixel & 0xFF) > 150 && ((pixel >> 16) & 0xFF) < 100; }

// A file that cannot be opened gives an empty string instead of an error.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class RawImageMediaTest : public testing::Test {
protected:
    static void SetUpTestSuite() { ImageTagNames::init(); }

    void SetUp() override
    {
        // The environment has to point into the temporary folder before the service is
        // constructed, because its constructor reads the crash journal from the data folder.
        setenv("HOME", home.path().c_str(), 1);
        setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
        setApplicationNames("Quillframe", "Tessaly");
        // The XMP manager belongs to the process while SetUp runs for each test, so only the first
        // test to get here initialises it.
        if (!XMPManager::isInitialized())
            XMPManager::init();
        service = new RawImageService;
        // The server fixture gets the service, and the plain pointer is kept so that tests can
        // call it directly.
        server = std::make_unique<MediaServerFixture>(std::vector<MediaService*> { service });
        MediaServer::server()->initPreviewCache(String((home / "previews").c_str()), String("PreviewDatabase.tyc"));
        // The listener is attached before any media is loaded, so storedEntries() cannot miss an
        // early announcement.
        MediaServer::server()->previewCache()->registerListener(&fresh);
    }

    void TearDown() override
    {
        // Teardown runs against the order of SetUp: the listener leaves the cache's broadcaster
        // first, then each media is released through the service, and the server goes last because
        // both steps before it still rely on it.
        fresh.removeFromAllBroadcasters();
        for (RawImageMedia* media : made)
            service->releaseMedia(media);
        server.reset();
    }

    // A JPEG thumbnail, red on its left half and blue on its right.
    std::string twoColourJPEG(int width, int height)
    {
        std::string path = home / "thumbnail.jpg";
        // Each half gets width / 2 by integer division: 16 x 12 is joined from two 8 x 12 tiles,
        // while an odd width of 17 would give a picture 16 wide.
        std::string half = std::to_string(width / 2) + "x" + std::to_string(height);
        EXPECT_TRUE(runTool({ "convert", "-size", half, "xc:red", "-size", half, "xc:blue", "+append", "-strip",
            "-quality", "95", path }));
        return readFile(path);
    }
    // The thumbnail is 16 x 12 while the fixture's image is 64 x 48, so a size alone shows which
    // of the two a test was given.
    DNGFixture withJPEGThumbnail(int orientation = 1)
    {
        DNGFixture fixture;
        fixture.thumbnail = DNGFixture::Thumbnail::jpeg;
        fixture.jpeg = twoColourJPEG(16, 12);
        fixture.orientation = orientation;
        return fixture;
    }
    std::string rawFile(const std::string& name, const DNGFixture& fixture)
    {
        std::string path = home / name;
        EXPECT_TRUE(fixture.write(path));
        return path;
    }
    // Registers the media for release in TearDown, so callers must not release it themselves. A
    // null result is reported and returned but not recorded; the caller's next use of it would
    // then fail.
    RawImageMedia* mediaFor(const std::string& path, int flags = 0)
    {
        auto* media = static_cast<RawImageMedia*>(service->initMedia(String(path.c_str()), flags));
        EXPECT_NE(media, nullptr) << path;
        if (media)
            made.push_back(media);
        return media;
    }
    // The entries the cache announced with the file's preview.
    std::vector<PreviewMetadata> storedEntries(const std::string& path)
    {
        // Announcements are polled for, since the preview may be stored after load() has returned.
        // One for the same file without metadata is passed over, and if none arrives in time the
        // test is marked failed and the list stays empty.
        std::vector<PreviewMetadata> entries;
        EXPECT_TRUE(eventually([&] {
            for (auto& heard : fresh.heard())
                if (heard.url == path && heard.hasMetadata) {
                    entries = heard.entries;
                    return true;
                }
            return false;
        })) << path;
        return entries;
    }
    static int countOf(const std::vector<PreviewMetadata>& entries, int id)
    {
        int count = 0;
        // The comparison counts as 0 or 1, so duplicates show up as 2 or more; entries of another
        // type with the same id are left out.
        for (const PreviewMetadata& entry : entries)
            count += entry.type == 0 && entry.id == id;
        return count;
    }
    static bool journalClosed()
    {
        // The info string is only there to satisfy the call; the answer concerns the action with
        // index 0, which is the one these loads are checked against.
        String info;
        return AppIntrospect::actionDidFinish(RawImageService::journalAction(0), info);
    }

    // Declared first and therefore destroyed last, so the folder is still on disk while the other
    // members go away.
    TemporaryFolder home;
    RawImageService* service { nullptr };
    std::unique_ptr<MediaServerFixture> server;
    FreshPreviews fresh;
    std::vector<RawImageMedia*> made;
};

TEST_F(RawImageMediaTest, TheEmbeddedThumbnailMakesThePreviewAndAFullRequestDecodes)
{
    std::string path = rawFile("shot.orf", withJPEGThumbnail());
    RawImageMedia* media = mediaFor(path, MediaRequestPreviewOnly);
    // With true as its first argument load() stops at the embedded thumbnail: a preview exists
    // afterwards but no canvas. The later call with false decodes the image itself.
    ASSERT_EQ(media->load(true, false), 0);
    EXPECT_EQ(media->loadState, MediaPreviewOnlyLoaded);
    EXPECT_EQ(media->grabCanvas(), nullptr);
    EXPECT_TRUE(journalClosed());
    MediaPreview* preview = media->grabPreview();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->mediaType, MediaTypeImage);
    EXPECT_EQ(preview->videoCodec.asCString(), "orf");
    EXPECT_EQ(preview->width, 64) << "the full image's size";
    EXPECT_EQ(preview->height, 48);
    EXPECT_EQ(preview->pictureWidth, 16);
    EXPECT_EQ(preview->pictureHeight, 12);
    // Column 2 lies in the red half, columns 0 to 7. Column 20 is beyond the 16 pixel picture yet
    // still inside the preview's canvas, which is larger than the picture it holds.
    EXPECT_TRUE(isReddish(pixelAt(preview->canvas, 2, 6)));
    EXPECT_EQ(pixelAt(preview->canvas, 20, 6), 0u) << "transparent beside the picture";
    preview->release();
    // A preview made from the embedded thumbnail leaves no high-resolution thumbnail in the cache,
    // unlike the half-size decode of the next test.
    EXPECT_EQ(MediaServer::server()->previewCache()->findHighResThumbail(String(path.c_str())), nullptr);

    // The thumbnail's own EXIF block, read by FreeImage, and not the decoder's tables.
    std::vector<PreviewMetadata> entries = storedEntries(path);
    // Tag 271 is the camera's make and 37377 its shutter speed. A decode would supply both, so
    // finding only the first shows where the entries came from.
    EXPECT_EQ(countOf(entries, 271), 1);
    EXPECT_EQ(countOf(entries, 37377), 0);

    ASSERT_EQ(media->load(false, false), 0);
    EXPECT_EQ(media->loadState, MediaLoaded);
    EXPECT_TRUE(journalClosed());
    Canvas* full = media->grabCanvas();
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->width(), 64);
    EXPECT_EQ(full->height(), 48);
    full->release();
    preview = media->grabPreview();
    EXPECT_EQ(preview->pictureWidth, 16) << "the thumbnail's preview stays";
    preview->release();
    EXPECT_EQ(media->approximativeMemUsage(), 1);

    // Purging drops both pictures but leaves the state at loaded, so the state alone does not
    // prove that a canvas is present.
    media->purge();
    EXPECT_EQ(media->grabCanvas(), nullptr);
    EXPECT_FALSE(media->hasPreview());
    EXPECT_EQ(media->loadState, MediaLoaded);
}

TEST_F(RawImageMediaTest, WithoutThumbnailAPreviewIsAHalfSizeDecode)
{
    DNGFixture large;
    large.width = 1040;
    large.height = 1020;
    std::string path = rawFile("large.ARW", large);
    RawImageMedia* media = mediaFor(path, MediaRequestPreviewOnly);
    ASSERT_EQ(media->load(true, false), 0);
    // With no thumbnail to use, even a preview request has to decode. That yields a canvas, so the
    // state is fully loaded, while width and height keep the full image's size and not the
    // canvas's.
    EXPECT_EQ(media->loadState, MediaLoaded);
    EXPECT_EQ(media->width, 1040);
    EXPECT_EQ(media->height, 1020);
    Canvas* half = media->grabCanvas();
    ASSERT_NE(half, nullptr);
    EXPECT_EQ(half->width(), 520);
    EXPECT_EQ(half->height(), 510);

    MediaPreview* preview = media->grabPreview();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->width, 1040);
    EXPECT_EQ(preview->height, 1020);
    // The 520 x 510 canvas is fitted to a width of 128: 510 * 128 / 520 is 125.5, cut to 125. The
    // high-resolution thumbnail is fitted to 256 in the same way, 251.08 becoming 251.
    EXPECT_EQ(preview->pictureWidth, 128);
    EXPECT_EQ(preview->pictureHeight, 125);
    preview->release();
    Canvas* highRes = MediaServer::server()->previewCache()->findHighResThumbail(String(path.c_str()));
    ASSERT_NE(highRes, nullptr);
    EXPECT_EQ(highRes->width(), 256);
    EXPECT_EQ(highRes->height(), 251);
    highRes->release();

    std::vector<int> ids;
    for (const PreviewMetadata& entry : storedEntries(path))
        if (entry.type == 0)
            ids.push_back(entry.id);
    // Comparing the whole list also fixes the ascending order and rules out duplicates.
    EXPECT_EQ(ids, (std::vector<int> { 271, 272, 306, 315, 34855, 37377, 37378, 37386 }));

    // The player fills the full image's size with the half-size canvas.
    MediaPlayer* player = media->generatePlayer();
    EXPECT_TRUE(player->isReady());
    DrawnCanvases context;
    player->render(&context, Color {}, Color {});
    ASSERT_EQ(context.drawn.size(), 1u);
    // The address is compared, so the player must draw the media's own canvas and not a scaled
    // copy. The test's reference on it is held until the end to keep that address valid.
    EXPECT_EQ(context.drawn[0].canvas, half);
    EXPECT_EQ(context.drawn[0].width, 1040.0f);
    EXPECT_EQ(context.drawn[0].height, 1020.0f);
    player->release();
    // Release parks the player with the media, so the next request returns the same address; that
    // request needs a release of its own.
    EXPECT_EQ(media->generatePlayer(), player) << "the parked player is reused";
    player->release();
    half->release();
}

TEST_F(RawImageMediaTest, TheEmbeddedThumbnailIsTurnedUpright)
{
    // The picture starts as 16 x 12 with red on the left. Orientation 6 turns it clockwise, so red
    // moves to the top of a 12 x 16 picture, 8 turns it the other way and puts red at the bottom,
    // and 3 puts it on the right. The mirrored orientations 2 and 5 leave the picture as it is.
    struct Case {
        int orientation;
        int width, height;
        // Where the red half of the picture lies after the turn.
        int redX, redY, blueX, blueY;
    } cases[] = {
        { 1, 16, 12, 2, 6, 13, 6 },
        { 6, 12, 16, 6, 2, 6, 13 },
        { 8, 12, 16, 6, 13, 6, 2 },
        { 3, 16, 12, 13, 6, 2, 6 },
        { 2, 16, 12, 2, 6, 13, 6 },
        { 5, 16, 12, 2, 6, 13, 6 },
    };
    for (const Case& c : cases) {
        std::string path = rawFile("turned" + std::to_string(c.orientation) + ".orf", withJPEGThumbnail(c.orientation));
        RawImageMedia* media = mediaFor(path);
        int width = 0, height = 0;
        Canvas* thumbnail = media->rawExtractThumbnail(nullptr, width, height);
        ASSERT_NE(thumbnail, nullptr) << c.orientation;
        EXPECT_EQ(media->orientation, c.orientation);
        EXPECT_EQ(thumbnail->width(), c.width) << c.orientation;
        EXPECT_EQ(thumbnail->height(), c.height) << c.orientation;
        EXPECT_TRUE(isReddish(pixelAt(thumbnail, c.redX, c.redY))) << c.orientation;
        EXPECT_TRUE(isBluish(pixelAt(thumbnail, c.blueX, c.blueY))) << c.orientation;
        // Orientation 5 counts here as well: its picture stays 16 x 12, but the reported full size
        // is exchanged from 64 x 48 to 48 x 64.
        bool quarterTurn = c.orientation >= 5;
        EXPECT_EQ(width, quarterTurn ? 48 : 64) << c.orientation;
        EXPECT_EQ(height, quarterTurn ? 64 : 48) << c.orientation;
        thumbnail->release();
    }
}

TEST_F(RawImageMediaTest, TheQuickThumbnailComesFromTheFileUntilTheImageIsLoaded)
{
    RawImageMedia* media = mediaFor(rawFile("quick.orf", withJPEGThumbnail()));
    // No load is needed first. The call returns true when it attaches a thumbnail, so a second
    // call, a call after the decode and a file without a thumbnail all give false.
    EXPECT_TRUE(media->loadThumbnail());
    Canvas* quick = media->highResThumbnail();
    ASSERT_NE(quick, nullptr);
    EXPECT_EQ(quick->width(), 16) << "at its own size";
    quick->release();
    EXPECT_FALSE(media->loadThumbnail()) << "once";

    ASSERT_EQ(media->load(false, false), 0);
    EXPECT_EQ(media->highResThumbnail(), nullptr) << "the decoded image replaces it";
    EXPECT_FALSE(media->loadThumbnail());

    RawImageMedia* bare = mediaFor(rawFile("bare.orf", {}));
    EXPECT_FALSE(bare->loadThumbnail());
}

TEST_F(RawImageMediaTest, AFileTheDecoderRefusesGetsTheErrorPreview)
{
    DNGFixture edited;
    edited.software = "Adobe Photoshop";
    DNGFixture cut;
    // The sensor data of a 64 x 48 fixture takes 64 * 48 * 2 = 6144 bytes; keeping 100 makes the
    // decode fail while the rest of the file stays readable.
    cut.sensorBytesKept = 100;
    DNGFixture cutWithThumbnail = withJPEGThumbnail();
    cutWithThumbnail.sensorBytesKept = 100;
    struct Case {
        const char* name;
        std::string bytes;
        bool thumbnailPreview;
    } cases[] = {
        { "text.orf", std::string(3000, 't'), false },
        { "empty.orf", "", false },
        { "edited.orf", edited.bytes(), false },
        { "cut.orf", cut.bytes(), false },
        { "cutthumb.orf", cutWithThumbnail.bytes(), true },
        { "header.orf", cut.bytes().substr(0, 8), false },
    };
    for (const Case& c : cases) {
        std::string path = home / c.name;
        // The length is passed explicitly because the bytes may contain zeros, and the temporary
        // stream is closed at the end of the statement, so the file is complete before it is
        // loaded.
        std::ofstream(path, std::ios::binary).write(c.bytes.data(), std::streamsize(c.bytes.size()));
        RawImageMedia* media = mediaFor(path);
        media->reloadRequested = true;
        // load() returns 0 even for these files. The failure shows in the state and in
        // loadError(), and a reload requested beforehand must still be pending afterwards.
        ASSERT_EQ(media->load(false, false), 0) << c.name;
        EXPECT_EQ(media->loadState, MediaLoadFailed) << c.name;
        EXPECT_TRUE(media->reloadRequested) << c.name;
        EXPECT_EQ(media->grabCanvas(), nullptr) << c.name;
        EXPECT_FALSE(media->loadError().isEmpty()) << c.name;
        EXPECT_TRUE(journalClosed()) << c.name;
        MediaPreview* preview = media->grabPreview();
        ASSERT_NE(preview, nullptr) << c.name;
        // A failed decode still shows the camera's thumbnail when that part of the file is intact;
        // otherwise the preview has another media type.
        EXPECT_EQ(preview->mediaType == MediaTypeImage, c.thumbnailPreview) << c.name;
        preview->release();
    }
}

TEST_F(RawImageMediaTest, RequestsAreDecodedOnTheServiceWorkers)
{
    std::string path = rawFile("served.orf", withJPEGThumbnail());
    Media* media = MediaServer::server()->getMedia(String(path.c_str()), 0);
    ASSERT_NE(media, nullptr);
    EXPECT_TRUE(eventually([&] { return media->loadState == MediaLoaded; }));
    // The journal is waited for separately, since the worker may publish the state before it
    // closes its action.
    EXPECT_TRUE(eventually([&] { return journalClosed(); }));
    Canvas* full = media->grabCanvas();
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(full->width(), 64);
    full->release();
    media->release();
}

// The quick thumbnail's parse runs inside a journal action naming the file: a parse that
// never ends (a crash, here a file that blocks its reader) leaves the action for the next start.
TEST_F(RawImageMediaTest, TheQuickThumbnailIsParsedInsideAJournalAction)
{
    std::string path = home / "stuck.orf";
    // Opening a FIFO for reading blocks until a writer opens it, which holds the parse at a known
    // point for as long as the test wants.
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    RawImageMedia* media = mediaFor(path);
    String action = RawImageService::thumbnailJournalAction(0);
    // The flag is atomic because both threads use it during the run. The plain bool beside it is
    // written by the parse thread and read only after join().
    std::atomic<bool> done { false };
    bool attached = true;
    std::thread parse([&] {
        attached = media->loadThumbnail();
        done = true;
    });
    String info;
    EXPECT_TRUE(eventually([&] { return !AppIntrospect::actionDidFinish(action, info); }));
    // An action that is still open hands back the text it was begun with, here the path of the
    // file being parsed.
    EXPECT_EQ(std::string(info.asCString()), path);
    EXPECT_FALSE(done.load());

    // Writers that open and close at once let every open of the reader end.
    while (!done) {
        // A non-blocking open for writing fails while no reader is waiting, hence the check and
        // the retry. One that succeeds wakes the reader, and closing it without writing gives the
        // reader an end of file.
        int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0)
            close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    parse.join();
    EXPECT_FALSE(attached);
    EXPECT_TRUE(AppIntrospect::actionDidFinish(action, info));
}

} // namespace

// What an import asks of every raw file: one the decoder does not identify from its headers
// gives neither a thumbnail nor a picture, and one far too short for its sensor data or beyond
// what the decoder may take for it cannot be shown either; each is refused with why. A file the
// decoder identifies is taken, even cut in its sensor data when its thumbnail still shows.
TEST_F(RawImageMediaTest, AnImportRefusesARawFileItsHeadersAlreadyShowCannotBeShown)
{
    DNGFixture cut;
    cut.sensorBytesKept = 100;
    DNGFixture cutWithThumbnail = withJPEGThumbnail();
    cutWithThumbnail.sensorBytesKept = 100;
    // 800 million pixels are declared against 100 bytes of sensor data, 8 million pixels to a
    // byte, so the file is refused as damaged before its size in memory matters.
    DNGFixture declaring;
    declaring.width = 40000;
    declaring.height = 20000;
    declaring.sensorBytesKept = 100;
    // Long enough for its pixels to be coded, but beyond the decoder's two gigabytes.
    DNGFixture large;
    // That is 2,116,000,000 pixels. With 5,242,880 bytes kept there are about 404 pixels to a
    // byte, few enough to pass the check that refuses the declaring fixture, so the memory limit
    // is what answers.
    large.width = large.height = 46000;
    large.sensorBytesKept = 5 << 20;
    struct Case {
        const char* name;
        std::string bytes;
        std::string reason;
    } cases[] = {
        { "whole.orf", DNGFixture {}.bytes(), "" },
        { "thumb.orf", withJPEGThumbnail().bytes(), "" },
        { "cutthumb.orf", cutWithThumbnail.bytes(), "" },
        { "text.orf", std::string(3000, 't'), "a camera raw file that could not be read" },
        { "header.orf", cut.bytes().substr(0, 8), "a camera raw file that could not be read" },
        { "declaring.orf", declaring.bytes(),
            "damaged: its header declares 40000 x 20000 pixels, more than the file holds" },
        { "large.orf", large.bytes(),
            "too large to show: its 46000 x 46000 pixels need more memory than a picture may take" },
    };
    for (const Case& c : cases) {
        std::string path = home / c.name;
        std::ofstream(path, std::ios::binary) << c.bytes;
        // An empty reason means the file is taken. The texts are compared whole, so a change of
        // wording or of the quoted dimensions fails here.
        EXPECT_EQ(service->contentProblem(String(path.c_str())).asCString(), c.reason) << c.name;
    }
}
